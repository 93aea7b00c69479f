// Hill climbing and the polish: the fitness never drops, and the permutation stays a permutation.
#include "search/local_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "search/polish.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using zt::edge_list;
using zt::messy_edges;

bool is_permutation_of_range(const std::vector<int32_t>& values) {
  std::vector<int32_t> sorted(values);
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != static_cast<int32_t>(i)) return false;
  return true;
}

// An alignment of G into H mapping G vertex i onto H vertex i (built by hand, so this test
// depends on nothing but the moves).
std::unique_ptr<alignment> identity_alignment(const graph& G, const graph& H) {
  auto a = std::make_unique<alignment>();
  a->domain = &G;
  a->range = &H;
  a->perm = permutation_calloc(H.vertex_count);
  return a;
}

float fitness_of(const permutation& perm, const pair_index& index, const carrier& settings) {
  permutation copy(perm);
  move_state state;
  move_state_init(state, index, settings, copy);
  return move_fitness(state);
}

struct search_case {
  const char* name;
  int32_t measure;
  int32_t has_matrix;
  float alpha;
};

class SearchByMeasure : public testing::TestWithParam<search_case> {};

TEST_P(SearchByMeasure, HillClimbingNeverLowersTheFitnessAndKeepsAPermutation) {
  const search_case c = GetParam();
  std::mt19937 rng(7);
  auto G = zt::make_simple_graph(40, messy_edges(rng, 40, 120));
  auto H = zt::make_simple_graph(60, messy_edges(rng, 60, 200));
  auto index = pair_index_build(*G, *H);
  carrier settings;
  settings.measure = static_cast<edge_measure>(c.measure);
  settings.has_node_matrix = c.has_matrix;
  settings.alpha = c.alpha;
  if (c.has_matrix) {
    for (int32_t k = 0; k < 40 * 60; ++k)
      settings.node_matrix.push_back(static_cast<float>(rng() % 100) / 100.0f);
  }
  auto a = identity_alignment(*G, *H);
  std::shuffle(a->perm->values.begin(), a->perm->values.end(), rng);
  worker_random source(11);
  move_state scratch;
  float before = fitness_of(*a->perm, *index, settings);
  for (int round = 0; round < 20; ++round) {
    local_search(*a, *index, settings, 50, source, scratch);
    const float after = fitness_of(*a->perm, *index, settings);
    ASSERT_GE(after, before) << c.name;
    ASSERT_TRUE(is_permutation_of_range(a->perm->values));
    before = after;
  }
}

TEST_P(SearchByMeasure, PolishReturnsAPermutationAtLeastAsFitAsItsStart) {
  const search_case c = GetParam();
  std::mt19937 rng(3);
  auto G = zt::make_simple_graph(30, messy_edges(rng, 30, 90));
  auto H = zt::make_simple_graph(45, messy_edges(rng, 45, 150));
  auto index = pair_index_build(*G, *H);
  carrier settings;
  settings.measure = static_cast<edge_measure>(c.measure);
  settings.has_node_matrix = c.has_matrix;
  settings.alpha = c.alpha;
  if (c.has_matrix) settings.node_matrix.assign(30 * 45, 0.5f);
  auto a = identity_alignment(*G, *H);
  std::shuffle(a->perm->values.begin(), a->perm->values.end(), rng);
  const float before = fitness_of(*a->perm, *index, settings);
  const auto scoring = scoring_context_build(*G, *H, settings);
  worker_pool pool(3);
  search_settings budget;
  budget.moves = 3000;
  budget.epoch_moves = 500;
  budget.seed = 99;
  a->computed = 1;
  const search_result r = polish(*a, *scoring, budget, pool);
  EXPECT_TRUE(is_permutation_of_range(a->perm->values));
  EXPECT_EQ(a->computed, 0);
  EXPECT_EQ(r.perm, a->perm->values);
  EXPECT_EQ(r.moves, 3 * 3000);
  EXPECT_GE(fitness_of(*a->perm, *index, settings), before) << c.name;
}

TEST(Polish, LeavesAnAlignmentOfNetworksWithRepeatedPairsAsItIs) {
  // The fast moves count simple networks only; the readers make every network simple, and other
  // networks are left to the exact twin.
  std::mt19937 rng(4);
  auto G = zt::make_graph(12, {{0, 1}, {1, 0}, {2, 3}, {3, 4}});
  auto H = zt::make_simple_graph(20, messy_edges(rng, 20, 50));
  carrier settings;
  settings.measure = edge_measure::s3;
  const auto scoring = scoring_context_build(*G, *H, settings);
  auto a = identity_alignment(*G, *H);
  std::shuffle(a->perm->values.begin(), a->perm->values.end(), rng);
  const std::vector<int32_t> start = a->perm->values;
  worker_pool pool(2);
  search_settings budget;
  budget.moves = 1000;
  const search_result r = polish(*a, *scoring, budget, pool);
  EXPECT_EQ(a->perm->values, start);
  EXPECT_EQ(r.moves, 0);
}

INSTANTIATE_TEST_SUITE_P(Measures, SearchByMeasure,
                         testing::Values(search_case{"EC", 0, 0, 1.0f}, search_case{"ICS", 1, 0, 1.0f},
                                         search_case{"S3", 2, 0, 1.0f},
                                         search_case{"S3 blended", 2, 1, 0.5f}),
                         [](const testing::TestParamInfo<search_case>& info) {
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

TEST(MovePick, FindsNoMoveWithoutRoomAndOnlyValidMovesOtherwise) {
  auto one = zt::make_graph(1, {});
  auto index = pair_index_build(*one, *one);
  carrier settings;
  auto perm = permutation_calloc(1);
  move_state state;
  move_state_init(state, *index, settings, *perm);
  worker_random rng(1);
  int32_t i = -1;
  int32_t j = -1;
  EXPECT_FALSE(move_pick(state, rng, &i, &j));

  auto G = zt::path_graph(3);
  auto H = zt::cycle_graph(5);
  auto index2 = pair_index_build(*G, *H);
  auto perm2 = permutation_calloc(5);
  move_state_init(state, *index2, settings, *perm2);
  for (int k = 0; k < 500; ++k) {
    ASSERT_TRUE(move_pick(state, rng, &i, &j));
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 3);
    ASSERT_GE(j, 0);
    ASSERT_LT(j, 5);
    ASSERT_NE(i, j);
  }
}

}  // namespace
