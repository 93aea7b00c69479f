// The fast exact scoring (pair index) held against the composite-graph reference on random inputs,
// and both against a count on the networks as sets of interactions once they are simple.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "alignment/compute.hpp"
#include "support/checks.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using zt::same_bits;

using zt::edge_list;
using zt::messy_edges;

// The suites below fill this by position, so the order of the fields matters: the fifth value is
// the width and the sixth asks for simple networks. The edge numbers are what is asked of the
// generator of messy lists.
struct network_sizes {
  int32_t g_vertices, g_edges, h_vertices, h_edges;
  bool narrow = true;   // the 16-bit forms of the pair index (false: the 32-bit forms)
  bool simple = false;  // the messy networks made simple as the readers make them (false: as drawn)
};

// A measure is a share: in [0, 1], or NaN where its denominator is 0.
bool is_share_or_nan(float x) { return std::isnan(x) || (x >= 0.0f && x <= 1.0f); }

class FastScoring : public testing::TestWithParam<network_sizes> {};

// Scores the same permutation by both methods and demands equal integers and equal float bits, so
// the fast method can stand in for the reference without changing a result.
TEST_P(FastScoring, GivesTheCountsAndTheBitsOfTheCompositeGraphScoring) {
  const network_sizes s = GetParam();
  // The seed depends on the sizes and not on the two flags. Cases with the same sizes therefore
  // draw the same messy lists, and a failure in one width alone points at that width.
  std::mt19937 rng(static_cast<uint32_t>(97 * s.g_vertices + s.h_edges));
  const edge_list g_edges = messy_edges(rng, s.g_vertices, s.g_edges);
  const edge_list h_edges = messy_edges(rng, s.h_vertices, s.h_edges);
  auto G = s.simple ? zt::make_simple_graph(s.g_vertices, g_edges) : zt::make_graph(s.g_vertices, g_edges);
  auto H = s.simple ? zt::make_simple_graph(s.h_vertices, h_edges) : zt::make_graph(s.h_vertices, h_edges);
  auto index = pair_index_build(*G, *H, s.narrow);
  // Makes sure that the width asked for is the one under test.
  ASSERT_EQ(index->narrow, s.narrow);
  auto fast_space = compute_aux_space_malloc(*G, *H, index);
  auto reference_space = compute_aux_space_malloc(*G, *H);

  // The first three settings take one edge measure each with the default node settings. The fourth
  // mixes S3 with a node matrix at alpha 0.3, so that the weighted sum is compared as well.
  std::vector<carrier> settings(4);
  for (int32_t m = 0; m < 3; ++m) settings[m].measure = static_cast<edge_measure>(m);
  settings[3].measure = edge_measure::s3;
  settings[3].has_node_matrix = 1;
  settings[3].alpha = 0.3f;
  // One entry for each pair of a G vertex and an H vertex, from 0 to 999/997. Values such as 1/997
  // have no exact float, so a sum taken in another order can show in the last bits.
  for (int64_t k = 0; k < int64_t{s.g_vertices} * s.h_vertices; ++k)
    settings[3].node_matrix.push_back(static_cast<float>(rng() % 1000) / 997.0f);

  alignment fast;
  fast.domain = G.get();
  fast.range = H.get();
  // The permutation has H's degree, not G's: its first g_vertices entries are the images and the
  // rest are the unmatched vertices of H.
  fast.perm = permutation_calloc(s.h_vertices);
  alignment reference;
  reference.domain = G.get();
  reference.range = H.get();
  reference.perm = permutation_calloc(s.h_vertices);
  for (int round = 0; round < 250; ++round) {
    std::shuffle(fast.perm->values.begin(), fast.perm->values.end(), rng);
    // Copies the values, so the two alignments share a mapping but no storage.
    reference.perm->values = fast.perm->values;
    zt::set_counts expected;
    // Counted for simple networks alone: a set holds a pair once, while the networks as drawn may
    // repeat it, and then the numbers need not agree.
    if (s.simple) expected = zt::count_on_interaction_sets(g_edges, h_edges, fast.perm->values, s.g_vertices);
    // Both scratch spaces serve all settings and all rounds, so marks left by an earlier scoring
    // would show up here as a wrong count.
    for (const carrier& c : settings) {
      alignment_compute(fast, c, *fast_space);
      alignment_compute_composite(reference, c, *reference_space);
      ASSERT_EQ(fast.conserved_edges, reference.conserved_edges);
      ASSERT_EQ(fast.union_edges, reference.union_edges);
      ASSERT_EQ(fast.induced_edges, reference.induced_edges);
      // Bits are compared because a measure with denominator 0 is NaN, which == would report as
      // different from itself. The case with an empty G reaches this.
      ASSERT_TRUE(same_bits(fast.edge_score, reference.edge_score));
      ASSERT_TRUE(same_bits(fast.node_score, reference.node_score));
      ASSERT_TRUE(same_bits(fast.score, reference.score));
      ASSERT_EQ(fast.computed, 1);
      if (!s.simple) continue;
      ASSERT_EQ(G->edge_count, expected.source);
      ASSERT_EQ(fast.conserved_edges, expected.conserved);
      ASSERT_EQ(fast.induced_edges, expected.induced);
      ASSERT_EQ(fast.union_edges, expected.union_edges);
      ASSERT_TRUE(is_share_or_nan(fast.edge_score)) << fast.edge_score;
      ASSERT_TRUE(is_share_or_nan(fast.score)) << fast.score;
    }
    if (s.simple) {
      // EC, ICS and S3 of every random alignment, whatever the measure optimised.
      const float ec = static_cast<float>(fast.conserved_edges) / static_cast<float>(G->edge_count);
      const float ics = static_cast<float>(fast.conserved_edges) / static_cast<float>(fast.induced_edges);
      const float s3 = static_cast<float>(fast.conserved_edges) / static_cast<float>(fast.union_edges);
      ASSERT_TRUE(is_share_or_nan(ec) && is_share_or_nan(ics) && is_share_or_nan(s3));
    }
  }
}

