// The built zelka-eval binary: its counts and measures, its refusals, and agreement with a run of zelka.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/random_pair.hpp"
#include "support/run_fixture.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

zt::process_result run_eval(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
  return zt::run_program(ZELKA_EVAL_BINARY, args, cwd);
}

// The "key value" lines of text, in order.
std::vector<std::pair<std::string, std::string>> pairs_of(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto space = line.find(' ');
    if (space != std::string::npos) pairs.emplace_back(line.substr(0, space), line.substr(space + 1));
  }
  return pairs;
}

std::string results(int source, int conserved, int induced, int union_edges, const std::string& ec,
                    const std::string& ics, const std::string& s3, const std::string& node,
                    const std::string& correctness) {
  return "source_edges " + std::to_string(source) + "\nconserved_edges " + std::to_string(conserved) +
         "\ninduced_edges " + std::to_string(induced) + "\nunion_edges " + std::to_string(union_edges) +
         "\nEC " + ec + "\nICS " + ics + "\nS3 " + s3 + "\nnode_score " + node + "\nnode_correctness " +
         correctness + "\n";
}

const std::string net_onto_big =
    "Graph net.sif read. 4 vertices, 4 edges.\nGraph big.sif read. 5 vertices, 5 edges.\n";

// Writes the alignments and node matrices of the cases below next to the run fixture.
void write_eval_fixture(const std::filesystem::path& dir) {
  zt::write_run_fixture(dir);
  zt::write_messy_pair(dir);
  zt::write_file(dir / "swap.txt", "a b\nb a\nc d\nd c\n");
  zt::write_file(dir / "swap_reordered.txt", "d c\nc d\n\n  b\ta\na b\n");
  // G vertex i (a..d) against H vertex j (a..e); the swap's cells hold 0.25, 0.5, 0.75 and 1.
  zt::write_file(dir / "node.txt", "4 5\n0 0.25 0 0 0\n0.5 0 0 0 0\n0 0 0 0.75 0\n0 0 1 0 0\n");
  zt::write_file(dir / "node.csv",
                 "a,b,0.25\nb,a,0.5\nc,d,0.75\nd,c,1\n"
                 "a,a,0\na,c,0\na,d,0\na,e,0\nb,b,0\nb,c,0\nb,d,0\nb,e,0\n"
                 "c,a,0\nc,b,0\nc,c,0\nc,e,0\nd,a,0\nd,b,0\nd,d,0\nd,e,0\n");
  zt::write_file(dir / "twice_target.txt", "a a\nb a\nc c\nd d\n");
  zt::write_file(dir / "twice_source.txt", "a a\na b\nc c\nd d\n");
  zt::write_file(dir / "unknown_source.txt", "a a\nb b\nx c\nd d\n");
  zt::write_file(dir / "unknown_target.txt", "a a\nb b\nc z\nd d\n");
  zt::write_file(dir / "short.txt", "a a\nb b\n");
  zt::write_file(dir / "stray.txt", "a a\nb b\nc c\nd d\nNOTAPROT P00001\n");
  zt::write_file(dir / "headed.txt", "Node1\tNode2\na b\na c\nb c\nc d\n");
  zt::write_file(dir / "wide.txt", "a b\nb c\nc d\nx y\nz w\n");
  zt::write_file(dir / "messy_identity.txt", "p p\nq q\nr r\ns s\nt t\nu u\n");
}

struct scored {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  std::string err;
};

void PrintTo(const scored& s, std::ostream* os) { *os << s.what; }

class Eval : public testing::TestWithParam<scored> {};

TEST_P(Eval, PrintsOnlyTheKeyValueLinesOnStandardOutput) {
  const scored& s = GetParam();
  zt::temp_dir dir;
  write_eval_fixture(dir.path());
  const zt::process_result r = run_eval(s.args, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, s.out);
  EXPECT_EQ(r.err, s.err);
}

