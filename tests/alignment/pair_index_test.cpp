// The pair index's lookups and its form for simple networks (its counts are held against the
// composite graph by fast_compute_test and, with the move deltas, by tests/search/moves_test).
#include "alignment/pair_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

#include "support/random_graphs.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using zt::edge_list;
using zt::messy_edges;

TEST(PairIndex, LooksUpMultiplicitiesInBothNetworks) {
  auto G = zt::make_graph(3, {{0, 1}, {1, 0}, {2, 2}});
  auto H = zt::make_graph(4, {{3, 1}, {1, 3}, {1, 3}, {0, 0}});
  auto index = pair_index_build(*G, *H);
  // Edges 0-1 and 1-0 are the same unordered pair, so either order of the lookup gives 2.
  EXPECT_EQ(pair_index_source_count(*index, 0, 1), 2);
  EXPECT_EQ(pair_index_source_count(*index, 1, 0), 2);
  // A self loop is held as a pair of a vertex with itself and counts once, not once per end.
  EXPECT_EQ(pair_index_source_count(*index, 2, 2), 1);
  EXPECT_EQ(pair_index_source_count(*index, 0, 2), 0);
  // 3-1 and twice 1-3 add up to 3. A pair without an edge, such as 2-3 below, reads as 0.
  EXPECT_EQ(pair_index_target_count(*index, 1, 3), 3);
  EXPECT_EQ(pair_index_target_count(*index, 3, 1), 3);
  EXPECT_EQ(pair_index_target_count(*index, 0, 0), 1);
  EXPECT_EQ(pair_index_target_count(*index, 2, 3), 0);
  // Repeats and loops are included: 2 for the pair 0-1 and 1 for the loop on 2.
  EXPECT_EQ(index->source_edge_count, 3);
}

TEST(PairIndex, OfSimpleNetworksHoldsEveryPairOnceWithMultiplicityOne) {
  std::mt19937 rng(31);
  auto G = zt::make_simple_graph(30, messy_edges(rng, 30, 80));
  auto H = zt::make_simple_graph(40, messy_edges(rng, 40, 120));
  // Both settings of the flag must give the same pairs. A packed or narrow vector that a build
  // leaves empty passes its loop below without a check, so the size checks are what shows that the
  // pairs are there.
  for (bool narrow : {true, false}) {
    auto index = pair_index_build(*G, *H, narrow);
    EXPECT_EQ(index->source_edge_count, G->edge_count);
    EXPECT_EQ(index->source_pairs.size(), static_cast<std::size_t>(G->edge_count));
    EXPECT_EQ(index->target_pairs.size(), static_cast<std::size_t>(H->edge_count));
    // The strict r < c rules out loops and fixes one order per pair, so no edge can be held a
    // second time the other way round.
    for (const auto& p : index->source_pairs) EXPECT_TRUE(p.count == 1 && p.r < p.c);
    for (const auto& p : index->target_pairs) EXPECT_TRUE(p.count == 1 && p.r < p.c);
    for (int32_t c : index->neighbour_counts) EXPECT_EQ(c, 1);
    for (int32_t c : index->source_neighbour_counts) EXPECT_EQ(c, 1);
    // The repeat bit of every packed entry is clear.
    for (uint32_t e : index->packed_adjacency) EXPECT_EQ(e & 1u, 0u);
    for (uint32_t e : index->packed_forward) EXPECT_EQ(e & 1u, 0u);
    for (uint16_t e : index->narrow_adjacency) EXPECT_EQ(e & 1u, 0u);
    for (uint16_t e : index->narrow_forward) EXPECT_EQ(e & 1u, 0u);
  }
}

}  // namespace
