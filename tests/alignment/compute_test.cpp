// Tests of the alignment scoring: composite graph, edge counts, edge measures, node score, fitness.
#include "alignment/compute.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/alloc_failure.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using edge_list = std::vector<std::pair<int32_t, int32_t>>;

// The expected value of a measure whose numerator and denominator are both zero.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// An alignment of G into H whose G vertex i goes onto images[i]; the other H vertices follow in
// increasing order.
std::unique_ptr<alignment> aligned(const graph& G, const graph& H, const std::vector<int32_t>& images) {
  // The images must be distinct vertices of H. A repeated one would leave too many unused vertices
  // for the tail and write past the end of the mapping.
  auto a = alignment_calloc(G, H);
  std::vector<bool> used(static_cast<std::size_t>(H.vertex_count), false);
  for (std::size_t i = 0; i < images.size(); ++i) {
    a->perm->values[i] = images[i];
    used[static_cast<std::size_t>(images[i])] = true;
  }
  // The tail starts right after the images. For images {5, 4, 1, 3} in a 6-vertex H it receives 0
  // and 2, giving {5, 4, 1, 3, 0, 2}.
  std::size_t next = images.size();
  for (int32_t v = 0; v < H.vertex_count; ++v)
    if (!used[static_cast<std::size_t>(v)]) a->perm->values[next++] = v;
  return a;
}

std::vector<int32_t> identity_images(int32_t n) {
  std::vector<int32_t> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// Takes a plain number so that tests can also pass values outside the three measures. The other
// settings keep their defaults.
carrier settings_for(int32_t measure) {
  carrier c;
  c.measure = static_cast<edge_measure>(measure);
  return c;
}

// Floats equal bit for bit in value, NaN equal to NaN.
void expect_same_float(float actual, float expected, const std::string& what) {
  // NaN compares unequal to itself, so an ordinary equality check would fail even when NaN is the
  // right answer.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
  } else {
    EXPECT_EQ(actual, expected) << what;
  }
}

// The fitness formula with both products rounded to single precision before the sum.
float blended(float edge_score, float alpha, float node_score) {
  // The volatile stores force each product to be rounded to float. Without them the compiler could
  // fuse a product with the sum, or keep extra precision, and the last bit could differ from the
  // expected score.
  const volatile float edge_part = edge_score * alpha;
  const volatile float node_part = (1.0f - alpha) * node_score;
  return edge_part + node_part;
}

// ---------------------------------------------------------------------------------------------
// Hand-worked edge cases: counts and the three measures, on networks made simple as the readers
// make them (a pair listed twice is one interaction, self-loops are dropped).

struct count_case {
  const char* name;
  int32_t g_vertices;
  edge_list g_edges;
  int32_t h_vertices;
  edge_list h_edges;
  // One distinct H vertex for each G vertex, in G's vertex order.
  std::vector<int32_t> images;
  // The three counts are tied together: union = G's edges + induced - conserved, with G's edges
  // taken after repeats and self-loops are dropped.
  int32_t conserved, induced, union_count;
  // EC divides the conserved count by G's edges, ICS by the induced count and S3 by the union. A
  // zero divisor gives NaN here, since the conserved count is then zero as well.
  float ec, ics, s3;
};

