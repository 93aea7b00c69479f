// The traps a first run falls into, run through the zelka binary: each is found before the search
// (or said plainly) with its one-line message, and the run without it is unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/random_pair.hpp"
#include "support/run_fixture.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

// The random pair (g.txt onto h.sif), measure S3, seed 1, and the options given.
std::vector<std::string> pair_run(std::vector<std::string> extra) {
  std::vector<std::string> args = {"-G", "g.txt", "-H", "h.sif", "-m", "S3", "--seed", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

struct refused_run {
  const char* what;
  std::vector<std::string> args;
  std::string err;
};

void PrintTo(const refused_run& r, std::ostream* os) { *os << r.what; }

class RefusedBeforeTheSearch : public testing::TestWithParam<refused_run> {};

// Refused at once: nothing is read, nothing is written, one line on standard error.
TEST_P(RefusedBeforeTheSearch, EndsAtOnceWithOneLineAndStatusOne) {
  const refused_run& c = GetParam();
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  zt::write_file(dir / "file", "not a folder\n");
  const zt::process_result r = zt::run_zelka(c.args, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, c.err);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 4u) << "the run wrote a file";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedBeforeTheSearch,
    testing::Values(
        // The first example of a new user: the results folder was never made.
        refused_run{"a prefix in a missing folder",
                    pair_run({"-o", "results/y", "-p", "50", "-n", "100000000", "-f", "0", "-t", "2",
                              "--time-limit", "8", "--quality"}),
                    "Can't write the output of -o results/y: folder 'results' does not exist\n"},
        refused_run{"a prefix under a file", pair_run({"-o", "file/y", "-p", "2", "-n", "1"}),
                    "Can't write the output of -o file/y: folder 'file' is not a folder\n"},
        refused_run{"a history in a missing folder",
                    pair_run({"-o", "y", "-p", "2", "-n", "1", "--history", "m/h.tsv"}),
                    "Can't write the output of --history m/h.tsv: folder 'm' does not exist\n"},
        refused_run{"a summary in a missing folder",
                    pair_run({"-o", "y", "-p", "2", "-n", "1", "--summary-json", "m/pos.json"}),
                    "Can't write the output of --summary-json m/pos.json: folder 'm' does not exist\n"},
        refused_run{"a parameter file in a missing folder",
                    pair_run({"-o", "y", "-p", "2", "-n", "1", "--params", "m/p.txt"}),
                    "Can't write the output of --params m/p.txt: folder 'm' does not exist\n"},
        refused_run{"a saved population under a file",
                    pair_run({"-o", "y", "-p", "2", "-n", "1", "--save-population", "file/pop"}),
                    "Can't write the output of --save-population file/pop: folder 'file' is not a folder\n"},
        // A typo in a long option ends the run where it stands, naming the option meant.
        refused_run{"a mistyped long option",
                    pair_run({"-o", "y", "-p", "2", "-n", "100000000", "--time-limt", "1", "--seed", "1"}),
                    "Unknown option: --time-limt (did you mean --time-limit?)\n"},
        refused_run{"--quality without -n or a time limit", pair_run({"-o", "y", "--quality"}),
                    "--quality without -n needs --time-limit SECONDS: the time limit then bounds the run.\n"}),
    [](const testing::TestParamInfo<refused_run>& info) { return "case" + std::to_string(info.index); });

// A prefix that is itself a folder: the run goes on, with a warning saying where the files go.
TEST(FolderPrefix, WarnsWhereTheResultFilesGoAndWritesThemThere) {
  const struct {
    const char* prefix;
    const char* warning;
    const char* stats;
  } cases[] = {
      {"m/", "Warning: the prefix m/ is a folder: the result files are named m/_final_stats.txt and so on, "
             "inside it.\n",
       "m/_final_stats.txt"},
      {"m/dir", "Warning: the prefix m/dir is a folder: the result files are named m/dir_final_stats.txt "
                "and so on, beside it.\n",
       "m/dir_final_stats.txt"},
  };
  for (const auto& c : cases) {
    zt::temp_dir dir;
    zt::write_random_pair(dir.path());
    fs::create_directories(dir / "m" / "dir");
    const zt::process_result r = zt::run_zelka(pair_run({"-o", c.prefix, "-p", "2", "-n", "1"}), dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.warning);
    EXPECT_TRUE(fs::exists(dir / c.stats)) << c.prefix;
  }
}

// Words after the first operand are named; the run goes on as the options before them say.
TEST(IgnoredArguments, AreNamedInOneLineAndTheRunGoesOn) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  fs::create_directory(dir / "m");
  const zt::process_result r = zt::run_zelka(
      pair_run({"-o", "y", "-p", "2", "-n", "1", "-f", "0", "out.txt", "--seed", "3", "--summary-json",
                "m/pos.json"}),
      dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "ignored from 'out.txt' on: out.txt --seed 3 --summary-json m/pos.json\n");
  EXPECT_FALSE(fs::exists(dir / "m" / "pos.json"));
  EXPECT_TRUE(r.out.ends_with(zt::result_lines("y")));
}

// The key = value lines of a parameter file.
std::map<std::string, std::string> parameters_of(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(" = ");
    if (at != std::string::npos) values[line.substr(0, at)] = line.substr(at + 3);
  }
  return values;
}

