// zelka-eval --multi through the built binary: the measures of a multiple alignment file, its
// refusals, and the induced pairs scored by zelka-eval as the multiple file's pair lines say.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/support.hpp"

using namespace zelka;

namespace {

zt::process_result run_eval(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
  return zt::run_program(ZELKA_EVAL_BINARY, args, cwd);
}

std::map<std::string, std::string> keys_of(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto space = line.find(' ');
    if (space != std::string::npos) keys[line.substr(0, space)] = line.substr(space + 1);
  }
  return keys;
}

// Three networks on the names a .. e and their alignment by name (e alone in N2).
void write_networks(const std::filesystem::path& dir) {
  zt::write_file(dir / "n1.txt", "Node1 Node2\na b\nb c\nc d\nd a\na c\n");
  zt::write_file(dir / "n2.txt", "Node1\tNode2\na\tb\nb\tc\nc\td\nd\ta\nb\td\ne\ta\n");
  zt::write_file(dir / "n3.txt", "Node1\tNode2\na\tb\nb\tc\nc\ta\n");
  zt::write_file(dir / "m.tsv", "n1.txt\tn2.txt\tn3.txt\na\ta\ta\nb\tb\tb\nc\tc\tc\nd\td\t-\n-\te\t-\n");
}

TEST(MultiEval, PrintsTheMeasuresOfAMultipleAlignmentFile) {
  zt::temp_dir dir;
  write_networks(dir.path());
  // Options before, between and after the networks alike.
  const zt::process_result r =
      run_eval({"--skip-header", "--multi", "m.tsv", "n1.txt", "n2.txt", "--json", "n3.txt"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "n1.txt: the first line (Node1 Node2) looks like a header; it is skipped.\n"
            "Graph n1.txt read. 4 vertices, 5 edges.\n"
            "n2.txt: the first line (Node1 Node2) looks like a header; it is skipped.\n"
            "Graph n2.txt read. 5 vertices, 6 edges.\n"
            "n3.txt: the first line (Node1 Node2) looks like a header; it is skipped.\n"
            "Graph n3.txt read. 3 vertices, 3 edges.\n");
  EXPECT_TRUE(r.out.starts_with("{\"networks\": 3, \"slots\": 5, \"used_slots\": 5, \"coverage\": 3,")) << r.out;
  EXPECT_TRUE(r.out.ends_with("\"pair_3_2_score\": 0.666667}\n")) << r.out;
  const zt::process_result text = run_eval({"--multi", "m.tsv", "n1.txt", "n2.txt", "n3.txt", "--skip-header"}, dir.path());
  ASSERT_EQ(text.status, 0) << text.err;
  // Worked by hand: the multi_alignment test's case.
  const auto keys = keys_of(text.out);
  EXPECT_EQ(keys.at("networks"), "3");
  EXPECT_EQ(keys.at("conserved_2"), "5");
  EXPECT_EQ(keys.at("conserved_3"), "2");
  EXPECT_EQ(keys.at("conserved_share"), "0.809524");
  EXPECT_EQ(keys.at("pair_1_2_conserved_edges"), "4");
  EXPECT_EQ(keys.at("pair_1_2_EC"), "0.800000");
  EXPECT_EQ(keys.at("pair_3_1_S3"), "1.000000");
  EXPECT_EQ(keys.at("pair_3_2_S3"), "0.666667");
  EXPECT_EQ(keys.at("mean_S3"), "0.777778");
}

// Each induced pair written as zelka's alignment file, scored by zelka-eval -A, gives the pair's
// lines of the multiple file's measures.
TEST(MultiEval, ScoresEveryInducedPairAsItsPairLinesSay) {
  zt::temp_dir dir;
  write_networks(dir.path());
  // N1 and N2 of four proteins each, so that both pairs with N3 and the pair N1 -> N2 are whole.
  zt::write_file(dir.path() / "n2.txt", "Node1\tNode2\na\tb\nb\tc\nc\td\nd\ta\nb\td\n");
  zt::write_file(dir.path() / "m.tsv", "n1\tn2\tn3\na\tb\tc\nb\ta\tb\nc\tc\ta\nd\td\t-\n");
  const auto multi = keys_of(run_eval({"--multi", "m.tsv", "--skip-header", "n1.txt", "n2.txt", "n3.txt"}, dir.path()).out);
  const struct {
    const char* source;
    const char* target;
    const char* key;
    const char* pairs;
  } induced[] = {
      {"n1.txt", "n2.txt", "pair_1_2_", "a b\nb a\nc c\nd d\n"},
      {"n3.txt", "n1.txt", "pair_3_1_", "c a\nb b\na c\n"},
      {"n3.txt", "n2.txt", "pair_3_2_", "c b\nb a\na c\n"},
  };
  for (const auto& p : induced) {
    SCOPED_TRACE(p.key);
    zt::write_file(dir.path() / "pair.txt", p.pairs);
    const zt::process_result r =
        run_eval({"-G", p.source, "-H", p.target, "-A", "pair.txt", "--skip-header"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pair = keys_of(r.out);
    for (const char* key : {"conserved_edges", "induced_edges", "union_edges", "EC", "ICS", "S3", "node_correctness"})
      EXPECT_EQ(pair.at(key), multi.at(std::string(p.key) + key)) << key;
  }
}

TEST(MultiEval, ScoresNodeCorrectnessAgainstAReference) {
  zt::temp_dir dir;
  write_networks(dir.path());
  zt::write_file(dir.path() / "truth.tsv", "t1\tt2\tt3\na\tb\ta\nb\ta\tb\n");
  const zt::process_result r = run_eval(
      {"--multi", "m.tsv", "--truth", "truth.tsv", "--skip-header", "n1.txt", "n2.txt", "n3.txt"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto keys = keys_of(r.out);
  EXPECT_EQ(keys.at("pair_1_2_truth_pairs"), "2");
  EXPECT_EQ(keys.at("pair_1_2_truth_correct"), "0");
  EXPECT_EQ(keys.at("pair_3_1_truth_pairs"), "2");
  EXPECT_EQ(keys.at("pair_3_1_truth_correct"), "2");
  EXPECT_EQ(keys.at("pair_3_1_truth_node_correctness"), "1.000000");
}

TEST(MultiEval, RefusesWhatItCannotScoreWithOneLineAndStatusOne) {
  zt::temp_dir dir;
  write_networks(dir.path());
  zt::write_file(dir.path() / "empty.txt", "");
  zt::write_file(dir.path() / "s.txt", "a a 0.5\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--multi", "m.tsv", "n1.txt"}, "zelka-eval: --multi needs at least two networks (N1 N2 ...); 1 given\n"},
      {{"--multi", "m.tsv", "-G", "n1.txt", "n1.txt", "n2.txt"},
       "zelka-eval: --multi takes the networks as operands N1 ... Nk, without -G, -H, -A, -d, --go, --graphml or --unconserved\n"},
      {{"--multi", "m.tsv", "n1.txt", "n2.txt", "./n1.txt"},
       "The same network is given twice (networks 1 and 3: ./n1.txt): give each network once.\n"},
      {{"--multi", "m.tsv", "--similarity", "1", "4", "s.txt", "n1.txt", "n2.txt", "n3.txt"},
       "--similarity 1 4 s.txt: the networks are numbered 1 to 3.\n"},
      {{"--multi", "m.tsv", "--similarity", "2", "2", "s.txt", "n1.txt", "n2.txt", "n3.txt"},
       "--similarity 2 2 s.txt: a table pairs two different networks.\n"},
      {{"--multi", "m.tsv", "--similarity", "1", "2", "s.txt", "--similarity", "2", "1", "s.txt", "n1.txt", "n2.txt"},
       "--similarity: networks 1 and 2 are given two tables (s.txt and s.txt).\n"},
      {{"--multi", "m.tsv", "--similarity", "x", "2", "s.txt", "n1.txt", "n2.txt"},
       "zelka-eval: --similarity x 2 s.txt: I and J are the networks' numbers, from 1\n"},
      {{"--multi", "m.tsv", "--similarity", "s.txt", "--json", "n1.txt", "n2.txt"},
       "zelka-eval: --similarity with --multi takes three values: --similarity I J TABLE\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const zt::process_result r = run_eval(c.args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
  }
  const zt::process_result empty = run_eval({"--multi", "m.tsv", "n1.txt", "empty.txt"}, dir.path());
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("Network empty.txt has no interactions: every measure of its pairs would be undefined."),
            std::string::npos)
      << empty.err;
}

}  // namespace