// The last case shows the arithmetic. G's edges land on 5-4, 4-1 and 1-3, of which H has just 5-4,
// so 1 is conserved. H has 5-4 and 3-5 between images, so 2 are induced. The union is 3 + 2 - 1 =
// 4, and the measures are 1/3, 1/2 and 1/4.
const std::vector<count_case>& count_cases() {
  // clang-format off
  static const std::vector<count_case> cases = {
      // name; |V(G)|, G edges; |V(H)|, H edges; images; conserved, induced, union; EC, ICS, S3
      {"a network aligned onto itself by the identity",
       6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 3}},
       6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 3}},
       identity_images(6), 7, 7, 7, 1.0f, 1.0f, 1.0f},
      {"G with edges onto an edgeless H",
       4, {{0, 1}, {1, 2}, {2, 3}}, 6, {}, {0, 1, 2, 3}, 0, 0, 3, 0.0f, nan_f, 0.0f},
      {"G without edges whose images span H edges",
       3, {}, 5, {{0, 1}, {1, 2}, {3, 4}}, {0, 1, 2}, 0, 2, 2, nan_f, 0.0f, 0.0f},
      {"G without edges whose images span no H edge",
       3, {}, 5, {{0, 1}, {1, 2}, {3, 4}}, {0, 2, 4}, 0, 0, 0, nan_f, nan_f, nan_f},
      {"an H edge listed twice between two images counts once and conserves nothing by itself",
       3, {{0, 1}}, 4, {{1, 2}, {2, 1}}, {0, 1, 2}, 0, 1, 2, 0.0f, 0.0f, 0.0f},
      {"a self-loop at an image counts nowhere",
       3, {{0, 1}}, 4, {{2, 2}, {1, 0}}, {0, 1, 2}, 1, 1, 1, 1.0f, 1.0f, 1.0f},
      {"an H edge with one end outside the image counts nowhere",
       2, {{0, 1}}, 5, {{0, 1}, {1, 3}, {3, 1}, {3, 4}}, {0, 1}, 1, 1, 1, 1.0f, 1.0f, 1.0f},
      {"a G edge listed twice onto no H edge counts once and is not conserved",
       2, {{0, 1}, {1, 0}}, 3, {}, {2, 0}, 0, 0, 1, 0.0f, nan_f, 0.0f},
      {"a G edge listed twice onto an H edge listed in both orientations is conserved once",
       2, {{0, 1}, {0, 1}}, 3, {{2, 0}, {0, 2}}, {0, 2}, 1, 1, 1, 1.0f, 1.0f, 1.0f},
      {"self-loops in both networks, mapped onto each other, count nowhere",
       2, {{0, 0}, {0, 1}, {1, 1}}, 2, {{0, 0}, {1, 0}}, {0, 1}, 1, 1, 1, 1.0f, 1.0f, 1.0f},
      {"a mapping that conserves some edges and not others",
       4, {{0, 1}, {1, 2}, {2, 3}}, 6, {{5, 4}, {4, 2}, {2, 0}, {0, 1}, {3, 5}}, {5, 4, 1, 3},
       1, 2, 4, 1.0f / 3.0f, 0.5f, 0.25f},
  };
  // clang-format on
  return cases;
}

class ScoringCounts : public testing::TestWithParam<count_case> {};

