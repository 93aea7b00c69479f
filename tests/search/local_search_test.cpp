// Hill climbing and the polish: the fitness never drops, and the permutation stays a permutation.
#include "search/local_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>

#include "alignment/compute.hpp"
#include "search/polish.hpp"
#include "search/search_context.hpp"
#include "similarity/sparse_similarity.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using zt::edge_list;
using zt::messy_edges;

// After sorting, entry i must be i, which rules out repeats, gaps and values out of range at once:
// {2, 0, 2} sorts to {0, 2, 2} and fails at index 1. An empty vector passes.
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
  // The permutation is sized by H, not G, so the entries past G's vertices hold the H vertices
  // that are not in use. The alignment only points at both graphs, so they must outlive it.
  auto a = std::make_unique<alignment>();
  a->domain = &G;
  a->range = &H;
  a->perm = permutation_calloc(H.vertex_count);
  return a;
}

// Counts everything anew from the permutation, so the tests do not rely on numbers kept by the
// search they check. The copy is needed because a move state works on a permutation it may change,
// while perm is const.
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

// Climbs in 20 short rounds of 50 attempts and recounts after each, so a drop is caught in the
// round that made it and not hidden by later gains.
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
  // Starts from a random permutation, which leaves the climb room to improve.
  std::shuffle(a->perm->values.begin(), a->perm->values.end(), rng);
  worker_random source(11);
  // The same scratch state serves every round, so a climb must not depend on what the one before
  // left in it.
  move_state scratch;
  float before = fitness_of(*a->perm, *index, settings);
  for (int round = 0; round < 20; ++round) {
    local_search(*a, *index, settings, 50, source, scratch);
    const float after = fitness_of(*a->perm, *index, settings);
    // No tolerance is needed: both numbers come from the same full count, not from running sums.
    ASSERT_GE(after, before) << c.name;
    ASSERT_TRUE(is_permutation_of_range(a->perm->values));
    // The bar rises with each round; comparing with the first fitness alone would let a later
    // round lose what an earlier one won.
    before = after;
  }
}

// Runs three chains on a fixed move budget, then checks the result record and the alignment
// against each other and the fitness by a fresh count.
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
  // With every entry equal, the node part is the same for all permutations, so in the blended case
  // only the edges can tell two of them apart.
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
  // Marks the alignment as scored, so that the 0 expected below shows the polish cleared the mark:
  // the old score does not belong to the new permutation.
  a->computed = 1;
  const search_result r = polish(*a, *scoring, budget, pool);
  EXPECT_TRUE(is_permutation_of_range(a->perm->values));
  EXPECT_EQ(a->computed, 0);
  EXPECT_EQ(r.perm, a->perm->values);
  // The budget holds for each chain, not for the whole pool: 3 workers times 3000 moves make 9000.
  EXPECT_EQ(r.moves, 3 * 3000);
  EXPECT_GE(fitness_of(*a->perm, *index, settings), before) << c.name;
}

TEST(Polish, LeavesAnAlignmentOfNetworksWithRepeatedPairsAsItIs) {
  // The fast moves count simple networks only; the readers make every network simple, and other
  // networks are left to the exact twin.
  std::mt19937 rng(4);
  // The pair 0-1 is given twice and this builder keeps both, so G is not simple although H is.
  auto G = zt::make_graph(12, {{0, 1}, {1, 0}, {2, 3}, {3, 4}});
  auto H = zt::make_simple_graph(20, messy_edges(rng, 20, 50));
  carrier settings;
  settings.measure = edge_measure::s3;
  const auto scoring = scoring_context_build(*G, *H, settings);
  auto a = identity_alignment(*G, *H);
  std::shuffle(a->perm->values.begin(), a->perm->values.end(), rng);
  // Taken after the shuffle, as this is the permutation the polish is handed and must leave alone.
  const std::vector<int32_t> start = a->perm->values;
  worker_pool pool(2);
  search_settings budget;
  budget.moves = 1000;
  const search_result r = polish(*a, *scoring, budget, pool);
  EXPECT_EQ(a->perm->values, start);
  EXPECT_EQ(r.moves, 0);
}