// The first sizes cover the edges of the range: a source without vertices, a source without edges
// and a target without edges. The last three repeat earlier sizes with the 32-bit index.
INSTANTIATE_TEST_SUITE_P(Networks, FastScoring,
                         testing::Values(network_sizes{0, 0, 3, 2}, network_sizes{3, 0, 3, 4},
                                         network_sizes{4, 6, 4, 0}, network_sizes{12, 30, 12, 30},
                                         network_sizes{40, 90, 60, 200}, network_sizes{150, 600, 150, 500},
                                         network_sizes{200, 900, 400, 1500},
                                         network_sizes{12, 30, 12, 30, false},
                                         network_sizes{150, 600, 150, 500, false},
                                         network_sizes{200, 900, 400, 1500, false}));

// The same messy lists made simple as the readers make them: the scorings also equal the count on
// the interaction sets, and every measure is a share.
INSTANTIATE_TEST_SUITE_P(
    SimpleNetworks, FastScoring,
    testing::Values(network_sizes{0, 0, 3, 2, true, true}, network_sizes{3, 0, 3, 4, true, true},
                    network_sizes{4, 6, 4, 0, true, true}, network_sizes{12, 30, 12, 30, true, true},
                    network_sizes{40, 90, 60, 200, true, true}, network_sizes{150, 600, 150, 500, true, true},
                    network_sizes{200, 900, 400, 1500, true, true},
                    network_sizes{12, 30, 12, 30, false, true},
                    network_sizes{200, 900, 400, 1500, false, true}));

// A scratch given an index puts off the storage of the composite graph until it is first needed.
// This holds the late build against one whose scratch was made without passing an index.
TEST(SharedIndexScratch, BuildsTheSameCompositeGraphOnFirstUseAsAnEagerScratch) {
  std::mt19937 rng(5);
  auto G = zt::make_graph(30, messy_edges(rng, 30, 80));
  auto H = zt::make_graph(50, messy_edges(rng, 50, 150));
  auto lazy = compute_aux_space_malloc(*G, *H, pair_index_build(*G, *H));
  auto eager = compute_aux_space_malloc(*G, *H);
  // Checked before the first build, since afterwards the scratch is no longer empty.
  EXPECT_TRUE(lazy->triplets.empty());
  alignment a;
  a.domain = G.get();
  a.range = H.get();
  a.perm = permutation_calloc(50);
  std::shuffle(a.perm->values.begin(), a.perm->values.end(), rng);
  alignment_composite_graph(a, *lazy);
  alignment_composite_graph(a, *eager);
  ASSERT_EQ(lazy->adjacency.nonZeros(), eager->adjacency.nonZeros());
  // Walks both sparse matrices in step, one outer index at a time; there is one for each of H's 50
  // vertices.
  for (int32_t c = 0; c < 50; ++c) {
    composite_matrix::InnerIterator x(lazy->adjacency, c);
    composite_matrix::InnerIterator y(eager->adjacency, c);
    for (; x && y; ++x, ++y) {
      ASSERT_EQ(x.row(), y.row());
      ASSERT_EQ(x.value(), y.value());
    }
    // Both iterators must be used up together. Equal totals of nonzeros do not show that each
    // slice has the same length.
    ASSERT_FALSE(x);
    ASSERT_FALSE(y);
  }
  EXPECT_EQ(lazy->image_marks, eager->image_marks);
}

}  // namespace

