// Local search, the annealing polish and the --memetic preset, run through the zelka binary: the
// final files describe an exactly scored alignment, and the searches find better ones.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/random_pair.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// key -> value of a statistics block or of zelka-eval's output.
std::map<std::string, std::string> key_values(const std::string& text) {
  // Words are taken two at a time whatever the line breaks, so a value holding a blank would shift
  // every later pair. A key that comes twice keeps its last value, and a lone last word is
  // dropped.
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string key, value;
  while (in >> key >> value) out[key] = value;
  return out;
}

// The input names are relative and the program runs in dir, so write_random_pair must have filled
// dir first. The tests that call this share one seed and differ only in extra, which makes their
// results comparable.
zt::process_result run_with(const zt::temp_dir& dir, const std::string& prefix,
                            std::vector<std::string> extra) {
  std::vector<std::string> args = {"-G", "g.txt", "-H", "h.sif", "-o", prefix, "-m", "S3",     "-p",
                                   "8",  "-n",    "15", "-f",    "0",  "-t",   "2",  "--seed", "11"};
  // The extra options go last, so a test that passes -n or -t again counts on the later value
  // taking effect.
  args.insert(args.end(), extra.begin(), extra.end());
  return zt::run_zelka(args, dir.path());
}

// The final statistics of prefix agree with zelka-eval's fresh scoring of its final alignment.
void expect_final_stats_are_a_fresh_scoring(const zt::temp_dir& dir, const std::string& prefix) {
  // A missing key makes at() throw in the comparisons below, which fails the test rather than
  // comparing empty texts.
  const auto stats = key_values(zt::read_file(dir / (prefix + "_final_stats.txt")));
  const zt::process_result eval = zt::run_program(
      ZELKA_EVAL_BINARY, {"-G", "g.txt", "-H", "h.sif", "-A", prefix + "_final_alignment.txt"}, dir.path());
  // A failed ASSERT leaves only this helper. The calling test goes on to its next statement,
  // though it is still marked as failed.
  ASSERT_EQ(eval.status, 0) << eval.err;
  const auto fresh = key_values(eval.out);
  // The values are compared as texts, so both programs must print the same digits, not merely
  // close numbers.
  EXPECT_EQ(stats.at("S3_score"), fresh.at("S3"));
  EXPECT_EQ(stats.at("EC_score"), fresh.at("EC"));
  EXPECT_EQ(stats.at("ICS_score"), fresh.at("ICS"));
  // The overall score equals S3 here because of the base options in run_with, -m S3 among them. A
  // test that changes the measure could not use this helper.
  EXPECT_EQ(stats.at("score"), fresh.at("S3"));
}

// Both at() and stod throw when the file lacks the key or holds no number there, so a broken
// statistics file cannot pass as a score of 0.
double s3_of(const zt::temp_dir& dir, const std::string& prefix) {
  return std::stod(key_values(zt::read_file(dir / (prefix + "_final_stats.txt"))).at("S3_score"));
}

TEST(MemeticRun, LocalSearchAndPolishEndWithExactlyScoredFinalFilesAndBetterAlignments) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  // The baseline: same pair, seed and base options, with neither search. Each run has its own
  // prefix because they all write into one folder.
  ASSERT_EQ(run_with(dir, "plain", {}).status, 0);
  const zt::process_result searched = run_with(dir, "searched", {"--local-search", "30"});
  ASSERT_EQ(searched.status, 0) << searched.err;
  const zt::process_result polished = run_with(dir, "polished", {"--polish", "0.3"});
  ASSERT_EQ(polished.status, 0) << polished.err;
  expect_final_stats_are_a_fresh_scoring(dir, "searched");
  expect_final_stats_are_a_fresh_scoring(dir, "polished");
  // Local search has to gain on this pair and seed. The polish below is limited by 0.3 seconds of
  // time, so its number of moves depends on the machine, and it is only required not to lose.
  EXPECT_GT(s3_of(dir, "searched"), s3_of(dir, "plain"));
  EXPECT_GE(s3_of(dir, "polished"), s3_of(dir, "plain"));
}

TEST(MemeticRun, TheSameSeedGivesTheSameFilesWithLocalSearch) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  ASSERT_EQ(run_with(dir, "one", {"--local-search", "10"}).status, 0);
  ASSERT_EQ(run_with(dir, "two", {"--local-search", "10"}).status, 0);
  // The two runs differ only in their prefix. Whole files are compared, so neither the prefix nor
  // a time of day or duration may appear in them.
  EXPECT_EQ(zt::read_file(dir / "one_final_alignment.txt"), zt::read_file(dir / "two_final_alignment.txt"));
  EXPECT_EQ(zt::read_file(dir / "one_final_stats.txt"), zt::read_file(dir / "two_final_stats.txt"));
}

