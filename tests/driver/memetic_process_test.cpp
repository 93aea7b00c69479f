// Local search, the annealing polish and the --memetic preset, run through the zelka binary: the
// final files describe an exactly scored alignment, and the searches find better ones.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/random_pair.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// key -> value of a statistics block or of zelka-eval's output.
std::map<std::string, std::string> key_values(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string key, value;
  while (in >> key >> value) out[key] = value;
  return out;
}

zt::process_result run_with(const zt::temp_dir& dir, const std::string& prefix, std::vector<std::string> extra) {
  std::vector<std::string> args = {"-G", "g.txt", "-H", "h.sif", "-o", prefix, "-m", "S3", "-p", "8",
                                   "-n", "15", "-f", "0", "-t", "2", "--seed", "11"};
  args.insert(args.end(), extra.begin(), extra.end());
  return zt::run_zelka(args, dir.path());
}

// The final statistics of prefix agree with zelka-eval's fresh scoring of its final alignment.
void expect_final_stats_are_a_fresh_scoring(const zt::temp_dir& dir, const std::string& prefix) {
  const auto stats = key_values(zt::read_file(dir / (prefix + "_final_stats.txt")));
  const zt::process_result eval = zt::run_program(
      ZELKA_EVAL_BINARY, {"-G", "g.txt", "-H", "h.sif", "-A", prefix + "_final_alignment.txt"}, dir.path());
  ASSERT_EQ(eval.status, 0) << eval.err;
  const auto fresh = key_values(eval.out);
  EXPECT_EQ(stats.at("S3_score"), fresh.at("S3"));
  EXPECT_EQ(stats.at("EC_score"), fresh.at("EC"));
  EXPECT_EQ(stats.at("ICS_score"), fresh.at("ICS"));
  EXPECT_EQ(stats.at("score"), fresh.at("S3"));
}

double s3_of(const zt::temp_dir& dir, const std::string& prefix) {
  return std::stod(key_values(zt::read_file(dir / (prefix + "_final_stats.txt"))).at("S3_score"));
}

TEST(MemeticRun, LocalSearchAndPolishEndWithExactlyScoredFinalFilesAndBetterAlignments) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  ASSERT_EQ(run_with(dir, "plain", {}).status, 0);
  const zt::process_result searched = run_with(dir, "searched", {"--local-search", "30"});
  ASSERT_EQ(searched.status, 0) << searched.err;
  const zt::process_result polished = run_with(dir, "polished", {"--polish", "0.3"});
  ASSERT_EQ(polished.status, 0) << polished.err;
  expect_final_stats_are_a_fresh_scoring(dir, "searched");
  expect_final_stats_are_a_fresh_scoring(dir, "polished");
  EXPECT_GT(s3_of(dir, "searched"), s3_of(dir, "plain"));
  EXPECT_GE(s3_of(dir, "polished"), s3_of(dir, "plain"));
}

TEST(MemeticRun, TheSameSeedGivesTheSameFilesWithLocalSearch) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  ASSERT_EQ(run_with(dir, "one", {"--local-search", "10"}).status, 0);
  ASSERT_EQ(run_with(dir, "two", {"--local-search", "10"}).status, 0);
  EXPECT_EQ(zt::read_file(dir / "one_final_alignment.txt"), zt::read_file(dir / "two_final_alignment.txt"));
  EXPECT_EQ(zt::read_file(dir / "one_final_stats.txt"), zt::read_file(dir / "two_final_stats.txt"));
}

TEST(MemeticRun, ThePresetSplitsTheTimeLimitBetweenGenerationsAndPolish) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  const zt::process_result r =
      run_with(dir, "preset", {"-n", "100000000", "--memetic", "--time-limit", "1", "--progress"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Time limit reached after generation"), std::string::npos);
  EXPECT_NE(r.err.find("polishing the best alignment for 0.8s"), std::string::npos) << r.err;
  expect_final_stats_are_a_fresh_scoring(dir, "preset");
}

struct refused_value {
  std::vector<std::string> args;
  std::string message;
};

class MemeticOptionValues : public testing::TestWithParam<refused_value> {};

TEST_P(MemeticOptionValues, AreRefusedWithTheOptionAndTheValue) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  const zt::process_result r = run_with(dir, "bad", GetParam().args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, GetParam().message);
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, MemeticOptionValues,
    testing::Values(refused_value{{"--local-search", "-1"}, "Invalid value for --local-search: -1\n"},
                    refused_value{{"--local-search", "5x"}, "Invalid value for --local-search: 5x\n"},
                    refused_value{{"--local-search", "99999999999"}, "Invalid value for --local-search: 99999999999\n"},
                    refused_value{{"--polish", "0"}, "Invalid value for --polish: 0\n"},
                    refused_value{{"--polish", "nan"}, "Invalid value for --polish: nan\n"}));

}  // namespace
