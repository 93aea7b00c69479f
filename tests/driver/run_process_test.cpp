// End-to-end runs of the built zelka binary: output schedule, result files, appending, failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_fixture.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace fs = std::filesystem;

namespace {

// A random-start run of net.sif onto big.sif with prefix out and the given options appended.
std::vector<std::string> random_run(std::vector<std::string> extra) {
  // The extra options come after the defaults, so the last value given for an option is the one
  // that counts: one test passes "-p", "9" and "-o", "thr" this way and reads thr_stats.txt. No
  // seed is among the defaults, so callers check the schedule and the form of the results, not the
  // alignment itself.
  std::vector<std::string> args = {"-G", "net.sif", "-H", "big.sif", "-o", "out", "-m", "EC", "-p", "4"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// A P = 1 run from the identity alignment of net.sif onto itself: every result is fixed.
std::vector<std::string> identity_run(std::vector<std::string> extra) {
  // The place of "out" matters: a test below overwrites args[7], the value after -o, so new
  // options belong behind it or in extra.
  std::vector<std::string> args = {"-G", "net.sif", "-H", "net.sif", "-i", "list.txt",
                                   "-o", "out",     "-m", "EC",      "-p", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

const std::string graphs =
    "Graph net.sif read. 4 vertices, 4 edges.\nGraph net.sif read. 4 vertices, 4 edges.\n";
const std::string reading = "Reading alignments from: list.txt\nAlignment ./id.txt read.\n";

// The generation numbers of the statistics blocks in text, in order.
std::vector<int> block_generations(const std::string& text) {
  // "generation " has 11 characters, so substr(11) starts at the number and stoi takes a sign too:
  // the final block's "generation -1" gives -1. Other lines are skipped, so text may be a whole
  // standard output as well as a statistics file.
  std::vector<int> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("generation ", 0) == 0) found.push_back(std::stoi(line.substr(11)));
  return found;
}

// Names of the periodic alignment files in dir.
std::set<std::string> periodic_files(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // random_run fixes the prefix and the measure, so "out_EC_" picks the periodic files and
    // passes over out_stats.txt and the out_final_ files.
    if (name.rfind("out_EC_", 0) == 0) names.insert(name);
  }
  return names;
}

// The frequency asks for a number of outputs, not for a distance. The period is generations /
// frequency in whole numbers, and outputs fall on its multiples: 10 / 3 = 3 gives 3, 6, 9, while
// 10 / 4 = 2 gives five outputs, one more than asked. Frequency 0 gives none.
struct schedule {
  int generations;
  int frequency;
  std::vector<int> outputs;
};

// GoogleTest finds this function through the namespace of its argument and shows a failing case
// with it, so it has to stay in the same namespace as schedule.
void PrintTo(const schedule& s, std::ostream* os) { *os << "n=" << s.generations << " f=" << s.frequency; }

class Schedule : public testing::TestWithParam<schedule> {};

// One run per case is checked against the same list of generations in three places: the file
// names, the statistics file and standard output. Each case needs a fresh directory, because
// periodic statistics are appended to a file that is already there.
TEST_P(Schedule, WritesTheBestAlignmentAndItsBlockAfterEveryPeriod) {
  const schedule& s = GetParam();
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r = zt::run_zelka(
      random_run({"-n", std::to_string(s.generations), "-f", std::to_string(s.frequency)}), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;

  std::set<std::string> expected_files;
  // The name holds the prefix, the measure, the population size 4, the generations and the
  // generation of the output: n=10, f=3 gives out_EC_4_10_3.txt, then _6 and _9. Comparing whole
  // sets also catches a file too many.
  for (int i : s.outputs)
    expected_files.insert("out_EC_4_" + std::to_string(s.generations) + "_" + std::to_string(i) + ".txt");
  EXPECT_EQ(periodic_files(dir.path()), expected_files);

  if (s.outputs.empty()) {
    EXPECT_FALSE(fs::exists(dir / "out_stats.txt"));
  } else {
    EXPECT_EQ(block_generations(zt::read_file(dir / "out_stats.txt")), s.outputs);
  }
  std::vector<int> printed = s.outputs;
  // Standard output carries the final block, headed -1, after the periodic ones; in the files it
  // stands apart, in out_final_stats.txt.
  printed.push_back(-1);
  EXPECT_EQ(block_generations(r.out), printed);
  EXPECT_EQ(block_generations(zt::read_file(dir / "out_final_stats.txt")), std::vector<int>{-1});
  for (const char* name : {"out_final_alignment.txt", "out_final_visualize.sif"})
    EXPECT_TRUE(fs::exists(dir / name));
}

INSTANTIATE_TEST_SUITE_P(Periods, Schedule,
                         testing::Values(schedule{0, 0, {}}, schedule{10, 0, {}}, schedule{10, 1, {10}},
                                         schedule{5, 5, {1, 2, 3, 4, 5}}, schedule{10, 3, {3, 6, 9}},
                                         schedule{10, 4, {2, 4, 6, 8, 10}}),
                         [](const testing::TestParamInfo<schedule>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names
                           // and needs them distinct within the suite, hence forms such as n10_f3.
                           std::ostringstream name;
                           name << 'n' << info.param.generations << "_f" << info.param.frequency;
                           return name.str();
                         });

TEST(Run, AlignsANetworkOntoItselfFromTheIdentityWithExactResultFiles) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r = zt::run_zelka(identity_run({"-n", "2", "-f", "2"}), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The whole text is compared, so both its order and the absence of other lines count: networks,
  // initial alignment, a block for each generation (period 2 / 2 = 1), the final block, then the
  // names of the result files.
  EXPECT_EQ(r.out, graphs + reading + zt::identity_block(1) + zt::identity_block(2) + zt::identity_block(-1) +
                       zt::result_lines("out"));
  EXPECT_EQ(zt::read_file(dir / "out_final_stats.txt"), zt::identity_block(-1));
  EXPECT_EQ(zt::read_file(dir / "out_stats.txt"), zt::identity_block(1) + zt::identity_block(2));
  EXPECT_EQ(zt::read_file(dir / "out_final_alignment.txt"), zt::identity_alignment);
  EXPECT_EQ(zt::read_file(dir / "out_final_visualize.sif"), zt::identity_subgraph);
  EXPECT_EQ(zt::read_file(dir / "out_EC_1_2_1.txt"), zt::identity_alignment);
  EXPECT_EQ(zt::read_file(dir / "out_EC_1_2_2.txt"), zt::identity_alignment);
}

TEST(Run, OnALargerTargetListsOnlyTheSourceVerticesAndTheirConservedEdges) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  // big.sif has a fifth vertex that no vertex of net.sif maps to, yet the expected files equal
  // those of net.sif onto itself, so it must not appear in any of them. Without -f, the single
  // generation still gives a periodic alignment file.
  const zt::process_result r = zt::run_zelka(
      {"-G", "net.sif", "-H", "big.sif", "-i", "list.txt", "-o", "out", "-m", "S3", "-p", "1", "-n", "1"},
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(zt::read_file(dir / "out_final_stats.txt"), zt::identity_block(-1));
  EXPECT_EQ(zt::read_file(dir / "out_final_alignment.txt"), zt::identity_alignment);
  EXPECT_EQ(zt::read_file(dir / "out_final_visualize.sif"), zt::identity_subgraph);
  EXPECT_EQ(zt::read_file(dir / "out_S3_1_1_1.txt"), zt::identity_alignment);
}

TEST(Run, ThreadedRunsGiveTheSameFixedResultsAndValidRandomOnes) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  // Three generations at frequency 1 make the period 3, so a single periodic block comes before
  // the final one.
  const zt::process_result fixed = zt::run_zelka(identity_run({"-n", "3", "-f", "1", "-t", "4"}), dir.path());
  ASSERT_EQ(fixed.status, 0) << fixed.err;
  EXPECT_EQ(fixed.out,
            graphs + reading + zt::identity_block(3) + zt::identity_block(-1) + zt::result_lines("out"));

  const zt::process_result r =
      zt::run_zelka(random_run({"-p", "9", "-n", "6", "-f", "2", "-t", "3", "-o", "thr"}), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(block_generations(zt::read_file(dir / "thr_stats.txt")), (std::vector<int>{3, 6}));
  // The final alignment maps the four source vertices, in number order, onto distinct targets.
  std::istringstream lines(zt::read_file(dir / "thr_final_alignment.txt"));
  std::vector<std::string> sources;
  std::set<std::string> images;
  for (std::string g, h; lines >> g >> h;) {
    sources.push_back(g);
    images.insert(h);
  }
  // Four sources in exactly this order and four different images show a one-to-one mapping. The
  // check after them keeps the images within a to e, the five vertices of big.sif.
  EXPECT_EQ(sources, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(images.size(), 4u);
  for (const auto& h : images) EXPECT_TRUE(h.size() == 1 && h[0] >= 'a' && h[0] <= 'e') << h;
}

TEST(Run, TwoRunsWithOnePrefixAppendTheStatisticsAndReplaceTheFinalOnes) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  // Neither run has a seed, so only the generation numbers are compared. Each run adds 1 and 2 to
  // the periodic file, while the final file holds a single -1 because the second run starts it
  // anew.
  ASSERT_EQ(zt::run_zelka(random_run({"-n", "2", "-f", "2"}), dir.path()).status, 0);
  ASSERT_EQ(zt::run_zelka(random_run({"-n", "2", "-f", "2"}), dir.path()).status, 0);
  EXPECT_EQ(block_generations(zt::read_file(dir / "out_stats.txt")), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(block_generations(zt::read_file(dir / "out_final_stats.txt")), std::vector<int>{-1});
}

// One result file is made unusable for each case. Standard output must be the reading lines, then
// blocks, then message, with nothing after it, so blocks has to hold everything printed up to the
// failure; in the last two cases that includes "saved to" lines.
struct blocked {
  const char* what;
  std::vector<std::string> extra;
  const char* name;                 // the result file that cannot be opened or written
  // A directory makes the opening itself fail. /dev/full can be opened but answers writes with "no
  // space left", so the failure shows only once data is written out. That is why the messages
  // differ between "open" and "write".
  bool full;                        // true: a link to /dev/full; false: a directory in its place
  std::string blocks;               // statistics blocks printed before the failure
  std::string message;              // the last line on standard output
  // These are compared with the identity alignment, so only alignment files can be listed here.
  std::vector<std::string> intact;  // files written before the failure
};

void PrintTo(const blocked& b, std::ostream* os) { *os << b.what; }

class FailedResultFile : public testing::TestWithParam<blocked> {};

TEST_P(FailedResultFile, PrintsItsBlockThenTheFailureAndEndsWithStatusOne) {
  const blocked& b = GetParam();
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  if (b.full) {
    fs::create_symlink("/dev/full", dir / b.name);
  } else {
    fs::create_directory(dir / b.name);
  }
  // The obstacle has to be in place before the run starts. The failure of a result file is
  // reported on standard output, so standard error must stay empty even though the status is 1.
  const zt::process_result r = zt::run_zelka(identity_run(b.extra), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, graphs + reading + b.blocks + b.message);
  for (const auto& name : b.intact) EXPECT_EQ(zt::read_file(dir / name), zt::identity_alignment) << name;
}

// The cases follow the order of writing. A periodic output writes the alignment, then prints the
// block and saves the statistics; the end of a run writes statistics, alignment and subgraph. With
// "-n", "0", "-f", "0" there is no periodic output, so the first failure met is in the final
// files.
INSTANTIATE_TEST_SUITE_P(
    OpenAndWrite, FailedResultFile,
    testing::Values(
        blocked{"periodic statistics cannot be opened",
                {"-n", "2", "-f", "2"},
                "out_stats.txt",
                false,
                zt::identity_block(1),
                "population_save_best_stats: Couldn't open file: out_stats.txt\n",
                {"out_EC_1_2_1.txt"}},
        blocked{"final statistics cannot be opened",
                {"-n", "0", "-f", "0"},
                "out_final_stats.txt",
                false,
                zt::identity_block(-1),
                "population_save_best_stats: Couldn't open file: out_final_stats.txt\n",
                {}},
        blocked{"periodic statistics on a full disk",
                {"-n", "2", "-f", "2"},
                "out_stats.txt",
                true,
                zt::identity_block(1),
                "population_save_best_stats: Couldn't write file: out_stats.txt\n",
                {"out_EC_1_2_1.txt"}},
        blocked{"final statistics on a full disk",
                {"-n", "1", "-f", "1"},
                "out_final_stats.txt",
                true,
                zt::identity_block(1) + zt::identity_block(-1),
                "population_save_best_stats: Couldn't write file: out_final_stats.txt\n",
                {"out_EC_1_1_1.txt"}},
        blocked{"final alignment on a full disk",
                {"-n", "1", "-f", "1"},
                "out_final_alignment.txt",
                true,
                zt::identity_block(1) + zt::identity_block(-1) +
                    "Final alignment statistics saved to out_final_stats.txt\n",
                "alignment_write: Couldn't write file: out_final_alignment.txt\n",
                {"out_EC_1_1_1.txt"}},
        blocked{"conserved subgraph on a full disk",
                {"-n", "0", "-f", "0"},
                "out_final_visualize.sif",
                true,
                zt::identity_block(-1) +
                    "Final alignment statistics saved to out_final_stats.txt\nFinal alignment saved to "
                    "out_final_alignment.txt\n",
                "alignment_common_subgraph_write: Couldn't write file: out_final_visualize.sif\n",
                {"out_final_alignment.txt"}}),
    [](const testing::TestParamInfo<blocked>& info) { return "case" + std::to_string(info.index); });

TEST(Run, RefusesASourceLargerThanTheTargetAfterReadingBoth) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r = zt::run_zelka(
      {"-G", "big.sif", "-H", "net.sif", "-o", "out", "-m", "EC", "-p", "2", "-n", "0", "-f", "0"},
      dir.path());
  EXPECT_EQ(r.status, 1);
  // Both reading lines appear, so the sizes, five against four, are compared after both networks
  // are loaded; the missing statistics file shows that the run ends before its results.
  EXPECT_EQ(r.out, "Graph big.sif read. 5 vertices, 5 edges.\nGraph net.sif read. 4 vertices, 4 edges.\n");
  EXPECT_EQ(r.err,
            "The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2\n");
  EXPECT_FALSE(fs::exists(dir / "out_final_stats.txt"));
}

TEST(Run, PrintsAZeroOverZeroRatioAsNanAndGoesOn) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r = zt::run_zelka({"-G", "ab.txt", "-H", "apart.txt", "-i", "listab.txt", "-o",
                                              "out", "-m", "EC", "-p", "1", "-n", "0", "-f", "0"},
                                             dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string stats = zt::read_file(dir / "out_final_stats.txt");
  // No edge is conserved and none is induced, so ICS is 0 / 0, whose printed sign depends on the
  // platform; hence zero_over_zero_text. EC and S3 have nonzero denominators and print as
  // 0.000000.
  EXPECT_EQ(stats, "generation -1\nscore 0.000000\nnode_score 0.000000\nEC_score 0.000000\nICS_score " +
                       zt::zero_over_zero_text() + "\nS3_score 0.000000\nnode_correctness 1.000000\n\n");
  EXPECT_EQ(zt::read_file(dir / "out_final_visualize.sif"), "");
}

// The messy pair of run_fixture.hpp from its hand-worked alignment (P = 1, no generation).
TEST(Run, CountsEachInteractionOnceAndNotesTheRepeatsOfEachFileOnStandardErrorOnce) {
  zt::temp_dir dir;
  zt::write_messy_pair(dir.path());
  const zt::process_result r =
      zt::run_zelka({"-G", "messy_g.txt", "-H", "messy_h.sif", "-i", "messy_list.txt", "-o", "out", "-m",
                     "S3", "-p", "1", "-n", "0", "-f", "0"},
                    dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, zt::messy_g_note("txt") + zt::messy_h_note);
  // Three of the source's six interactions are conserved, so EC is 3 / 6 = 0.5. An ICS of 0.5
  // means six induced interactions, and S3 is 3 / (6 + 6 - 3) = 1/3, which is also the score under
  // -m S3. Counting a repeat twice would shift these figures.
  const std::string block =
      "generation -1\nscore 0.333333\nnode_score 0.000000\nEC_score 0.500000\nICS_score 0.500000\n"
      "S3_score 0.333333\nnode_correctness 0.000000\n\n";
  EXPECT_EQ(r.out, zt::messy_g_lines("txt") + zt::messy_h_lines +
                       "Reading alignments from: messy_list.txt\nAlignment ./messy_alignment.txt read.\n" +
                       block + zt::result_lines("out"));
  EXPECT_EQ(zt::read_file(dir / "out_final_stats.txt"), block);
  EXPECT_EQ(zt::read_file(dir / "out_final_alignment.txt"), "a r\nb t\nc p\nd s\ne q\n");
  // The three conserved interactions, once each: p-r and q-r (column r), then p-s.
  EXPECT_EQ(zt::read_file(dir / "out_final_visualize.sif"), "p=c i r=a\nq=e i r=a\np=c i s=d\n");
}

// A search on the messy pair optimises the interactions themselves: EC stays a share in every
// history row, and the conserved subgraph holds each conserved interaction once, as many as
// zelka-eval counts.
TEST(Run, SearchesTheInteractionSetsOfNetworksWithRepeats) {
  zt::temp_dir dir;
  zt::write_messy_pair(dir.path());
  // clang-format off
  const std::vector<std::string> args = {"-G", "messy_g.gw", "-H", "messy_h.sif", "-o", "out", "-m", "EC",
                                         "-p", "8", "-n", "20", "-f", "0", "--seed", "5",
                                         "--local-search", "10", "--polish", "0.05", "--history", "h.tsv"};
  // clang-format on
  const zt::process_result r = zt::run_zelka(args, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, zt::messy_g_note("gw") + zt::messy_h_note);
  // The count to compare with comes from a second program reading the written alignment, not from
  // the run's own output.
  const zt::process_result eval =
      zt::run_program(ZELKA_EVAL_BINARY,
                      {"-G", "messy_g.gw", "-H", "messy_h.sif", "-A", "out_final_alignment.txt"}, dir.path());
  ASSERT_EQ(eval.status, 0) << eval.err;
  const auto conserved_at = eval.out.find("conserved_edges ");
  ASSERT_NE(conserved_at, std::string::npos);
  // "conserved_edges " has 16 characters. The position is checked first, since adding 16 to npos
  // would wrap round to a wrong place.
  const int conserved = std::stoi(eval.out.substr(conserved_at + 16));
  EXPECT_GE(conserved, 3);  // at least the hand-worked alignment's
  EXPECT_LE(conserved, 6);
  const std::string subgraph = zt::read_file(dir / "out_final_visualize.sif");
  std::istringstream lines(subgraph);
  std::set<std::string> distinct;
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) distinct.insert(line);
  EXPECT_EQ(count, conserved) << subgraph;
  // count takes every line and the set drops equal ones, so both checks are needed: the first
  // fixes the number, this one rules out an interaction listed twice.
  EXPECT_EQ(static_cast<int>(distinct.size()), count) << subgraph;
  char ec[32];
  // The share is divided in float and only then widened for %f; four conserved interactions, for
  // example, would give 0.666667.
  std::snprintf(ec, sizeof ec, "EC_score %f\n", static_cast<double>(static_cast<float>(conserved) / 6.0f));
  EXPECT_NE(zt::read_file(dir / "out_final_stats.txt").find(ec), std::string::npos);
  // generation, elapsed, best, mean, best_EC, best_ICS, best_S3, node, phase, ...: the scores are
  // shares, in the rows of the generations and in those of the polish after generation 20.
  std::istringstream rows(zt::read_file(dir / "h.tsv"));
  std::string row;
  std::getline(rows, row);  // header
  int generations = 0;
  int polish_rows = 0;
  while (std::getline(rows, row)) {
    std::istringstream fields(row);
    int generation = -1;
    double elapsed = 0, best = 0, mean = 0, best_ec = 0, best_ics = 0, best_s3 = 0, node = 0;
    std::string phase;
    // Extraction stops at a field that is not a number, such as "nan", so an undefined score fails
    // here before the range checks.
    ASSERT_TRUE(fields >> generation >> elapsed >> best >> mean >> best_ec >> best_ics >> best_s3 >> node >>
                phase)
        << row;
    if (phase == "ga") {
      EXPECT_EQ(polish_rows, 0) << row;
      // Generation rows must count up from 0 without a gap, and none may follow a polish row. Row
      // 0 stands for the start, so 20 generations give the 21 rows expected below.
      EXPECT_EQ(generation, generations++);
    } else {
      EXPECT_EQ(phase, "polish");
      EXPECT_EQ(generation, 20);
      ++polish_rows;
    }
    for (double x : {best, mean, best_ec, best_ics, best_s3}) {
      EXPECT_GE(x, 0.0) << row;
      EXPECT_LE(x, 1.0) << row;
    }
  }
  EXPECT_EQ(generations, 21);
  EXPECT_GE(polish_rows, 1);
}

// A polish that ends before its first epoch boundary (a budget of a microsecond, or a slow machine)
// still closes the history with its row: the best alignment, which the chains still held.
TEST(Run, APolishEndedBeforeItsFirstEpochStillClosesTheHistoryWithItsRow) {
  zt::temp_dir dir;
  zt::write_messy_pair(dir.path());
  const zt::process_result r = zt::run_zelka(
      {"-G", "messy_g.gw", "-H", "messy_h.sif", "-o", "out",      "-m",       "EC",        "-p",   "8", "-n",
       "2",  "-f",         "0",  "--seed",      "5",  "--polish", "0.000001", "--history", "h.tsv"},
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream rows(zt::read_file(dir / "h.tsv"));
  std::string row;
  std::string last;
  while (std::getline(rows, row)) last = row;
  std::istringstream fields(last);
  int generation = -1;
  double elapsed = 0, best = 0, mean = 0, best_ec = 0;
  // These columns are not compared, so they are read as text, whatever they hold; the tenth field
  // only has to be there.
  std::string ics, s3, node, phase, current;
  ASSERT_TRUE(fields >> generation >> elapsed >> best >> mean >> best_ec >> ics >> s3 >> node >> phase >>
              current)
      << last;
  EXPECT_EQ(generation, 2);
  EXPECT_EQ(phase, "polish");
  char ec[32];
  // The row's best_EC, printed again with six decimals, must give the EC line of the final
  // statistics, which ties the closing row to the alignment that is written out.
  std::snprintf(ec, sizeof ec, "EC_score %f\n", best_ec);
  EXPECT_NE(zt::read_file(dir / "out_final_stats.txt").find(ec), std::string::npos) << last;
  EXPECT_GE(mean, 0.0) << last;
  EXPECT_LE(mean, best) << last;
}

TEST(Run, KeepsLongPrefixesAndPercentSignsInFileNamesAndResultLinesWhole) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  // Each directory name has 150 characters, so the whole prefix passes 300. The percent sequences
  // in both prefixes would be taken as conversions if a prefix were used as a printf format.
  const fs::path deep = dir / std::string(150, 'x') / std::string(150, 'y');
  fs::create_directories(deep);
  for (const std::string& prefix : {(deep / "run%s%d").string(), std::string("p%n%s")}) {
    std::vector<std::string> args = identity_run({"-n", "1", "-f", "1"});
    args[7] = prefix;  // the -o value
    const zt::process_result r = zt::run_zelka(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              graphs + reading + zt::identity_block(1) + zt::identity_block(-1) + zt::result_lines(prefix));
    // When the prefix is an absolute path, operator/ drops dir and gives the prefix itself; the
    // short relative one is resolved against dir, where the run was started.
    EXPECT_EQ(zt::read_file(dir / (prefix + "_EC_1_1_1.txt")), zt::identity_alignment);
    EXPECT_EQ(zt::read_file(dir / (prefix + "_final_visualize.sif")), zt::identity_subgraph);
  }
}

}  // namespace