TEST(MemeticRun, ThePresetGivesTheWholeTimeLimitToThePolishAfterTheFirstGeneration) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  // A hundred million generations cannot finish in one second, so only the time limit can end this
  // run. That the polish starts from generation 1 then shows that the preset stopped the
  // generations early, not that they ran out.
  const zt::process_result r =
      run_with(dir, "preset", {"-n", "100000000", "--memetic", "--time-limit", "1", "--progress"});
  ASSERT_EQ(r.status, 0) << r.err;
  // It closes with how the polish ended, not with the generations' time-limit line.
  EXPECT_EQ(r.err.find("Time limit reached after generation"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Polish ended: time limit of 1 s reached, from generation 1.\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("polishing the best alignment for 1.0s"), std::string::npos) << r.err;
  expect_final_stats_are_a_fresh_scoring(dir, "preset");
}

// Both streams into one file, as `zelka ... > log 2>&1` makes it: standard output is not a
// terminal, and its lines still take their place among the notes and progress lines.
TEST(MemeticRun, ALogOfBothStreamsKeepsTheOrderOfEvents) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  // sh -c 'SCRIPT' zelka ARGS...: the script runs "$0" with "$@".
  std::vector<std::string> args = {"-c", "\"$0\" \"$@\" > log 2>&1", ZELKA_BINARY};
  // The options are written out again because run_with starts the program directly, while this
  // test needs the shell's redirection.
  for (const char* arg : {"-G", "g.txt", "-H", "h.sif", "-o", "logged", "-m", "S3", "-p", "8", "-n", "2", "-f", "0",
                          "--seed", "11", "--progress", "--memetic", "--polish-moves", "2000"})
    args.emplace_back(arg);
  // The script sends both of the program's streams to log, so r.err can hold only what the shell
  // itself prints.
  const zt::process_result r = zt::run_program("/bin/sh", args, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = zt::read_file(dir / "log");
  // These are fragments in their expected order, and other text may stand between them. The
  // generation count and the move count repeat -n 2 and --polish-moves 2000 from above.
  const std::vector<std::string> events = {"Graph g.txt read.", "Graph h.sif read.", "generation 1/2",
                                           "polishing the best alignment for 2000 moves per annealer",
                                           "Polish ended: move budget", "generation -1",
                                           "Final alignment statistics saved to logged_final_stats.txt"};
  // Each search starts where the last match ended, so an event that appears only before its
  // predecessor counts as missing. For example, "Graph g.txt read." found at offset 0 moves the
  // start to 17.
  std::size_t at = 0;
  for (const std::string& event : events) {
    const std::size_t found = log.find(event, at);
    // This must stop the test at once, because adding a size to npos would wrap round to a small
    // offset and the later searches would mean nothing.
    ASSERT_NE(found, std::string::npos) << "\"" << event << "\" missing or out of order in:\n" << log;
    at = found + event.size();
  }
}