INSTANTIATE_TEST_SUITE_P(
    HandCounted, Eval,
    testing::Values(
        scored{"the identity onto a larger target",
               {"-G", "net.sif", "-H", "big.sif", "-A", "id.txt"},
               results(4, 4, 4, 4, "1.000000", "1.000000", "1.000000", "0.000000", "1.000000"),
               net_onto_big + "Alignment id.txt read.\n"},
        scored{"a swap conserving two of four edges",
               {"-G", "net.sif", "-H", "big.sif", "-A", "swap.txt"},
               results(4, 2, 4, 6, "0.500000", "0.500000", "0.333333", "0.000000", "0.000000"),
               net_onto_big + "Alignment swap.txt read.\n"},
        scored{"the same swap in another order and layout",
               {"-G", "net.sif", "-H", "big.sif", "-A", "swap_reordered.txt"},
               results(4, 2, 4, 6, "0.500000", "0.500000", "0.333333", "0.000000", "0.000000"),
               net_onto_big + "Alignment swap_reordered.txt read.\n"},
        scored{"a dimensioned node matrix",
               {"-G", "net.sif", "-H", "big.sif", "-A", "swap.txt", "-d", "node.txt"},
               results(4, 2, 4, 6, "0.500000", "0.500000", "0.333333", "0.625000", "0.000000"),
               net_onto_big + "Alignment swap.txt read.\n"},
        scored{"node triples",
               {"-G", "net.sif", "-H", "big.sif", "-A", "swap.txt", "-d", "node.csv"},
               results(4, 2, 4, 6, "0.500000", "0.500000", "0.333333", "0.625000", "0.000000"),
               net_onto_big + "Alignment swap.txt read.\n"},
        scored{"no induced edge",
               {"-G", "ab.txt", "-H", "apart.txt", "-A", "idab.txt"},
               results(1, 0, 0, 1, "0.000000", zt::zero_over_zero_text(), "0.000000", "0.000000", "1.000000"),
               // Both first lines name proteins that no other line names.
               "ab.txt: the first line (a b) looks like a header; use --skip-header to skip it.\n"
               "Graph ab.txt read. 2 vertices, 1 edges.\n"
               "apart.txt: the first line (a c) looks like a header; use --skip-header to skip it.\n"
               "Graph apart.txt read. 4 vertices, 2 edges.\n"
               "Alignment idab.txt read.\n"},
        // Each interaction counts once and self-interactions not at all, whatever the format.
        scored{"networks with repeated and self-interactions, source as an edge list",
               {"-G", "messy_g.txt", "-H", "messy_h.sif", "-A", "messy_alignment.txt"},
               results(6, 3, 6, 9, "0.500000", "0.500000", "0.333333", "0.000000", "0.000000"),
               zt::messy_g_lines("txt") + zt::messy_g_note("txt") + zt::messy_h_lines + zt::messy_h_note +
                   "Alignment messy_alignment.txt read.\n"},
        scored{"networks with repeated and self-interactions, source as .gw",
               {"-G", "messy_g.gw", "-H", "messy_h.sif", "-A", "messy_alignment.txt"},
               results(6, 3, 6, 9, "0.500000", "0.500000", "0.333333", "0.000000", "0.000000"),
               zt::messy_g_lines("gw") + zt::messy_g_note("gw") + zt::messy_h_lines + zt::messy_h_note +
                   "Alignment messy_alignment.txt read.\n"},
        scored{"a network with repeated and self-interactions onto itself by the identity",
               {"-G", "messy_h.sif", "-H", "messy_h.sif", "-A", "messy_identity.txt"},
               results(7, 7, 7, 7, "1.000000", "1.000000", "1.000000", "0.000000", "1.000000"),
               zt::messy_h_lines + zt::messy_h_note + zt::messy_h_lines + zt::messy_h_note +
                   "Alignment messy_identity.txt read.\n"}),
    [](const testing::TestParamInfo<scored>& info) { return "case" + std::to_string(info.index); });

