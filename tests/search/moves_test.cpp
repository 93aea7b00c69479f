// The slow twin of the moves (move_exchange / move_undo) and the pair index's counts, held against a
// brute-force composite count and, on networks made simple as the readers make them, against a
// count on the interaction sets.
#include "search/moves.hpp"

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

// The composite graph written out directly: every H edge and every mapped G edge adds 1 to its
// unordered pair; pairs between two images count in the union, those of value >= 2 as conserved.
std::pair<int32_t, int32_t> brute_counts(const edge_list& g_edges, const edge_list& h_edges,
                                         const std::vector<int32_t>& perm, int32_t g_vertices) {
  std::map<std::pair<int32_t, int32_t>, int32_t> value;
  auto key = [](int32_t a, int32_t b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
  for (auto [u, v] : h_edges) ++value[key(u, v)];
  for (auto [x, y] : g_edges) ++value[key(perm[x], perm[y])];
  std::vector<bool> image(perm.size(), false);
  for (int32_t i = 0; i < g_vertices; ++i) image[perm[i]] = true;
  int32_t conserved = 0;
  int32_t union_count = 0;
  for (auto [pair, w] : value) {
    if (!image[pair.first] || !image[pair.second]) continue;
    ++union_count;
    conserved += w >= 2;
  }
  return {conserved, union_count};
}

struct sizes {
  int32_t g_vertices, g_edges, h_vertices, h_edges;
  bool simple = false;  // the messy networks made simple (false: as drawn)
};

class PairIndexCounts : public testing::TestWithParam<sizes> {};

TEST_P(PairIndexCounts, EqualTheCompositeCountForRandomAlignmentsAndMoves) {
  const sizes s = GetParam();
  std::mt19937 rng(1234 + s.g_vertices);
  const edge_list g_edges = messy_edges(rng, s.g_vertices, s.g_edges);
  const edge_list h_edges = messy_edges(rng, s.h_vertices, s.h_edges);
  auto G = s.simple ? zt::make_simple_graph(s.g_vertices, g_edges) : zt::make_graph(s.g_vertices, g_edges);
  auto H = s.simple ? zt::make_simple_graph(s.h_vertices, h_edges) : zt::make_graph(s.h_vertices, h_edges);
  auto index = pair_index_build(*G, *H);
  carrier settings;
  settings.measure = edge_measure::s3;
  // The count the index must give: the composite count of the records, which for simple networks
  // is the count on the interaction sets.
  auto reference = [&](const std::vector<int32_t>& perm) {
    if (!s.simple) return brute_counts(g_edges, h_edges, perm, s.g_vertices);
    const zt::set_counts sets = zt::count_on_interaction_sets(g_edges, h_edges, perm, s.g_vertices);
    EXPECT_EQ(sets.conserved + sets.union_edges - sets.source, sets.induced);
    return std::make_pair(sets.conserved, sets.union_edges);
  };

  pair_count_scratch marks;
  for (int round = 0; round < 20; ++round) {
    auto perm = permutation_calloc(s.h_vertices);
    std::shuffle(perm->values.begin(), perm->values.end(), rng);
    int32_t conserved = -1;
    int32_t union_count = -1;
    pair_index_count(*index, *perm, marks, &conserved, &union_count);
    const auto expected = reference(perm->values);
    ASSERT_EQ(conserved, expected.first);
    ASSERT_EQ(union_count, expected.second);

    // Random moves of both kinds keep the running counts equal to a recount.
    move_state state;
    move_state_init(state, *index, settings, *perm);
    std::uniform_int_distribution<int32_t> in_image(0, s.g_vertices - 1);
    std::uniform_int_distribution<int32_t> anywhere(0, s.h_vertices - 1);
    for (int step = 0; step < 200; ++step) {
      const int32_t i = in_image(rng);
      const int32_t j = anywhere(rng);
      if (i == j) continue;
      const move_delta d = move_exchange(state, i, j);
      if (rng() % 3 == 0) move_undo(state, i, j, d);
      const auto recount = reference(perm->values);
      ASSERT_EQ(state.conserved, recount.first) << "step " << step;
      ASSERT_EQ(state.union_edges, recount.second) << "step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PairIndexCounts,
                         testing::Values(sizes{1, 0, 1, 0}, sizes{2, 1, 2, 1}, sizes{5, 8, 5, 8},
                                         sizes{20, 40, 30, 60}, sizes{60, 150, 60, 150},
                                         sizes{80, 300, 200, 500}, sizes{2, 1, 2, 1, true},
                                         sizes{5, 8, 5, 8, true}, sizes{20, 40, 30, 60, true},
                                         sizes{60, 150, 60, 150, true}, sizes{80, 300, 200, 500, true}));

TEST(MoveDeltas, TrackTheNodeSumOfTheMappedCells) {
  auto G = zt::path_graph(2);
  auto H = zt::path_graph(3);
  auto index = pair_index_build(*G, *H);
  carrier settings;
  settings.measure = edge_measure::ec;
  settings.has_node_matrix = 1;
  settings.alpha = 0.0f;
  settings.node_matrix = {0.5f, 0.25f, 1.0f, 0.0f, 2.0f, 0.75f};
  auto perm = permutation_calloc(3);
  move_state state;
  move_state_init(state, *index, settings, *perm);
  EXPECT_DOUBLE_EQ(state.node_sum, 0.5 + 2.0);
  move_exchange(state, 1, 2);  // G vertex 1 moves onto H vertex 2, outside the image
  EXPECT_DOUBLE_EQ(state.node_sum, 0.5 + 0.75);
  move_exchange(state, 0, 1);  // the two images exchange
  EXPECT_DOUBLE_EQ(state.node_sum, 1.0 + 0.0);
  EXPECT_FLOAT_EQ(move_fitness(state), 0.5f);
}

}  // namespace