// A shuffled alignment of two small random networks, scored by S3, with its scoring context.
struct polish_case {
  // The graphs are declared before the scoring context and the alignment, so they are destroyed
  // after them. They live on the heap, so their addresses stay the same when the struct is moved
  // and the alignment's pointers remain good.
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  carrier settings;
  std::unique_ptr<scoring_context> scoring;
  std::unique_ptr<alignment> a;
};
// Everything is drawn from the seed, so two calls with one seed give equal networks and equal
// starting permutations.
polish_case shuffled_case(uint32_t seed) {
  polish_case p;
  std::mt19937 rng(seed);
  p.G = zt::make_simple_graph(30, messy_edges(rng, 30, 90));
  p.H = zt::make_simple_graph(45, messy_edges(rng, 45, 150));
  p.settings.measure = edge_measure::s3;
  p.scoring = scoring_context_build(*p.G, *p.H, p.settings);
  p.a = identity_alignment(*p.G, *p.H);
  std::shuffle(p.a->perm->values.begin(), p.a->perm->values.end(), rng);
  return p;
}

TEST(Polish, AsksItsPollOnTheCallingThreadAndEndsSoonAfterATrueAnswerKeepingTheBestSoFar) {
  polish_case p = shuffled_case(5);
  const pair_index& index = *p.scoring->pairs;
  const float before = fitness_of(*p.a->perm, index, p.settings);
  // Filled only by the poll, and read only after polish has returned. It needs no lock as long as
  // the poll stays on the calling thread, which is checked too.
  std::vector<polish_best> seen;
  bool elsewhere = false;
  const auto caller = std::this_thread::get_id();
  // Atomic because the epoch hook runs on the thread that drives the chains, while this test reads
  // the count from its own.
  std::atomic<int32_t> epochs_seen{0};
  search_hooks hooks;
  hooks.epoch = [&](search_exchange&) { epochs_seen.fetch_add(1); };
  search_settings settings;
  // Far longer than the test should take, so ending within 5 seconds can only come from the poll's
  // answer.
  settings.seconds = 30.0;
  settings.epoch_seconds = 0.02;
  settings.seed = 17;
  worker_pool pool(4);
  const auto start = std::chrono::steady_clock::now();
  const search_result r = polish(*p.a, *p.scoring, settings, pool, hooks, [&](const polish_best& best) {
    // Once set it stays set, so a single call from another thread is enough to fail the test.
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
    seen.push_back(best);
    // True at the fiftieth call only. That exactly 50 entries are found afterwards shows that the
    // poll is not asked again after a true answer.
    return seen.size() == 50;
  });
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 5.0);  // of a 30-second polish
  EXPECT_FALSE(elsewhere);
  EXPECT_GT(epochs_seen.load(), 0);
  ASSERT_EQ(seen.size(), 50u);
  EXPECT_EQ(seen.front().fitness, before);  // the start, until the first boundary
  for (std::size_t k = 0; k < seen.size(); ++k) {
    ASSERT_TRUE(is_permutation_of_range(seen[k].perm));
    permutation perm;
    perm.values = seen[k].perm;
    perm.degree = static_cast<int32_t>(seen[k].perm.size());
    // Each report must be whole: its fitness has to be exactly that of the permutation beside it,
    // even though the chains go on working while it is handed over.
    EXPECT_EQ(seen[k].fitness, fitness_of(perm, index, p.settings));
    if (k > 0) {
      // Equal values are allowed, since several polls may fall between two epoch boundaries and
      // then see the same best.
      EXPECT_GE(seen[k].fitness, seen[k - 1].fitness);
      EXPECT_GE(seen[k].epochs, seen[k - 1].epochs);
    }
  }
  EXPECT_GT(seen.back().fitness, before);
  EXPECT_TRUE(is_permutation_of_range(p.a->perm->values));
  EXPECT_EQ(r.perm, p.a->perm->values);
  // The final result may beat the last report, because the chains can still improve between that
  // poll and their stop.
  EXPECT_GE(fitness_of(*p.a->perm, index, p.settings), seen.back().fitness);
}

TEST(Polish, ATrueAnswerEndsAMoveBudgetPolishWithinItsEpoch) {
  // One epoch of the budget would take minutes; a stop ends every chain within 1024 moves.
  polish_case p = shuffled_case(8);
  search_settings settings;
  // About 1.1 million million moves, and the epoch is as long as the budget, so the whole polish
  // is a single epoch with no boundary at which it could stop early.
  settings.moves = int64_t{1} << 40;
  settings.epoch_moves = int64_t{1} << 40;
  settings.seed = 3;
  worker_pool pool(3);
  int32_t polls = 0;
  const auto start = std::chrono::steady_clock::now();
  const search_result r =
      polish(*p.a, *p.scoring, settings, pool, {}, [&](const polish_best&) { return ++polls == 5; });
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_EQ(polls, 5);
  // The stop ends the one epoch the budget makes, or comes before the driving thread has planned
  // it (0 epochs: a loaded machine, or ThreadSanitizer, may start that thread after the five polls).
  EXPECT_LE(r.epochs, 1);
  // How many moves the chains made before the stop depends on when the machine ran their threads
  // (none at all on a loaded machine), so only the whole permutation is checked.
  EXPECT_TRUE(is_permutation_of_range(p.a->perm->values));
}