TEST_P(ScoringCounts, GiveTheCountsAndMeasuresWorkedOutByHand) {
  const count_case& k = GetParam();
  // The simple form drops self-loops and repeated pairs before scoring, so the counts expected
  // here are of distinct interactions.
  auto G = zt::make_simple_graph(k.g_vertices, k.g_edges);
  auto H = zt::make_simple_graph(k.h_vertices, k.h_edges);
  auto space = compute_aux_space_malloc(*G, *H);
  // Measures 7 and -1 name none of the three and are expected to score as S3, the fallback.
  const int32_t measures[] = {0, 1, 2, 7, -1};
  const float expected[] = {k.ec, k.ics, k.s3, k.s3, k.s3};
  for (int m = 0; m < 5; ++m) {
    // A new record for each measure keeps one scoring's results from passing as the next one's.
    // The scratch space is shared on purpose.
    auto a = aligned(*G, *H, k.images);
    alignment_compute(*a, settings_for(measures[m]), *space);
    const std::string what = std::string(k.name) + ", measure " + std::to_string(measures[m]);
    EXPECT_EQ(a->conserved_edges, k.conserved) << what;
    EXPECT_EQ(a->induced_edges, k.induced) << what;
    EXPECT_EQ(a->union_edges, k.union_count) << what;
    expect_same_float(a->edge_score, expected[m], what);
    expect_same_float(a->score, expected[m], what);
    // These settings carry no node matrix, so the node score is zero and the fitness is the bare
    // edge score.
    EXPECT_EQ(a->node_score, 0.0f) << what;
    EXPECT_EQ(a->computed, 1) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, ScoringCounts, testing::ValuesIn(count_cases()),
                         [](const testing::TestParamInfo<count_case>& info) {
                           // GoogleTest allows only letters, digits and underscores in such names,
                           // so other characters become underscores: "a self-loop at" turns into
                           // "a_self_loop_at". Two cases whose names differ only in punctuation
                           // would collide.
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(CompositeGraph, HoldsOneEntryPerPairWithRowAtMostColumnAndMarksTheImages) {
  // H: 0-1 twice, 1-3, 2-2; G: 0-1 and 2-1, mapped by 0->1, 1->3, 2->0.
  auto G = zt::make_graph(3, {{0, 1}, {2, 1}});
  // Built without simplification, so the repeated pair and the self-loop reach the composite graph
  // and show up in its values.
  auto H = zt::make_graph(5, {{1, 0}, {0, 1}, {3, 1}, {2, 2}});
  auto a = aligned(*G, *H, {1, 3, 0});
  auto space = compute_aux_space_malloc(*G, *H);
  alignment_composite_graph(*a, *space);

  std::map<std::pair<int, int>, int> entries;
  // Storage is column by column, so the outer index c is the column and the iterator supplies the
  // rows.
  for (int c = 0; c < space->adjacency.outerSize(); ++c) {
    int previous_row = -1;
    for (composite_matrix::InnerIterator it(space->adjacency, c); it; ++it) {
      // An edge is stored with its smaller end as the row, so 3-1 in H and a mapped 1-3 meet in
      // the single entry (1, 3) and add up.
      EXPECT_LE(it.row(), c);
      EXPECT_GT(it.row(), previous_row) << "rows increase within a column";
      previous_row = static_cast<int>(it.row());
      entries[{static_cast<int>(it.row()), c}] = it.value();
    }
  }
  // 0-1: H twice; 1-3: H once and G's 0-1; 0-3: G's 2-1 only; 2-2: H's self-loop.
  const std::map<std::pair<int, int>, int> expected = {{{0, 1}, 2}, {{0, 3}, 1}, {{1, 3}, 2}, {{2, 2}, 1}};
  EXPECT_EQ(entries, expected);
  // Images carry the mark 2 and other vertices 1. G goes onto 1, 3 and 0, which leaves vertices 2
  // and 4 at 1.
  EXPECT_EQ(space->image_marks, (std::vector<int32_t>{2, 2, 1, 2, 1}));
  EXPECT_EQ(space->adjacency.rows(), 5);
  EXPECT_EQ(space->adjacency.cols(), 5);
}

TEST(ComputeAuxSpace, IsSizedByTheTwoNetworks) {
  auto G = zt::make_graph(3, {{0, 1}, {1, 2}});
  auto H = zt::make_graph(7, {{0, 1}, {1, 2}, {2, 3}, {5, 6}, {6, 6}});
  auto space = compute_aux_space_malloc(*G, *H);
  // One triplet per stored edge of either network: 2 from G and 5 from H, the self-loop included.
  // That this equals H's vertex count is a coincidence of the example.
  EXPECT_EQ(space->triplets.size(), 7u);
  EXPECT_EQ(space->image_marks.size(), 7u);
  EXPECT_EQ(space->adjacency.rows(), 7);
  EXPECT_EQ(space->adjacency.cols(), 7);
  EXPECT_EQ(space->adjacency.nonZeros(), 0);
  // The triplets exist as zero-filled elements from the start, not just as reserved capacity.
  for (const composite_triplet& t : space->triplets) {
    EXPECT_EQ(t.row(), 0);
    EXPECT_EQ(t.col(), 0);
    EXPECT_EQ(t.value(), 0);
  }
  compute_aux_space_delete(std::move(space));

  // Two empty networks must still give a usable space with nothing in it.
  auto empty = zt::make_graph(0, {});
  auto none = compute_aux_space_malloc(*empty, *empty);
  EXPECT_TRUE(none->triplets.empty());
  EXPECT_TRUE(none->image_marks.empty());
}

TEST(ComputeAuxSpace, ReportsEveryAllocationFailureAsAllocationError) {
  auto G = zt::make_graph(3, {{0, 1}, {1, 2}});
  auto H = zt::make_graph(5, {{0, 1}, {1, 2}, {2, 3}});
  // The returned space is dropped at the end of the statement, so a run that succeeds frees what
  // it took.
  const auto runs = zt::alloc::fail_each_allocation([&] { compute_aux_space_malloc(*G, *H); });
  // Without this check the loop would pass silently if no allocation had been made to fail.
  ASSERT_FALSE(runs.empty());
  for (const auto& run : runs) {
    EXPECT_EQ(run.result.status, 1) << "allocation " << run.failed_allocation;
    EXPECT_EQ(run.result.err, "Allocation error.\n") << "allocation " << run.failed_allocation;
    EXPECT_EQ(run.result.out, "");
  }
}

TEST(AlignmentCompute, AllocatesNothingAndAReusedScratchScoresAsAFreshOne) {
  std::mt19937 rng(99);
  edge_list g_edges, h_edges;
  // The two draws are function arguments, whose evaluation order C++ leaves open, so the edges may
  // differ between compilers. The test compares scorings with each other and does not depend on
  // particular edges.
  for (int k = 0; k < 120; ++k) g_edges.emplace_back(rng() % 40, rng() % 40);
  for (int k = 0; k < 300; ++k) h_edges.emplace_back(rng() % 60, rng() % 60);
  auto G = zt::make_graph(40, g_edges);
  auto H = zt::make_graph(60, h_edges);
  carrier c = settings_for(2);
  // The node matrix is switched on so that the allocation check covers the node score as well as
  // the edge counts.
  c.has_node_matrix = 1;
  c.alpha = 0.5f;
  // One cell for each pair of a G vertex and an H vertex, 40 * 60 in all.
  c.node_matrix.resize(40 * 60, 0.25f);

  std::vector<std::unique_ptr<alignment>> alignments;
  for (int k = 0; k < 20; ++k) {
    // Every record is made before the counter is read; its allocations would otherwise be charged
    // to the scoring.
    alignments.push_back(alignment_calloc(*G, *H));
    std::shuffle(alignments.back()->perm->values.begin(), alignments.back()->perm->values.end(), rng);
  }
  // Also made ahead of the count, and then used for all 20 alignments in a row, so anything left
  // over from one would disturb the next.
  auto reused = compute_aux_space_malloc(*G, *H);
  const long before = zt::alloc::allocations;
  for (auto& a : alignments) alignment_compute(*a, c, *reused);
  EXPECT_EQ(zt::alloc::allocations - before, 0) << "scorings allocated";

  for (auto& a : alignments) {
    auto fresh_alignment = alignment_calloc(*G, *H);
    // Only the mapping is carried over; the counts and scores have to come from the new scoring.
    fresh_alignment->perm->values = a->perm->values;
    auto fresh = compute_aux_space_malloc(*G, *H);
    alignment_compute(*fresh_alignment, c, *fresh);
    EXPECT_EQ(a->conserved_edges, fresh_alignment->conserved_edges);
    EXPECT_EQ(a->union_edges, fresh_alignment->union_edges);
    EXPECT_EQ(a->induced_edges, fresh_alignment->induced_edges);
    EXPECT_EQ(a->score, fresh_alignment->score);
  }
}

// ---------------------------------------------------------------------------------------------
// Node score and fitness.

TEST(NodeScore, SumsTheMappedCellsInIncreasingVertexOrderInSinglePrecision) {
  // 2^24 + 1 + 1 is 2^24 in single precision when summed from the first vertex on, 2^24 + 2 from
  // the last: the order is observable.
  auto G = zt::make_graph(3, {{0, 1}});
  auto H = zt::make_graph(3, {{2, 0}});
  carrier c = settings_for(0);
  c.has_node_matrix = 1;
  // With alpha 0 the edge score has no weight, so the final score must be the node score itself.
  c.alpha = 0.0f;
  // One row per G vertex and one column per H vertex. Images 2, 0 and 1 pick 2^24 from the first
  // row and 1 from each of the others.
  c.node_matrix = {0.0f, 0.0f, 16777216.0f,  //
                   1.0f, 0.0f, 0.0f,         //
                   0.0f, 1.0f, 0.0f};
  auto a = aligned(*G, *H, {2, 0, 1});
  // Adding 1 to 2^24 is a tie between two floats and rounds to the even one, 2^24, both times. The
  // sum therefore stays 2^24 before it is divided by the three vertices.
  const float expected = 16777216.0f / 3.0f;
  EXPECT_EQ(alignment_nodescore_compute(*a, c), expected);
  EXPECT_EQ(a->computed, 0) << "the node score alone writes nothing";
  // Still the mark alignment_calloc sets for an unscored record.
  EXPECT_EQ(a->score, -1.0f);
  auto space = compute_aux_space_malloc(*G, *H);
  alignment_compute(*a, c, *space);
  EXPECT_EQ(a->node_score, expected);
  EXPECT_EQ(a->score, expected);
}

struct fitness_case {
  const char* name;
  int32_t has_matrix;
  float alpha;
};

TEST(Fitness, BlendsTheEdgeScoreAndTheNodeScoreByAlpha) {
  // G path 0-1-2 onto H vertices 1, 2, 3: both G edges land on H edges, and H's 1-3 joins two
  // images as well, so S3 = 2 / 3. Mapped cells 0.1, 0.7 and 0.35.
  auto G = zt::path_graph(3);
  auto H = zt::make_graph(4, {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {1, 3}});
  // Unmapped cells hold 0.9, unlike the mapped ones, so reading a wrong cell changes the sum.
  std::vector<float> matrix(12, 0.9f);
  // Cell (i, j) lies at i * 4 + j, where 4 is H's vertex count; the cell for vertex 2 onto vertex
  // 3 is number 11.
  matrix[0 * 4 + 1] = 0.1f;
  matrix[1 * 4 + 2] = 0.7f;
  matrix[2 * 4 + 3] = 0.35f;
  // Repeats the additions from zero in vertex order, because the rounding, and so exact equality,
  // depends on that order.
  const float node = (((0.0f + 0.1f) + 0.7f) + 0.35f) / 3.0f;
  const float s3 = 2.0f / 3.0f;

  const fitness_case cases[] = {
      {"no matrix, alpha 0.25", 0, 0.25f}, {"no matrix, alpha 0", 0, 0.0f}, {"matrix, alpha 1", 1, 1.0f},
      {"matrix, alpha 0", 1, 0.0f},        {"matrix, alpha 0.3", 1, 0.3f},  {"matrix, alpha 0.9", 1, 0.9f},
  };
  auto space = compute_aux_space_malloc(*G, *H);
  for (const fitness_case& k : cases) {
    carrier c = settings_for(2);
    c.alpha = k.alpha;
    c.has_node_matrix = k.has_matrix;
    // Without the flag the matrix stays empty, so the scoring must not read it.
    if (k.has_matrix != 0) c.node_matrix = matrix;
    auto a = aligned(*G, *H, {1, 2, 3});
    alignment_compute(*a, c, *space);
    EXPECT_EQ(a->conserved_edges, 2) << k.name;
    EXPECT_EQ(a->union_edges, 3) << k.name;
    EXPECT_EQ(a->edge_score, s3) << k.name;
    // Alpha has no effect without a matrix: 0.25 and 0 both leave the full edge score as the
    // fitness.
    if (k.has_matrix == 0) {
      EXPECT_EQ(a->node_score, 0.0f) << k.name;
      EXPECT_EQ(a->score, s3) << k.name;
    } else {
      EXPECT_EQ(a->node_score, node) << k.name;
      EXPECT_EQ(a->score, blended(s3, k.alpha, node)) << k.name;
      // At the two ends of alpha one product is zero and the other is exact, so the blend must
      // return one of the scores unchanged.
      if (k.alpha == 1.0f) {
        EXPECT_EQ(a->score, s3) << k.name;
      }
      if (k.alpha == 0.0f) {
        EXPECT_EQ(a->score, node) << k.name;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Node correctness.

TEST(NodeCorrectness, IsTheFractionOfVerticesMappedOntoTheirNamesake) {
  // The graphs have no edges because only the vertex names matter here.
  auto G = zt::make_graph(std::vector<std::string>{"a", "b", "c", "d"}, {});
  // The namesakes stand in reverse order, so images {3, 2, 1, 0} match all four names. The extra
  // "ab" matches none: in {3, 4, 0, 1} only "a" meets its namesake, giving 1/4.
  auto H = zt::make_graph(std::vector<std::string>{"d", "c", "b", "a", "ab"}, {});
  struct {
    std::vector<int32_t> images;
    float expected;
  } cases[] = {
      {{3, 2, 1, 0}, 1.0f},
      {{4, 3, 0, 1}, 0.0f},
      {{3, 4, 0, 1}, 0.25f},
      {{3, 2, 4, 1}, 0.5f},
  };
  for (const auto& k : cases) {
    auto a = aligned(*G, *H, k.images);
    EXPECT_EQ(alignment_node_correctness(*a), k.expected);
  }
  // Names compare byte for byte: no case folding, no prefix match.
  auto upper = zt::make_graph(std::vector<std::string>{"A", "a"}, {});
  auto lower = zt::make_graph(std::vector<std::string>{"a", "aa"}, {});
  // "A" goes onto "a" and "a" onto "aa", one near miss in case and one in length.
  EXPECT_EQ(alignment_node_correctness(*aligned(*upper, *lower, {0, 1})), 0.0f);
  auto empty = zt::make_graph(0, {});
  // An empty G divides zero matches by zero vertices.
  EXPECT_TRUE(std::isnan(alignment_node_correctness(*aligned(*empty, *H, {}))));
}

// ---------------------------------------------------------------------------------------------
// The matrix build against Eigen's setFromTriplets.

void expect_same_storage(const composite_matrix& built, const composite_matrix& reference) {
  // The size checks are fatal because the comparisons below read as many elements from both
  // matrices. A failure leaves this helper but not the calling test.
  ASSERT_EQ(built.rows(), reference.rows());
  ASSERT_EQ(built.cols(), reference.cols());
  // The entries lie without gaps only in compressed form, which is what lets the arrays be
  // compared as plain ranges.
  ASSERT_TRUE(built.isCompressed());
  ASSERT_EQ(built.nonZeros(), reference.nonZeros());
  const auto n = static_cast<std::size_t>(reference.nonZeros());
  // The outer index array has one element more than there are columns, the last being the end of
  // the final column.
  const auto outer = static_cast<std::size_t>(reference.outerSize()) + 1;
  EXPECT_TRUE(std::equal(built.outerIndexPtr(), built.outerIndexPtr() + outer, reference.outerIndexPtr()));
  EXPECT_TRUE(std::equal(built.innerIndexPtr(), built.innerIndexPtr() + n, reference.innerIndexPtr()));
  EXPECT_TRUE(std::equal(built.valuePtr(), built.valuePtr() + n, reference.valuePtr()));
}

TEST(CompositeMatrixBuild, StoresWhatSetFromTripletsStoresInTheSameOrder) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 300; ++round) {
    const int rows = 1 + static_cast<int>(rng() % 40);
    // Every third round draws its own column count, so that mixing up rows and columns does not
    // stay hidden behind square matrices.
    const int columns = round % 3 == 0 ? 1 + static_cast<int>(rng() % 40) : rows;
    const std::size_t count = rng() % 400;
    composite_matrix built(rows, columns);
    triplet_build_scratch scratch;
    // Reserving for the triple count beforehand is what lets both builds below be held to zero
    // allocations.
    triplet_build_scratch_reserve(scratch, built, rows, columns, count);
    // Two builds into the same matrix and scratch: the second must not keep anything of the first.
    for (int build = 0; build < 2; ++build) {
      std::vector<composite_triplet> triplets;
      for (std::size_t k = 0; k < count; ++k) {
        // Few distinct rows and columns in some rounds, so that many triples coincide.
        const int spread = round % 2 == 0 ? 3 : 1000;
        // In even rounds at most 3 rows and 3 columns are used, so up to 399 triples fall on no
        // more than 9 cells and must be summed.
        const int r = static_cast<int>(rng() % static_cast<unsigned>(std::min(rows, spread)));
        const int c = static_cast<int>(rng() % static_cast<unsigned>(std::min(columns, spread)));
        // Values run from -3 to 3, so coinciding triples can cancel to zero. The stored entries
        // must match Eigen's in that case too.
        triplets.emplace_back(r, c, static_cast<int>(rng() % 7) - 3);
      }
      composite_matrix reference(rows, columns);
      reference.setFromTriplets(triplets.begin(), triplets.end());
      // Read after the reference is built, since Eigen's own allocations are not what is being
      // measured.
      const long before = zt::alloc::allocations;
      composite_matrix_build(built, triplets, scratch);
      EXPECT_EQ(zt::alloc::allocations - before, 0) << "round " << round;
      expect_same_storage(built, reference);
    }
  }
}

TEST(CompositeMatrixBuild, OfNoTriplesLeavesAnEmptyMatrix) {
  composite_matrix built(4, 4);
  triplet_build_scratch scratch;
  // Puts two entries in first, so the empty build that follows has something to clear. The scratch
  // was not reserved here, so the build has to cope with that as well.
  composite_matrix_build(built, {{0, 1, 1}, {3, 3, 1}}, scratch);
  EXPECT_EQ(built.nonZeros(), 2);
  composite_matrix_build(built, {}, scratch);
  composite_matrix reference(4, 4);
  std::vector<composite_triplet> none;
  reference.setFromTriplets(none.begin(), none.end());
  expect_same_storage(built, reference);
}

// ---------------------------------------------------------------------------------------------
// Cross-check on generated networks against counts taken straight from the edge lists.

edge_list random_edges(std::mt19937& rng, int32_t vertices, int32_t edges, bool repeats) {
  edge_list out;
  // Holds pairs with the smaller end first, so u-v and v-u count as the same pair. It is consulted
  // only when repeats are not wanted.
  std::set<std::pair<int32_t, int32_t>> seen;
  std::uniform_int_distribution<int32_t> pick(0, vertices - 1);
  // Without repeats the requested number must not exceed n(n-1)/2, or the loop never ends. The
  // densest case asks for 700 of the 780 pairs on 40 vertices.
  while (static_cast<int32_t>(out.size()) < edges) {
    const int32_t u = pick(rng);
    // With repeats, about one draw in twelve forces a self-loop, on top of those that arise by
    // chance.
    const int32_t v = repeats && rng() % 12 == 0 ? u : pick(rng);
    if (!repeats) {
      if (u == v || !seen.insert({std::min(u, v), std::max(u, v)}).second) continue;
    }
    out.emplace_back(u, v);
    // Adds the pair again in the opposite orientation, which can make the list one longer than
    // requested.
    if (repeats && rng() % 10 == 0) out.emplace_back(v, u);
  }
  return out;
}

struct brute_counts {
  int32_t conserved = 0;
  int32_t union_count = 0;
};

// The composite graph's definition on a network's stored edges: every H edge and every mapped G
// edge adds 1 to its unordered pair; pairs between two images count in the union, those reached
// at least twice as conserved.
brute_counts count_by_pairs(const graph& G, const graph& H, const std::vector<int32_t>& perm) {
  std::map<std::pair<int32_t, int32_t>, int32_t> value;
  // Puts the smaller end first, so both orientations of an edge add to the same entry.
  auto key = [](int32_t x, int32_t y) { return std::make_pair(std::min(x, y), std::max(x, y)); };
  for (const edge& e : H.edges) ++value[key(e.u, e.v)];
  for (const edge& e : G.edges) ++value[key(perm[e.u], perm[e.v])];
  // The mapping covers all of H, but only its first |V(G)| entries are images; the rest are the
  // unmatched tail.
  std::vector<bool> image(perm.size(), false);
  for (int32_t i = 0; i < G.vertex_count; ++i) image[perm[i]] = true;
  brute_counts out;
  for (auto [pair, w] : value) {
    if (!image[pair.first] || !image[pair.second]) continue;
    ++out.union_count;
    // The networks are simple, so a pair gets at most 1 from H and 1 from G, the mapping being one
    // to one. A value of 2 therefore means that both have the edge.
    out.conserved += w >= 2;
  }
  return out;
}

// Accepts NaN because a measure with nothing to divide by is a legitimate result.
bool is_share_or_nan(float x) { return std::isnan(x) || (x >= 0.0f && x <= 1.0f); }

struct cross_case {
  int32_t g_vertices, g_edges, h_vertices, h_edges;
  bool repeats;  // edge lists with self-loops and pairs listed twice, made simple as the readers do
};

class ScoringCrossCheck : public testing::TestWithParam<cross_case> {};

TEST_P(ScoringCrossCheck, CountsAndScoresMatchABruteForceCountForRandomAlignments) {
  const cross_case k = GetParam();
  // The offset gives the plain and the repeated variant of the same sizes different seeds, 227 and
  // 1227 for 150 vertices.
  std::mt19937 rng(77 + k.g_vertices + (k.repeats ? 1000 : 0));
  const edge_list g_edges = random_edges(rng, k.g_vertices, k.g_edges, k.repeats);
  const edge_list h_edges = random_edges(rng, k.h_vertices, k.h_edges, k.repeats);
  auto G = zt::make_simple_graph(k.g_vertices, g_edges);
  auto H = zt::make_simple_graph(k.h_vertices, h_edges);
  // Ties the simple networks to the raw lists: each must keep exactly one edge per distinct
  // interaction, or the two ways of counting below would not be comparable.
  ASSERT_EQ(G->edge_count, static_cast<int32_t>(zt::interaction_set(g_edges).size()));
  ASSERT_EQ(H->edge_count, static_cast<int32_t>(zt::interaction_set(h_edges).size()));
  if (k.repeats) {
    // Makes sure that the generator really produced repeats or self-loops for the simplification
    // to remove.
    ASSERT_LT(G->edge_count, static_cast<int32_t>(g_edges.size()));
    ASSERT_LT(H->edge_count, static_cast<int32_t>(h_edges.size()));
  }

  // Laid out with one row of |V(H)| cells per G vertex, as the index in the sum below expects.
  std::vector<float> matrix(static_cast<std::size_t>(k.g_vertices) * static_cast<std::size_t>(k.h_vertices));
  std::uniform_real_distribution<float> cell(0.0f, 1.0f);
  for (float& x : matrix) x = cell(rng);

  auto space = compute_aux_space_malloc(*G, *H);
  for (int round = 0; round < 40; ++round) {
    auto a = alignment_calloc(*G, *H);
    std::shuffle(a->perm->values.begin(), a->perm->values.end(), rng);
    const std::vector<int32_t>& perm = a->perm->values;
    // The counts on the interaction sets of the files, and the composite graph's definition on the
    // simple networks, agree: conserved = G interactions landing on H interactions, induced = H
    // interactions between two images.
    const zt::set_counts expected = zt::count_on_interaction_sets(g_edges, h_edges, perm, k.g_vertices);
    const brute_counts composite = count_by_pairs(*G, *H, perm);
    ASSERT_EQ(composite.conserved, expected.conserved);
    ASSERT_EQ(composite.union_count, expected.union_edges);
    // Follows from union = |E(G)| + induced - conserved. With 3 G edges, 1 conserved and a union
    // of 4, induced is 1 + 4 - 3 = 2.
    const int32_t induced = expected.conserved + expected.union_edges - G->edge_count;
    ASSERT_EQ(induced, expected.induced);

    // Summed in single precision in increasing vertex order, because the result is compared
    // exactly with the computed node score.
    float node_sum = 0.0f;
    for (int32_t i = 0; i < k.g_vertices; ++i)
      node_sum += matrix[static_cast<std::size_t>(i) * static_cast<std::size_t>(k.h_vertices) + perm[i]];
    const float node = node_sum / static_cast<float>(k.g_vertices);
    const float conserved = static_cast<float>(expected.conserved);
    // The order matches the measure numbers 0, 1 and 2, which index this array in the loop below.
    const float measures[] = {conserved / static_cast<float>(G->edge_count),
                              conserved / static_cast<float>(induced),
                              conserved / static_cast<float>(expected.union_edges)};
    for (float m : measures) ASSERT_TRUE(is_share_or_nan(m)) << m;

    for (int32_t measure = 0; measure < 3; ++measure) {
      carrier c = settings_for(measure);
      // Alpha is set for all three measures, but without a matrix it must leave the first two
      // scores untouched.
      c.alpha = 0.6f;
      if (measure == 2) {
        c.has_node_matrix = 1;
        c.node_matrix = matrix;
      }
      // The previous scoring left the flag at 1. Clearing it presents the record as unscored
      // again, although its old counts are still in place.
      a->computed = 0;
      alignment_compute(*a, c, *space);
      // Fatal checks, so a wrong count stops at the first bad round instead of repeating through
      // the remaining ones.
      ASSERT_EQ(a->conserved_edges, expected.conserved) << "round " << round;
      ASSERT_EQ(a->union_edges, expected.union_edges) << "round " << round;
      ASSERT_EQ(a->induced_edges, induced) << "round " << round;
      // Compared with NaN in mind, since the induced count can be zero for a random mapping.
      expect_same_float(a->edge_score, measures[measure], "edge score");
      if (measure == 2) {
        EXPECT_EQ(a->node_score, node);
        EXPECT_EQ(alignment_nodescore_compute(*a, c), node);
        expect_same_float(a->score, blended(measures[2], 0.6f, node), "score");
      } else {
        expect_same_float(a->score, measures[measure], "score");
      }
    }
  }
}

// The sizes vary what limits the overlap: H twice as large as G, both equally large, a G with more
// listed edges than H, and two small, nearly complete networks where most pairs are joined.
INSTANTIATE_TEST_SUITE_P(GeneratedNetworks, ScoringCrossCheck,
                         testing::Values(cross_case{150, 600, 300, 1500, false},
                                         cross_case{150, 600, 300, 1500, true},
                                         cross_case{300, 1200, 300, 1200, true},
                                         cross_case{200, 2000, 400, 800, true},
                                         cross_case{40, 700, 45, 900, false}));

}  // namespace
