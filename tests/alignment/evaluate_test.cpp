// In-process tests of scoring an alignment file: the counts and measures, their text, refusals.
#include "alignment/evaluate.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/run_fixture.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// The file names are relative to the temporary folder that the test fills. An absent node_file
// means scoring without a node matrix. The numbers after it are the expected counts and shares.
struct evaluated {
  const char* what;
  std::string source, target, alignment;
  std::optional<std::string> node_file;
  int32_t conserved, induced, union_edges;
  float ec, ics, s3, node_score, node_correctness;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description with it,
// instead of the raw bytes of the struct.
void PrintTo(const evaluated& e, std::ostream* os) { *os << e.what; }

class Evaluate : public testing::TestWithParam<evaluated> {};

TEST_P(Evaluate, CountsAndMeasuresAsTheRunScores) {
  const evaluated& e = GetParam();
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  zt::write_file(dir / "swap.txt", "a b\nb a\nc d\nd c\n");
  // One row per source vertex and one column per target vertex. The swap picks the four nonzero
  // entries 0.25, 0.5, 0.75 and 1, so its node score is 2.5 / 4 = 0.625.
  zt::write_file(dir / "node.txt", "4 5\n0 0.25 0 0 0\n0.5 0 0 0 0\n0 0 0 0.75 0\n0 0 1 0 0\n");
  alignment_measures m;
  const std::optional<std::string> node =
      e.node_file ? std::optional<std::string>((dir / *e.node_file).string()) : std::nullopt;
  const zt::captured c = zt::capture([&] {
    m = alignment_file_evaluate((dir / e.source).string(), (dir / e.target).string(),
                                (dir / e.alignment).string(), node);
  });
  // A status of -1 means that the call returned; a refusal gives 1.
  ASSERT_EQ(c.status, -1) << c.err;
  // The node matrix is not announced: the case that reads one expects these same three lines.
  EXPECT_EQ(c.out, "Graph " + (dir / e.source).string() + " read. 4 vertices, 4 edges.\nGraph " +
                       (dir / e.target).string() + " read. 5 vertices, 5 edges.\nAlignment " +
                       (dir / e.alignment).string() + " read.\n");
  EXPECT_EQ(m.source_edges, 4);
  EXPECT_EQ(m.conserved_edges, e.conserved);
  EXPECT_EQ(m.induced_edges, e.induced);
  // The union counts a conserved edge once. For the swap that is 4 source edges + 4 induced edges
  // - 2 conserved = 6, hence S3 = 2/6, while EC and ICS are both 2/4.
  EXPECT_EQ(m.union_edges, e.union_edges);
  EXPECT_FLOAT_EQ(m.ec, e.ec);
  EXPECT_FLOAT_EQ(m.ics, e.ics);
  EXPECT_FLOAT_EQ(m.s3, e.s3);
  EXPECT_FLOAT_EQ(m.node_score, e.node_score);
  EXPECT_FLOAT_EQ(m.node_correctness, e.node_correctness);
  // Compared exactly, not within a tolerance: with alpha 1 the node matrix must not touch the
  // score, even where the node score is 0.625.
  EXPECT_EQ(m.score, m.s3) << "scored with S3 and alpha 1";
}

INSTANTIATE_TEST_SUITE_P(
    HandCounted, Evaluate,
    testing::Values(evaluated{"the identity onto a larger target", "net.sif", "big.sif", "id.txt",
                              std::nullopt, 4, 4, 4, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
                    evaluated{"a swap conserving two of four edges", "net.sif", "big.sif", "swap.txt",
                              std::nullopt, 2, 4, 6, 0.5f, 0.5f, 1.0f / 3.0f, 0.0f, 0.0f},
                    evaluated{"a swap with a node matrix", "net.sif", "big.sif", "swap.txt", "node.txt", 2, 4,
                              6, 0.5f, 0.5f, 1.0f / 3.0f, 0.625f, 0.0f}),
    [](const testing::TestParamInfo<evaluated>& info) { return "case" + std::to_string(info.index); });

// Shares are written with six decimals, so a third becomes 0.333333. The two lccs fields are not
// set here, so their lines also fix that they start at 0.
TEST(EvaluateText, WritesOneKeyValueLinePerMeasure) {
  alignment_measures m;
  m.source_edges = 4;
  m.conserved_edges = 2;
  m.induced_edges = 4;
  m.union_edges = 6;
  m.ec = 0.5f;
  m.ics = 0.5f;
  m.s3 = 1.0f / 3.0f;
  m.node_score = 0.625f;
  m.node_correctness = 0.0f;
  EXPECT_EQ(
      alignment_measures_text(m),
      "source_edges 4\nconserved_edges 2\ninduced_edges 4\nunion_edges 6\nEC 0.500000\nICS 0.500000\n"
      "S3 0.333333\nnode_score 0.625000\nnode_correctness 0.000000\nlccs_proteins 0\nlccs_interactions 0\n");
}

TEST(Evaluate, RefusesASourceLargerThanTheTargetAndAnAlignmentNamingAVertexTwice) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  zt::write_file(dir / "twice.txt", "a a\nb a\nc c\nd d\n");
  const std::string net = (dir / "net.sif").string();
  const std::string big = (dir / "big.sif").string();
  // The networks are passed in reverse, five vertices onto four, which leaves no room for an
  // injective mapping.
  const zt::captured larger =
      zt::capture([&] { alignment_file_evaluate(big, net, (dir / "id.txt").string(), std::nullopt); });
  EXPECT_EQ(larger.status, 1);
  EXPECT_EQ(larger.err,
            "The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2\n");
  const std::string twice = (dir / "twice.txt").string();
  const zt::captured named = zt::capture([&] { alignment_file_evaluate(net, big, twice, std::nullopt); });
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "Target network vertex named twice in alignment file: " + twice +
                           ": a\nline 2 maps a second vertex of G onto it\n");
}

}  // namespace