// A move budget and a seed make a polish reproducible, so two equal cases must end alike. A
// difference would mean that being watched changes the moves the chains make or the order in which
// they exchange results.
TEST(Polish, AWatchThatNeverStopsLeavesAMoveBudgetPolishAsItIs) {
  polish_case watched = shuffled_case(9);
  polish_case plain = shuffled_case(9);
  search_settings settings;
  // Ten epochs of 2000 moves, so the watched run also passes epoch boundaries and does not only
  // poll within one epoch.
  settings.moves = 20000;
  settings.epoch_moves = 2000;
  settings.seed = 5;
  worker_pool pool(3);
  int32_t polls = 0;
  const search_result a = polish(*watched.a, *watched.scoring, settings, pool, {}, [&](const polish_best&) {
    ++polls;
    return false;
  });
  const search_result b = polish(*plain.a, *plain.scoring, settings, pool);
  EXPECT_EQ(a.perm, b.perm);
  EXPECT_EQ(a.moves, b.moves);
  EXPECT_EQ(watched.a->perm->values, plain.a->perm->values);
}

// The poll throws at its first call. The short time shows that the chains are ended and not left
// to run out their 30 seconds, and the alignment must still hold a whole permutation afterwards.
TEST(Polish, AnExceptionOfItsPollEndsTheChainsAndReachesTheCaller) {
  polish_case p = shuffled_case(6);
  search_settings settings;
  settings.seconds = 30.0;
  worker_pool pool(3);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(polish(*p.a, *p.scoring, settings, pool, {},
                      [](const polish_best&) -> bool { throw std::runtime_error("watcher failed"); }),
               std::runtime_error);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_TRUE(is_permutation_of_range(p.a->perm->values));
}

// Here the exception starts on another thread and has to be carried over to the caller. The poll
// answers false throughout, so it cannot be what ends the polish.
TEST(Polish, AnExceptionOfAHookOnTheDrivingThreadReachesTheCallerOfAWatchedPolish) {
  polish_case p = shuffled_case(7);
  search_settings settings;
  settings.seconds = 30.0;
  // Short epochs bring the first boundary, and with it the throwing hook, soon after the start.
  settings.epoch_seconds = 0.01;
  worker_pool pool(2);
  search_hooks hooks;
  hooks.epoch = [](search_exchange&) { throw std::runtime_error("hook failed"); };
  EXPECT_THROW(polish(*p.a, *p.scoring, settings, pool, hooks, [](const polish_best&) { return false; }),
               std::runtime_error);
}