struct refused {
  const char* what;
  std::vector<std::string> args;
  std::string err;  // all of standard error, or its first line for usage refusals
  bool first_line_only;
};

void PrintTo(const refused& r, std::ostream* os) { *os << r.what; }

class EvalRefusal : public testing::TestWithParam<refused> {};

TEST_P(EvalRefusal, WritesNothingOnStandardOutputAndEndsWithStatusOne) {
  const refused& c = GetParam();
  zt::temp_dir dir;
  write_eval_fixture(dir.path());
  const zt::process_result r = run_eval(c.args, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  if (c.first_line_only) {
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
    EXPECT_NE(r.err.find("Usage: zelka-eval"), std::string::npos);
  } else {
    EXPECT_EQ(r.err, c.err);
  }
}

std::vector<std::string> with_alignment(const std::string& file) {
  return {"-G", "net.sif", "-H", "big.sif", "-A", file};
}

const std::string required = "zelka-eval: -G, -H and -A are required\n";

INSTANTIATE_TEST_SUITE_P(
    Refusals, EvalRefusal,
    testing::Values(
        refused{"a target vertex given twice", with_alignment("twice_target.txt"),
                net_onto_big + "Target network vertex named twice in alignment file: twice_target.txt: a\n"
                               "line 2 maps a second vertex of G onto it\n",
                false},
        refused{"a source vertex given twice", with_alignment("twice_source.txt"),
                net_onto_big + "Source network vertex named twice in alignment file: twice_source.txt: a\n"
                               "line 2 names it again\n",
                false},
        refused{"an unknown source vertex", with_alignment("unknown_source.txt"),
                net_onto_big + "Unknown source network vertex in alignment file: unknown_source.txt: x\n"
                               "line 3 names 'x', which is not a vertex of G\n",
                false},
        refused{"an unknown target vertex", with_alignment("unknown_target.txt"),
                net_onto_big + "Unknown target network vertex in alignment file: unknown_target.txt: z\n"
                               "line 3 names 'z', which is not a vertex of H\n",
                false},
        refused{"too few pairs", with_alignment("short.txt"),
                net_onto_big + "File format error in alignment file: short.txt\n"
                               "the file ends after 2 pairs, but G has 4 vertices (not named: c, d)\n",
                false},
        // Lines after the |V(G)| pairs are checked: a stray pair of unknown names is refused.
        refused{"a stray line after the pairs", with_alignment("stray.txt"),
                net_onto_big + "Unknown source network vertex in alignment file: stray.txt: NOTAPROT\n"
                               "line 5 names 'NOTAPROT', which is not a vertex of G (after the 4 pairs of G's "
                               "vertices)\n",
                false},
        // A network read with its header line as an interaction: G has two vertices the
        // alignment cannot name.
        refused{"a source read with its header line", {"-G", "headed.txt", "-H", "big.sif", "-A", "id.txt"},
                "headed.txt: the first line (Node1 Node2) looks like a header; use --skip-header to skip it.\n"
                "Graph headed.txt read. 6 vertices, 5 edges.\n"
                "Graph big.sif read. 5 vertices, 5 edges.\n"
                "The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2\n",
                false},
        refused{"a source read with its header line onto a larger target",
                {"-G", "headed.txt", "-H", "wide.txt", "-A", "id.txt"},
                "headed.txt: the first line (Node1 Node2) looks like a header; use --skip-header to skip it.\n"
                "Graph headed.txt read. 6 vertices, 5 edges.\n"
                "Graph wide.txt read. 8 vertices, 5 edges.\n"
                "File format error in alignment file: id.txt\n"
                "the file ends after 4 pairs, but G has 6 vertices (not named: Node1, Node2); they look like "
                "the header line of G's file, which --skip-header skips\n",
                false},
        refused{"a missing alignment file", with_alignment("none.txt"),
                net_onto_big + "Couldn't open alignment file: none.txt\n", false},
        refused{"a source larger than the target",
                {"-G", "big.sif", "-H", "net.sif", "-A", "id.txt"},
                "Graph big.sif read. 5 vertices, 5 edges.\nGraph net.sif read. 4 vertices, 4 edges.\n"
                "The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2\n",
                false},
        refused{"no -G", {"-H", "big.sif", "-A", "id.txt"}, required, true},
        refused{"no -H", {"-G", "net.sif", "-A", "id.txt"}, required, true},
        refused{"no -A", {"-G", "net.sif", "-H", "big.sif"}, required, true},
        refused{"no arguments", {}, required, true}),
    [](const testing::TestParamInfo<refused>& info) { return "case" + std::to_string(info.index); });

TEST(EvalCommand, AnswersHelpAndVersionWithStatusZero) {
  zt::temp_dir dir;
  for (const char* flag : {"-h", "--help"}) {
    const zt::process_result r = run_eval({flag}, dir.path());
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_TRUE(r.out.starts_with(
        "Usage: zelka-eval -G SOURCE -H TARGET -A ALIGNMENT [-d NODE_MATRIX | --similarity FILE]\n"
        "                  [--similarity-scale MODE] [--skip-header] [--json]\n"
        "       zelka-eval -h | --help | --version\n\n"))
        << r.out;
    EXPECT_EQ(r.err, "");
  }
  const zt::process_result v = run_eval({"--version"}, dir.path());
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "zelka-eval " ZELKA_VERSION "\n");
  EXPECT_EQ(v.err, "");
}