TEST(MemeticRun, APolishByMovesGivesTheSameFilesForTheSameSeedAndThreads) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  for (const char* prefix : {"one", "two"}) {
    // The budget is in moves because a polish limited by seconds does a different amount of work
    // on each run, and the files could not be expected to match. The -t 3 here replaces the 2 of
    // the base options.
    const zt::process_result r = run_with(dir, prefix, {"-t", "3", "--polish-moves", "20000"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(zt::read_file(dir / "one_final_alignment.txt"), zt::read_file(dir / "two_final_alignment.txt"));
  EXPECT_EQ(zt::read_file(dir / "one_final_stats.txt"), zt::read_file(dir / "two_final_stats.txt"));
  EXPECT_EQ(zt::read_file(dir / "one_final_visualize.sif"), zt::read_file(dir / "two_final_visualize.sif"));
  expect_final_stats_are_a_fresh_scoring(dir, "one");
  // The baseline is made last, under its own prefix, and leaves the files compared above alone. It
  // runs without a polish, so the strict comparison requires 20000 moves per annealer to bring a
  // real gain.
  ASSERT_EQ(run_with(dir, "plain", {}).status, 0);
  EXPECT_GT(s3_of(dir, "one"), s3_of(dir, "plain"));
}

TEST(MemeticRun, QualityAndMemeticAreOnePreset) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  for (const char* name : {"quality", "memetic"}) {
    // The name serves both as output prefix and, after two dashes, as the option under test. A
    // move budget again keeps the two runs repeatable, so any difference would come from the
    // option's name.
    const zt::process_result r = run_with(dir, name, {std::string("--") + name, "--polish-moves", "5000"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(zt::read_file(dir / "quality_final_alignment.txt"),
            zt::read_file(dir / "memetic_final_alignment.txt"));
  EXPECT_EQ(zt::read_file(dir / "quality_final_stats.txt"), zt::read_file(dir / "memetic_final_stats.txt"));
}

// A --quality polish long enough for the memetic search (50,000 moves per annealer and G protein:
// 1.5 million for the 30 proteins of the pair, on 4 threads) runs it: a seeded run repeats byte for byte, its
// final statistics are a fresh scoring, it ends no lower than the restart groups of a shorter
// polish, and the run's record says what ran; a shorter one records the restart groups.
TEST(MemeticRun, ALongEnoughQualityPolishIsTheMemeticSearchAndItsRecordSaysSo) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  for (const char* name : {"one", "two"}) {
    // The parameter record gets a name for each run, or the second run would replace the first
    // one's. The budget of 1500000 is exactly 30 times 50000, so this also tests that the
    // threshold itself is enough.
    const zt::process_result r = run_with(
        dir, name, {"--quality", "--polish-moves", "1500000", "-t", "4", "--params", std::string(name) + ".params"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(zt::read_file(dir / "one_final_alignment.txt"), zt::read_file(dir / "two_final_alignment.txt"));
  EXPECT_EQ(zt::read_file(dir / "one_final_stats.txt"), zt::read_file(dir / "two_final_stats.txt"));
  expect_final_stats_are_a_fresh_scoring(dir, "one");
  // The adjacent literals join into one line. The line feeds at both ends make the search match
  // that whole line, so an added, dropped or changed setting fails the test.
  EXPECT_NE(zt::read_file(dir / "one.params")
                .find("\npolish_search = memetic, members 0, first members 0.3, children 0.03, child start "
                      "acceptance 0.01, disputed 0.6, repairs 0, crossover yes, apart 0.6 from acceptance 0.3, final "
                      "repairs 0 with 50000 "
                      "moves per G protein "
                      "or more, else restart groups\n"),
            std::string::npos)
      << zt::read_file(dir / "one.params");
  // This polish is given in seconds, not moves, and its record must name the restart groups alone,
  // without the settings of the memetic search.
  const zt::process_result timed = run_with(dir, "timed", {"--quality", "--polish", "0.5", "--params", "t.params"});
  ASSERT_EQ(timed.status, 0) << timed.err;
  EXPECT_NE(zt::read_file(dir / "t.params").find("\npolish_search = restart groups\n"), std::string::npos);
  EXPECT_GE(s3_of(dir, "one"), s3_of(dir, "timed"));
}

// The fields of a tab-separated line.
std::vector<std::string> tab_fields(const std::string& line) {
  // An empty field between two tabs is kept, but one after the last tab is lost: "a\t\tb" gives
  // three fields and "a\t" gives one. A row with an empty last column therefore fails the count of
  // 13 below.
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) out.push_back(field);
  return out;
}

TEST(MemeticRun, ThePolishReportsOnStandardErrorAndInTheHistoryAFewTimesASecond) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  const zt::process_result r =
      run_with(dir, "watched", {"--polish", "1.2", "--progress", "--history", "h.tsv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Progress: the generations' lines, the announcement, then the polish's lines.
  std::istringstream err(r.err);
  int polish_lines = 0;
  // Set by the exact announcement line and checked at each polish line, which proves the order
  // without fixing what else is printed.
  bool announced = false;
  for (std::string line; std::getline(err, line);) {
    if (line == "polishing the best alignment for 1.2s") announced = true;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test that skips the generations' lines and the notes.
    if (line.rfind("polish  elapsed ", 0) != 0) continue;
    EXPECT_TRUE(announced);
    ++polish_lines;
    for (const char* field :
         {"  best ", "  current ", "  temperature ", "  accepted ", "  moves/s ", "  left "})
      EXPECT_NE(line.find(field), std::string::npos) << line;
  }
  // At one line per half second, 1.2 seconds gives about two lines. The bounds 1 and 4 leave room
  // for a slow or busy machine.
  EXPECT_GE(polish_lines, 1);
  EXPECT_LE(polish_lines, 4);  // one per half second at most
  // History: today's columns, then phase, current score, temperature, acceptance, moves per second.
  std::istringstream rows(zt::read_file(dir / "h.tsv"));
  std::string header;
  std::getline(rows, header);
  EXPECT_EQ(header,
            "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score"
            "\tphase\tcurrent_score\ttemperature\tacceptance\tmoves_per_second");
  int ga_rows = 0;
  int polish_rows = 0;
  // Carried over from the generations' rows to the polish rows, so the first polish row is also
  // compared with the best score of the last generation.
  double last_best = 0.0;
  for (std::string row; std::getline(rows, row);) {
    const std::vector<std::string> f = tab_fields(row);
    // The row must have all its columns before f[8] to f[12] are read, since indexing past the end
    // of a vector is undefined.
    ASSERT_EQ(f.size(), 13u) << row;
    if (f[8] == "ga") {
      // No generation row may follow a polish row, so the two phases form two unbroken blocks.
      EXPECT_EQ(polish_rows, 0);
      // The counter is compared before it is raised, so the rows must be numbered 0, 1, 2 and so
      // on without a gap.
      EXPECT_EQ(f[0], std::to_string(ga_rows++));
      // Columns 9 to 12 describe the annealing, which the generations have no values for; they
      // hold nan so that each row keeps 13 columns.
      for (int k = 9; k < 13; ++k) EXPECT_EQ(f[k], "nan") << row;
    } else {
      ASSERT_EQ(f[8], "polish") << row;
      ++polish_rows;
      EXPECT_EQ(f[0], "15");  // after the last generation
      // The best score may not fall during the polish. The generations' rows are not held to this.
      EXPECT_GE(std::stod(f[2]), last_best) << row;
      EXPECT_GT(std::stod(f[10]), 0.0) << row;
      EXPECT_GE(std::stod(f[11]), 0.0) << row;
      EXPECT_LE(std::stod(f[11]), 1.0) << row;
      EXPECT_GT(std::stod(f[12]), 0.0) << row;
    }
    last_best = std::stod(f[2]);
  }
  // With -n 15 there is a row for generation 0 and one for each of the 15 after it.
  EXPECT_EQ(ga_rows, 16);
  EXPECT_GE(polish_rows, 1);
  EXPECT_LE(polish_rows, 5);  // a few per second, and one at the end
  // The last row is the final alignment's.
  const auto stats = key_values(zt::read_file(dir / "watched_final_stats.txt"));
  // Compared as numbers with a small tolerance, since the history and the statistics file need not
  // print the same number of digits.
  EXPECT_NEAR(last_best, std::stod(stats.at("score")), 1e-6);
}

// The args are appended to the valid base options, and message is the whole expected standard
// error, line feed included.
struct refused_value {
  std::vector<std::string> args;
  std::string message;
};

class MemeticOptionValues : public testing::TestWithParam<refused_value> {};

TEST_P(MemeticOptionValues, AreRefusedWithTheOptionAndTheValue) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  // The pair exists and the base options are valid, so the refused value is the only cause of
  // failure. Empty standard output shows that the run stopped before it reported anything there.
  const zt::process_result r = run_with(dir, "bad", GetParam().args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, GetParam().message);
  EXPECT_EQ(r.out, "");
}

// The cases cover a wrong sign, trailing letters, zero, nan, an exponent where a whole number is
// wanted, and overflow. 99999999999 exceeds 32 bits but fits in 64, while the twenty nines exceed
// 64 bits too.
INSTANTIATE_TEST_SUITE_P(
    Values, MemeticOptionValues,
    testing::Values(refused_value{{"--local-search", "-1"}, "Invalid value for --local-search: -1\n"},
                    refused_value{{"--local-search", "5x"}, "Invalid value for --local-search: 5x\n"},
                    refused_value{{"--local-search", "99999999999"},
                                  "Invalid value for --local-search: 99999999999\n"},
                    refused_value{{"--polish", "0"}, "Invalid value for --polish: 0\n"},
                    refused_value{{"--polish", "nan"}, "Invalid value for --polish: nan\n"},
                    refused_value{{"--polish-moves", "0"}, "Invalid value for --polish-moves: 0\n"},
                    refused_value{{"--polish-moves", "-5"}, "Invalid value for --polish-moves: -5\n"},
                    refused_value{{"--polish-moves", "1e6"}, "Invalid value for --polish-moves: 1e6\n"},
                    refused_value{{"--polish-moves", "99999999999999999999"},
                                  "Invalid value for --polish-moves: 99999999999999999999\n"}));

}  // namespace