TEST(Polish, ASparseTableGivesTheSamePolishAsTheDenseMatrixOfItsScores) {
  // A few scored pairs per G vertex, the rest 0: the moves' node deltas look both up through
  // node_similarity, so a reproducible polish (a move budget, a seed) takes the same path.
  std::mt19937 rng(12);
  auto G = zt::make_simple_graph(30, messy_edges(rng, 30, 90));
  auto H = zt::make_simple_graph(45, messy_edges(rng, 45, 150));
  std::vector<similarity_pair> pairs;
  // Gives 90 pairs with scores from 1 to 97. The H vertices are drawn freely, so one G vertex may
  // name the same H vertex twice. The two draws of a pair stand in a braced list, which fixes
  // their order and keeps the data the same on every compiler.
  for (int32_t g = 0; g < 30; ++g)
    for (int32_t k = 0; k < 3; ++k) pairs.push_back({g, static_cast<int32_t>(rng() % 45), 1.0 + rng() % 97});
  carrier sparse;
  sparse.measure = edge_measure::s3;
  sparse.alpha = 0.6f;
  sparse.has_node_matrix = 1;
  sparse.sparse_node_data = true;
  sparse.node_table = sparse_similarity_build(pairs, *G, *H, similarity_scale::max);
  // Copies the settings and then swaps only the form of the node data. The table is emptied as
  // well, so the dense run cannot get its scores from it.
  carrier dense = sparse;
  dense.sparse_node_data = false;
  dense.node_table = sparse_similarity{};
  // Filled row by row, so the score of (g, h) lands at g * 45 + h. The values are read back from
  // the built table after scaling, not from the raw pairs, which makes both forms hold the same
  // floats.
  for (int32_t g = 0; g < 30; ++g)
    for (int32_t h = 0; h < 45; ++h)
      dense.node_matrix.push_back(sparse_similarity_at(sparse.node_table, g, h));
  auto start = identity_alignment(*G, *H);
  std::shuffle(start->perm->values.begin(), start->perm->values.end(), rng);
  search_settings settings;
  settings.moves = 30000;
  settings.epoch_moves = 3000;
  settings.seed = 21;
  worker_pool pool(3);
  std::vector<search_result> results;
  std::vector<std::vector<int32_t>> ends;
  for (const carrier* c : {&sparse, &dense}) {
    const auto scoring = scoring_context_build(*G, *H, *c);
    auto a = identity_alignment(*G, *H);
    // Both runs must begin at the same permutation, as the comparison is of whole paths and not
    // only of final fitness.
    a->perm->values = start->perm->values;
    results.push_back(polish(*a, *scoring, settings, pool));
    ends.push_back(a->perm->values);
  }
  EXPECT_EQ(ends[0], ends[1]);
  EXPECT_EQ(results[0].fitness, results[1].fitness);
  EXPECT_EQ(results[0].moves, results[1].moves);
  // Guards against an empty success: two polishes that made no move would agree as well.
  EXPECT_NE(ends[0], start->perm->values);
}