TEST(EvalCommand, FailsWhenItsResultsCannotBeWritten) {
  zt::temp_dir dir;
  write_eval_fixture(dir.path());
  const zt::process_result r = zt::run_program(
      "/bin/sh", {"-c", "exec \"$0\" -G net.sif -H big.sif -A id.txt > /dev/full", ZELKA_EVAL_BINARY},
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with("zelka-eval: Couldn't write the results to standard output\n")) << r.err;
}

TEST(EvalCommand, AgreesWithTheFinalStatisticsOfARunOnTheSameAlignment) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  for (const char* measure : {"EC", "ICS", "S3"}) {
    const zt::process_result run =
        zt::run_zelka({"-G", "g.txt", "-H", "h.sif", "-o", "out",      "-m", measure, "-p",     "10",
                       "-n", "4",     "-f", "0",     "-d", "node.txt", "-a", "0.6",   "--seed", "21"},
                      dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> stats;
    for (const auto& [key, value] : pairs_of(zt::read_file(dir / "out_final_stats.txt"))) stats[key] = value;

    const zt::process_result r = run_eval(
        {"-G", "g.txt", "-H", "h.sif", "-A", "out_final_alignment.txt", "-d", "node.txt"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto pairs = pairs_of(r.out);
    ASSERT_EQ(pairs.size(), 9u) << r.out;
    std::map<std::string, std::string> eval(pairs.begin(), pairs.end());
    EXPECT_EQ(eval["EC"], stats["EC_score"]) << measure;
    EXPECT_EQ(eval["ICS"], stats["ICS_score"]) << measure;
    EXPECT_EQ(eval["S3"], stats["S3_score"]) << measure;
    EXPECT_EQ(eval["node_score"], stats["node_score"]) << measure;
    EXPECT_EQ(eval["node_correctness"], stats["node_correctness"]) << measure;

    // The counts are those the ratios come from: G has 60 edges, and induced = conserved + union - |E(G)|.
    const int source = std::stoi(eval["source_edges"]);
    const int conserved = std::stoi(eval["conserved_edges"]);
    const int induced = std::stoi(eval["induced_edges"]);
    const int union_edges = std::stoi(eval["union_edges"]);
    EXPECT_EQ(source, 60);
    EXPECT_EQ(induced, conserved + union_edges - source);
    char ec[32];
    std::snprintf(ec, sizeof ec, "%f",
                  static_cast<double>(static_cast<float>(conserved) / static_cast<float>(source)));
    EXPECT_EQ(eval["EC"], ec);
  }
}

}  // namespace
