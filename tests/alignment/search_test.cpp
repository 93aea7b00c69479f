// Hill climbing and annealing: the fitness never drops, and the permutation stays a permutation.
#include "alignment/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>

#include "support/random_graphs.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using zt::edge_list;
using zt::messy_edges;

// Sorted, the values must read 0, 1, 2 and so on, which catches repeats, gaps and values out of
// range at once: {0, 2, 2} fails at index 1. An empty vector passes.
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
  // The alignment only points at the two graphs, so the caller has to keep them alive as long as
  // it is used.
  a->domain = &G;
  a->range = &H;
  // The permutation has an entry for each vertex of H, not just of G. The entries past G's
  // vertices hold the H vertices that are not used, so exchanging two entries covers both swapping
  // two images and moving to a free vertex.
  a->perm = permutation_calloc(H.vertex_count);
  return a;
}

// Scores a permutation from scratch through a fresh move state, so the tests do not depend on
// totals a search has updated move by move. The copy is there because the state is set up over a
// permutation it may change, and the caller's is const.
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
    // One similarity per pair of a G and an H vertex, 40 x 60 of them, in steps of 0.01 from 0 to
    // 0.99.
    for (int32_t k = 0; k < 40 * 60; ++k)
      settings.node_matrix.push_back(static_cast<float>(rng() % 100) / 100.0f);
  }
  auto a = identity_alignment(*G, *H);
  // Shuffling keeps the values a permutation, so the search starts from a poor but valid
  // alignment.
  std::shuffle(a->perm->values.begin(), a->perm->values.end(), rng);
  worker_random source(11);
  move_state scratch;
  float before = fitness_of(*a->perm, *index, settings);
  // Each round continues from the result of the last one with the same random source and scratch
  // state, so state carried over wrongly between calls would show as a drop in the recomputed
  // fitness.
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
  // With the same similarity for each pair, the node part cannot tell two permutations apart, so
  // any gain has to come from the edges.
  if (c.has_matrix) settings.node_matrix.assign(30 * 45, 0.5f);
  auto a = identity_alignment(*G, *H);
  std::shuffle(a->perm->values.begin(), a->perm->values.end(), rng);
  const float before = fitness_of(*a->perm, *index, settings);
  // The fourth argument is the time in seconds; such a short run may find nothing better, which is
  // why the check below allows equality.
  polish(*a, *index, settings, 0.05, 3, 99);
  EXPECT_TRUE(is_permutation_of_range(a->perm->values));
  EXPECT_GE(fitness_of(*a->perm, *index, settings), before) << c.name;
}

// A shuffled alignment of two small random networks, scored by S3.
struct polish_case {
  // The alignment points into the graphs held here. Returning the case by value moves the owning
  // pointers but not the graphs, so those pointers stay valid.
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  std::shared_ptr<const pair_index> index;
  carrier settings;
  std::unique_ptr<alignment> a;
};
polish_case shuffled_case(uint32_t seed) {
  polish_case p;
  // One generator feeds both graphs and the shuffle in turn, so a seed fixes the whole case, and
  // changing the order of these steps changes every case.
  std::mt19937 rng(seed);
  p.G = zt::make_simple_graph(30, messy_edges(rng, 30, 90));
  p.H = zt::make_simple_graph(45, messy_edges(rng, 45, 150));
  p.index = pair_index_build(*p.G, *p.H);
  p.settings.measure = edge_measure::s3;
  p.a = identity_alignment(*p.G, *p.H);
  std::shuffle(p.a->perm->values.begin(), p.a->perm->values.end(), rng);
  return p;
}

TEST(Polish, AsksItsPollOnTheCallingThreadAndEndsSoonAfterATrueAnswerKeepingTheBestSoFar) {
  polish_case p = shuffled_case(5);
  const float before = fitness_of(*p.a->perm, *p.index, p.settings);
  std::vector<anneal_best> seen;
  bool elsewhere = false;
  const auto caller = std::this_thread::get_id();
  const auto start = std::chrono::steady_clock::now();
  // The poll writes to seen and elsewhere without a lock, which is sound only because it is called
  // on this thread. It answers false 49 times and true on the 50th call.
  polish(*p.a, *p.index, p.settings, 30.0, 4, 17, [&](const anneal_best& best) {
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
    seen.push_back(best);
    return seen.size() == 50;
  });
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 5.0);  // of a 30-second polish
  EXPECT_FALSE(elsewhere);
  // Exactly 50 means the poll is not asked again after its true answer. The assertion is fatal
  // because front() and back() below need a filled vector.
  ASSERT_EQ(seen.size(), 50u);
  EXPECT_GE(seen.front().fitness, before);  // the start, or better
  for (std::size_t k = 0; k < seen.size(); ++k) {
    // The counts are those of the best permutation: S3 = conserved / union.
    EXPECT_EQ(seen[k].fitness,
              static_cast<float>(seen[k].conserved) / static_cast<float>(seen[k].union_edges));
    // The case has no node matrix, so the fitness is the edge part alone and the quotient above
    // can be compared exactly.
    EXPECT_EQ(seen[k].node_sum, 0.0);
    if (k > 0) {
      EXPECT_GE(seen[k].fitness, seen[k - 1].fitness);
    }
  }
  EXPECT_GT(seen.back().fitness, before);
  EXPECT_TRUE(is_permutation_of_range(p.a->perm->values));
  // The annealers may still improve between the last poll and their end, so the final alignment
  // can be fitter than the last one seen, but not less fit.
  EXPECT_GE(fitness_of(*p.a->perm, *p.index, p.settings), seen.back().fitness);
}

TEST(Polish, AnExceptionOfItsPollEndsTheAnnealersAndReachesTheCaller) {
  polish_case p = shuffled_case(6);
  const auto start = std::chrono::steady_clock::now();
  // The poll throws on its first call. The 30-second limit against the 5-second bound shows that
  // the annealers are stopped early, and the alignment must still hold a permutation afterwards.
  EXPECT_THROW(polish(*p.a, *p.index, p.settings, 30.0, 3, 1,
                      [](const anneal_best&) -> bool { throw std::runtime_error("watcher failed"); }),
               std::runtime_error);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_TRUE(is_permutation_of_range(p.a->perm->values));
}

INSTANTIATE_TEST_SUITE_P(Measures, SearchByMeasure,
                         testing::Values(search_case{"EC", 0, 0, 1.0f}, search_case{"ICS", 1, 0, 1.0f},
                                         search_case{"S3", 2, 0, 1.0f},
                                         search_case{"S3 blended", 2, 1, 0.5f}),
                         [](const testing::TestParamInfo<search_case>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "S3 blended" becomes "S3_blended".
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

TEST(MovePick, FindsNoMoveWithoutRoomAndOnlyValidMovesOtherwise) {
  // One vertex on each side leaves a single position, so there is no second one to exchange it
  // with and the pick must report failure.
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
  // i is the position of a G vertex, 0 to 2, while j may be any position, 0 to 4: below 3 the move
  // swaps two images, at 3 or 4 it takes a free H vertex. Equal positions would change nothing.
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