namespace {

// With a null index the composite graph is the sole way to score, so its storage is there from the
// start, and the result must equal that of the scratch made without the argument.
TEST(ScratchWithoutIndex, ScoresThroughTheCompositeGraphWithItsStorageReservedAtOnce) {
  std::mt19937 rng(8);
  auto G = zt::make_graph(20, messy_edges(rng, 20, 50));
  auto H = zt::make_graph(30, messy_edges(rng, 30, 90));
  auto bare = compute_aux_space_malloc(*G, *H, nullptr);
  // Room for one triplet per edge of either network.
  EXPECT_EQ(bare->triplets.size(), static_cast<std::size_t>(G->edge_count + H->edge_count));
  auto indexed = compute_aux_space_malloc(*G, *H);
  carrier c;
  c.measure = edge_measure::s3;
  alignment a;
  a.domain = G.get();
  a.range = H.get();
  a.perm = permutation_calloc(30);
  std::shuffle(a.perm->values.begin(), a.perm->values.end(), rng);
  alignment b;
  b.domain = G.get();
  b.range = H.get();
  // Copies the permutation itself: each alignment owns its own, and both must score the same
  // mapping.
  b.perm = std::make_unique<permutation>(*a.perm);
  alignment_compute(a, c, *bare);
  alignment_compute(b, c, *indexed);
  EXPECT_EQ(a.conserved_edges, b.conserved_edges);
  EXPECT_EQ(a.union_edges, b.union_edges);
  EXPECT_TRUE(same_bits(a.score, b.score));
}

}  // namespace

namespace {

// The two counting paths of a simple index against each other, in both widths, across the
// restart of the stamps that a long run reaches (the epoch set just short of its wrap), and the
// simple flag: set for networks as the readers make them, clear for repeated pairs.
TEST(SimpleCounting, GivesTheCountsOfTheGeneralPathAlsoWhereItsStampsRestart) {
  // Each width runs the whole sequence with its own seed, networks and scratches.
  for (bool narrow : {true, false}) {
    std::mt19937 rng(narrow ? 3 : 4);
    auto G = zt::make_simple_graph(60, messy_edges(rng, 60, 240));
    auto H = zt::make_simple_graph(90, messy_edges(rng, 90, 400));
    auto index = pair_index_build(*G, *H, narrow);
    // The simple count is valid for a simple index only, so this must hold before the rounds
    // begin.
    ASSERT_TRUE(index->simple);
    pair_count_scratch general;
    pair_count_scratch simple;
    // The scratch of the simple path is sized from the index before its first count.
    pair_count_scratch_reserve(simple, *index);
    // Copies out of the temporary owner, which is destroyed at the end of this statement.
    permutation perm = *permutation_calloc(90);
    for (int round = 0; round < 40; ++round) {
      // The jump comes after twenty counts, so the scratch already holds stamps from earlier
      // rounds. If the restart left them in place, an old stamp could later pass for a current one
      // and alter a count.
      if (round == 20) simple.source_epoch = UINT32_MAX - 100;  // the next calls restart the stamps
      std::shuffle(perm.values.begin(), perm.values.end(), rng);
      // Slot 0 takes the general path's results and slot 1 the simple path's.
      int32_t conserved[2] = {};
      int32_t union_count[2] = {};
      pair_index_count_general(*index, perm, general, &conserved[0], &union_count[0]);
      pair_index_count_simple(*index, perm, simple, &conserved[1], &union_count[1]);
      ASSERT_EQ(conserved[1], conserved[0]) << narrow << " round " << round;
      ASSERT_EQ(union_count[1], union_count[0]) << narrow << " round " << round;
    }
    // The same pair in both orientations is a repeat, so the flag is clear although H is simple.
    auto repeated = zt::make_graph(4, {{0, 1}, {1, 0}, {1, 2}});
    EXPECT_FALSE(pair_index_build(*repeated, *H, narrow)->simple);
    // A loop on one vertex clears the flag too, even without a repeated pair.
    auto looped = zt::make_graph(4, {{0, 1}, {2, 2}});
    EXPECT_FALSE(pair_index_build(*looped, *H, narrow)->simple);
  }
}

}  // namespace