// --quality stands alone: no -p or -n, its population, the polish after the first generation for
// the whole time limit, a closing line saying so, and a parameter file of the settings that ran.
TEST(QualityRun, StandsAloneClosesWithHowThePolishEndedAndRecordsWhatRan) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  const zt::process_result r = zt::run_zelka(
      pair_run({"-o", "q", "-t", "2", "--quality", "--time-limit", "0.5", "--params", "q.params"}), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Polish ended: time limit of 0.5 s reached, from generation 1.\n");
  EXPECT_TRUE(r.out.ends_with(zt::result_lines("q")));
  // No periodic output unless -f asks for it.
  EXPECT_FALSE(fs::exists(dir / "q_stats.txt"));
  const auto p = parameters_of(zt::read_file(dir / "q.params"));
  EXPECT_EQ(p.at("population_size"), "50");
  EXPECT_EQ(p.at("number_of_generations"), "1");
  EXPECT_EQ(p.at("output_frequency"), "0");
  EXPECT_EQ(p.at("number_of_threads"), "2");
  EXPECT_EQ(p.at("time_limit"), "0.5");
  EXPECT_EQ(p.at("generations_time_limit"), "0");
  EXPECT_EQ(p.at("local_search"), "20");
  EXPECT_EQ(p.at("polish"), "0.5");
  EXPECT_EQ(p.at("seed"), "1");
  EXPECT_EQ(p.count("polish_moves"), 0u);
}

TEST(QualityRun, WithAMoveBudgetClosesWithItAndRecordsIt) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  const zt::process_result r = zt::run_zelka(
      pair_run({"-o", "q", "-p", "4", "-n", "2", "-f", "0", "--quality", "--polish-moves", "2000", "--params",
                "q.params"}),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Polish ended: move budget of 2000 moves per annealer used, from generation 2.\n");
  const auto p = parameters_of(zt::read_file(dir / "q.params"));
  EXPECT_EQ(p.at("polish_moves"), "2000");
  EXPECT_EQ(p.at("time_limit"), "none");
  EXPECT_EQ(p.count("generations_time_limit"), 0u);
}

// A similarity table of other networks' names would halve every fitness with -a 0.5 unseen.
TEST(SimilarityTable, ThatPairsNoProteinOfGWithOneOfHIsRefused) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  zt::write_file(dir / "sim2.tsv", "P00471 P00164 0.5\nP00021 P00048 0.7\ng1 g2 0.2\n");
  const zt::process_result r = zt::run_zelka(
      pair_run({"-o", "y", "-p", "2", "-n", "1", "--similarity", "sim2.tsv", "-a", "0.5"}), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Graph g.txt read. 30 vertices, 60 edges.\nGraph h.sif read. 36 vertices, 86 edges.\n");
  EXPECT_EQ(r.err,
            "No line of similarity file sim2.tsv pairs a protein of G (first column) with one of H (second "
            "column); 3 lines name proteins missing from them.\n");
}

// -i lists: an absolute name is taken as it is; an alignment file given in place of a list is
// named as such.
TEST(PopulationList, TakesAbsoluteNamesAndRecognisesAnAlignmentFile) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  fs::create_directory(dir / "lst");
  ASSERT_EQ(zt::run_zelka(pair_run({"-o", "x", "-p", "2", "-n", "1"}), dir.path()).status, 0);
  const std::string absolute = (dir / "x_final_alignment.txt").string();
  zt::write_file(dir / "lst" / "list.txt", absolute + "\n");
  const zt::process_result listed =
      zt::run_zelka(pair_run({"-o", "y", "-p", "1", "-n", "0", "-f", "0", "-i", "lst/list.txt"}), dir.path());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("Reading alignments from: lst/list.txt\nAlignment " + absolute + " read.\n"),
            std::string::npos)
      << listed.out;
  EXPECT_EQ(zt::read_file(dir / "y_final_alignment.txt"), zt::read_file(dir / "x_final_alignment.txt"));

  const zt::process_result mistaken = zt::run_zelka(
      pair_run({"-o", "y", "-p", "1", "-n", "0", "-f", "0", "-i", "x_final_alignment.txt"}), dir.path());
  EXPECT_EQ(mistaken.status, 1);
  const std::string text = zt::read_file(dir / "x_final_alignment.txt");
  const std::string first_line = text.substr(0, text.find('\n'));
  ASSERT_TRUE(first_line.starts_with("g0 ")) << first_line;
  EXPECT_EQ(mistaken.err, "Couldn't open alignment file: ./" + first_line +
                              "\nx_final_alignment.txt line 1 holds two names (" + first_line +
                              "): that is an alignment file, not a list of them: -i takes a file naming "
                              "one alignment file per line (zelka-eval -A reads an alignment file)\n");
}

// Reading errors say why on a second line (a network named .csv is read as comma-separated).
TEST(ReadingErrors, GiveTheLineAndWhatWasWrong) {
  const struct {
    const char* what;
    const char* content;
    bool gzip;
    std::string reason;
  } cases[] = {
      {"a comma-separated network", "g0,g1\ng1,g2\n", false,
       "line 1 (g0,g1) is separated by commas; names are separated by blanks or tabs"},
      {"one name where two are expected", "g0 g1\ng2\n", false,
       "line 2 (g2) holds too few names: an edge-list line is two names"},
      {"gzip data under a plain name", "g0 g1\n", true,
       "it holds gzip data, but its name does not end in .gz (only such names are read gunzipped)"},
  };
  for (const auto& c : cases) {
    zt::temp_dir dir;
    zt::write_random_pair(dir.path());
    if (c.gzip) {
      ASSERT_EQ(zt::run_program("/bin/sh", {"-c", "printf 'g0 g1\\n' | gzip -c > source.txt"}, dir.path()).status,
                0);
    } else {
      zt::write_file(dir / "source.txt", c.content);
    }
    const zt::process_result r =
        zt::run_zelka({"-G", "source.txt", "-H", "h.sif", "-o", "y", "-m", "S3", "-p", "2", "-n", "1"}, dir.path());
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "Error reading network file: source.txt\n" + c.reason + "\n") << c.what;
  }
}

}  // namespace