INSTANTIATE_TEST_SUITE_P(Measures, SearchByMeasure,
                         testing::Values(search_case{"EC", 0, 0, 1.0f}, search_case{"ICS", 1, 0, 1.0f},
                                         search_case{"S3", 2, 0, 1.0f},
                                         search_case{"S3 blended", 2, 1, 0.5f}),
                         [](const testing::TestParamInfo<search_case>& info) {
                           // GoogleTest allows no spaces in a test name, so "S3 blended" becomes
                           // "S3_blended".
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

// The climb on the fast deltas against its twin: the same permutation after the same draws, and
// exact counts, for every measure, with and without node data (dense and sparse), with both
// kernels (a small bit matrix, and the marks beside a hashed set), for G as large as H (swaps only),
// G without edges (a NaN fitness) and short and long climbs.
struct climb_case {
  const char* name;
  int32_t g_vertices, g_edges, h_vertices, h_edges;
  int32_t measure;
  int node;  // 0 none, 1 dense matrix, 2 sparse table
};

class ClimbOnDeltas : public testing::TestWithParam<climb_case> {};

// Each trial gives the slow climb and the fast climb the same start and the same random stream.
// The results are then compared at three levels: the permutation, the position in the stream, and
// the counts against a full scoring.
TEST_P(ClimbOnDeltas, MakesTheMovesOfTheTwinAndEndsWithExactCounts) {
  const climb_case c = GetParam();
  // The measure is left out of the seed, so the cases EC, ICS and S3 all get 31 * 40 + 200 + 0 =
  // 1440 and climb on the same networks.
  std::mt19937 rng(static_cast<uint32_t>(31 * c.g_vertices + c.h_edges + c.node));
  auto G = zt::make_simple_graph(c.g_vertices, messy_edges(rng, c.g_vertices, c.g_edges));
  auto H = zt::make_simple_graph(c.h_vertices, messy_edges(rng, c.h_vertices, c.h_edges));
  auto index = pair_index_build(*G, *H);
  carrier settings;
  settings.measure = static_cast<edge_measure>(c.measure);
  settings.alpha = 0.4f;
  if (c.node == 1) {
    settings.has_node_matrix = 1;
    for (int32_t k = 0; k < c.g_vertices * c.h_vertices; ++k)
      settings.node_matrix.push_back(static_cast<float>(rng() % 1000) / 999.0f);
  } else if (c.node == 2) {
    std::vector<similarity_pair> pairs;
    for (int32_t g = 0; g < c.g_vertices; ++g)
      for (int32_t k = 0; k < 4; ++k)
        pairs.push_back(
            {g, static_cast<int32_t>(rng() % static_cast<uint32_t>(c.h_vertices)), 1.0 + rng() % 97});
    settings.has_node_matrix = 1;
    settings.sparse_node_data = true;
    settings.node_table = sparse_similarity_build(pairs, *G, *H, similarity_scale::max);
  }
  auto space = compute_aux_space_malloc(*G, *H);
  // The normal budget gives these small networks the bit matrix; 0 forces the hashed set and with
  // it the other kernel.
  for (std::size_t budget : {adjacency_matrix_budget, std::size_t{0}}) {
    const auto context = search_context_build(*index, settings, budget);
    ASSERT_TRUE(context->simple);
    // Both states are kept over all 30 trials, so anything a climb leaves behind, such as marks or
    // counts, would spoil the next one and show up.
    climb_state climb;
    move_state twin_state;
    for (int trial = 0; trial < 30; ++trial) {
      // Trials 0, 3, 6 and so on make a single attempt, which singles out the setup and the first
      // move; the other twenty make 60 and let errors in the kept counts build up.
      const int32_t attempts = trial % 3 == 0 ? 1 : 60;
      auto twin = identity_alignment(*G, *H);
      std::shuffle(twin->perm->values.begin(), twin->perm->values.end(), rng);
      auto fast = identity_alignment(*G, *H);
      fast->perm->values = twin->perm->values;
      // Two generators with one seed, not a shared one: each climb must see the stream from its
      // beginning.
      worker_random twin_rng(static_cast<uint32_t>(trial));
      worker_random fast_rng(static_cast<uint32_t>(trial));
      local_search(*twin, *index, settings, attempts, twin_rng, twin_state);
      const climb_counts counts = local_search_delta(*fast, *context, attempts, fast_rng, climb);
      ASSERT_EQ(fast->perm->values, twin->perm->values) << c.name << " trial " << trial;
      // The next draw matches only if both climbs have used up equally many numbers. This catches
      // a climb that reached the right permutation but drew once too often, which would throw off
      // whatever uses the generator next.
      ASSERT_EQ(fast_rng.draw(), twin_rng.draw()) << c.name << " trial " << trial;
      // Recounts the twin's final permutation in full. As both permutations are already known to
      // be equal, these counts are also the truth for the fast climb.
      alignment_compute(*twin, settings, *space);
      ASSERT_EQ(counts.conserved, twin->conserved_edges) << c.name;
      ASSERT_EQ(counts.union_edges, twin->union_edges) << c.name;
      // Scores the fast alignment from the climb's own counts without another count of the edges,
      // and must still reach the very same float.
      alignment_score_counts(*fast, settings, counts.conserved, counts.union_edges);
      // Bytes are compared because the case without G edges has a NaN score, which == would never
      // call equal to itself.
      ASSERT_EQ(std::memcmp(&fast->score, &twin->score, sizeof(float)), 0) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Climbs, ClimbOnDeltas,
                         testing::Values(climb_case{"EC", 40, 120, 60, 200, 0, 0},
                                         climb_case{"ICS", 40, 120, 60, 200, 1, 0},
                                         climb_case{"S3", 40, 120, 60, 200, 2, 0},
                                         climb_case{"S3_dense_nodes", 40, 120, 60, 200, 2, 1},
                                         climb_case{"EC_sparse_nodes", 40, 120, 60, 200, 0, 2},
                                         climb_case{"G_as_large_as_H", 50, 150, 50, 170, 2, 1},
                                         climb_case{"G_without_edges", 20, 0, 30, 60, 0, 0},
                                         climb_case{"dense_pair", 25, 200, 30, 300, 1, 1}),
                         [](const testing::TestParamInfo<climb_case>& info) {
                           // These names are used as they stand, so a new case needs one without
                           // spaces.
                           return std::string(info.param.name);
                         });

// First a network with one vertex, where a permutation has a single entry and nothing to exchange
// it with, then a pair with room to spare.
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
  // Starts the same state again on larger networks, so nothing of the one-vertex case may remain
  // in it.
  move_state_init(state, *index2, settings, *perm2);
  // The picks are not carried out, so all 500 are drawn from the same state. G has 3 vertices and
  // H has 5: i must name a G vertex, 0 to 2, while j may be any entry from 0 to 4, and 3 and 4
  // stand for H vertices not in use.
  for (int k = 0; k < 500; ++k) {
    ASSERT_TRUE(move_pick(state, rng, &i, &j));
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 3);
    ASSERT_GE(j, 0);
    ASSERT_LT(j, 5);
    // Exchanging an entry with itself would change nothing, and the delta code is only ever tested
    // on two different entries.
    ASSERT_NE(i, j);
  }
}

}  // namespace
