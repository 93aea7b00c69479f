// The annealer and the parallel search: their pieces (generator, logarithm, schedule, move picker),
// chains that keep their counts exact, and searches that return valid, exactly scored, never worse
// and (under a move budget) reproducible alignments, with their hooks.
#include "search/parallel_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>

#include "alignment/compute.hpp"
#include "support/search_pair.hpp"

namespace {

using namespace zelka;
using zt::is_permutation_of_range;
using zt::search_pair;

// The error bound is absolute while -log(x) is at most 1 and relative beyond that. At x = 0.5 it
// is 1e-6; at x = 1e-300, where -log(x) is about 690.8, it is about 6.9e-4. A purely relative
// bound would ask for an exact zero at x = 1.0.
TEST(FastLog, AgreesWithTheLibraryLogarithmOverTheOpenUnitInterval) {
  for (double x : {1.0, 0.999999, 0.75, 0.5, 0.3, 0.1, 1e-3, 1e-9, 1e-300, 0x1p-53}) {
    EXPECT_NEAR(fast_log(x), std::log(x), 1e-6 * std::max(1.0, -std::log(x))) << x;
  }
}

TEST(SearchRandom, GivesTheSameStreamForTheSameSeedAndStaysInRange) {
  search_random a(5);
  search_random b(5);
  search_random c(6);
  bool differs = false;
  for (int k = 0; k < 1000; ++k) {
    const uint64_t x = a.next();
    ASSERT_EQ(x, b.next());
    differs = differs || x != c.next();
    // The bound runs through 1 to 17. At 1 the two range checks leave 0 as the sole legal draw.
    const int32_t bound = 1 + k % 17;
    const int32_t r = a.below(bound);
    // b makes the same draw and throws it away, so that a and b stand at the same place in their
    // streams when the next round compares them. Leaving out this draw, or the one for
    // open_fraction below, would compare different positions.
    b.below(bound);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, bound);
    const double f = a.open_fraction();
    b.open_fraction();
    // Both ends are excluded, so the logarithm of such a fraction is finite and below zero.
    ASSERT_GT(f, 0.0);
    ASSERT_LT(f, 1.0);
  }
  EXPECT_TRUE(differs);
}

// A loss l is accepted with probability exp(-l / t), so the share accepted at t is the mean of
// that over all losses. The test puts the returned temperature back into this formula instead of
// expecting fixed temperatures.
TEST(TemperatureForAcceptance, AcceptsTheAskedShareOfTheLosses) {
  const std::vector<double> losses = {1e-4, 2e-4, 2e-4, 5e-4, 1e-3, 3e-3};
  for (double share : {0.5, 0.1, 1e-3}) {
    const double t = temperature_for_acceptance(losses, share);
    double mean = 0.0;
    for (double l : losses) mean += std::exp(-l / t);
    mean /= static_cast<double>(losses.size());
    // The tolerance scales with the share: for a share of 1e-3 the mean may be off by 1e-9. A
    // fixed tolerance would hardly test the small shares.
    EXPECT_NEAR(mean, share, share * 1e-6) << share;
  }
  // Neither case has a positive temperature as its solution: without losses there is no mean, and
  // exp(-l / t) stays above 0 for any t > 0. Both must give exactly 0.0 rather than a NaN or an
  // endless search for a root.
  EXPECT_EQ(temperature_for_acceptance({}, 0.5), 0.0);
  EXPECT_EQ(temperature_for_acceptance(losses, 0.0), 0.0);
}

// Network shapes where some move kinds do not exist.
struct picker_case {
  const char* name;
  int32_t g_vertices, g_edges, h_vertices, h_edges;
  // Whether the shape allows any move at all. A move needs a G vertex i and another position j
  // below h_vertices, so it takes at least one G vertex and two H vertices.
  bool any;
};

// Random networks of a case's shape and the delta state of the identity permutation.
struct picker_pair {
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  std::shared_ptr<const pair_index> index;
  carrier settings;
  std::unique_ptr<search_context> context;
  delta_state state;

  // Each step needs the one before it: the index is built from both graphs, the context from the
  // index, and the state from the context. The permutation has h_vertices entries; the first
  // g_vertices are the images of G's vertices, and the rest are the H vertices outside the image.
  picker_pair(const picker_case& c, uint32_t seed) {
    std::mt19937 rng(seed);
    G = zt::make_graph(c.g_vertices, zt::simple_edges(rng, c.g_vertices, c.g_edges));
    H = zt::make_graph(c.h_vertices, zt::simple_edges(rng, c.h_vertices, c.h_edges));
    index = pair_index_build(*G, *H);
    context = search_context_build(*index, settings);
    std::vector<int32_t> perm(static_cast<std::size_t>(c.h_vertices));
    std::iota(perm.begin(), perm.end(), 0);
    delta_state_init(state, *context, perm);
  }
};

class MovePicker : public testing::TestWithParam<picker_case> {};

// The mixes include each kind of move alone and a mix with no weight at all. The picker must still
// find a move whenever the shape has one, even if the mix favours a kind that the shape lacks.
TEST_P(MovePicker, PicksOnlyValidMovesAndNoneWhereNoneExists) {
  const picker_case c = GetParam();
  picker_pair pair(c, 3);
  const search_context* context = pair.context.get();
  delta_state& state = pair.state;
  for (const move_mix mix :
       {move_mix{}, move_mix{1, 0, 0}, move_mix{0, 1, 0}, move_mix{0, 0, 1}, move_mix{0, 0, 0}}) {
    const move_picker picker = move_picker_make(*context, mix);
    ASSERT_EQ(picker.any, c.any) << c.name;
    search_random draws(9);
    for (int k = 0; k < 2000; ++k) {
      int32_t i = -1;
      int32_t j = -1;
      const bool picked = pick_move(state, picker, draws, &i, &j);
      ASSERT_EQ(picked, c.any);
      // Without a move, i and j have no valid values to check or apply, so the loop ends after the
      // first refusal.
      if (!picked) break;
      ASSERT_GE(i, 0);
      ASSERT_LT(i, c.g_vertices);
      ASSERT_GE(j, 0);
      ASSERT_LT(j, c.h_vertices);
      ASSERT_NE(i, j);
      // Applying each pick makes the next one start from a changed alignment, so the picker is
      // tested against states other than the identity. The delta must be taken for the same i and
      // j before the state changes.
      delta_apply(state, i, j, delta_of(state, i, j));
    }
  }
}

TEST_P(MovePicker, MovesOnlyTheVerticesItHoldsMovable) {
  const picker_case c = GetParam();
  if (!c.any || c.g_vertices < 2) GTEST_SKIP() << "fewer than two G vertices to choose from";
  picker_pair pair(c, 4);
  const search_context* context = pair.context.get();
  delta_state& state = pair.state;
  // Every third G vertex moves (vertices 0 and 1 when there are only two).
  std::vector<int32_t> movable;
  std::vector<uint8_t> flag(static_cast<std::size_t>(c.g_vertices), 0);
  // With 20 vertices this picks 0, 3, ..., 18, seven in all. In the two_equal shape, H has no
  // vertex outside the image, so the one possible move exchanges vertices 0 and 1; a step of 3
  // would leave vertex 0 alone and no move to pick.
  for (int32_t i = 0; i < c.g_vertices; i += c.g_vertices > 2 ? 3 : 1) {
    movable.push_back(i);
    flag[static_cast<std::size_t>(i)] = 1;
  }
  for (const move_mix mix : {move_mix{}, move_mix{1, 0, 0}, move_mix{0, 1, 0}, move_mix{0, 0, 1}}) {
    move_picker picker = move_picker_make(*context, mix);
    // The list and the flags must describe the same set, one for drawing a vertex and one for
    // looking it up. The picker gets raw pointers into both vectors, so they have to outlive it
    // and must not be resized while it is in use.
    picker.movable = movable.data();
    picker.movable_flag = flag.data();
    picker.movable_count = static_cast<int32_t>(movable.size());
    search_random draws(10);
    // Taken anew for each mix, because the state carries on from the moves of the mix before.
    const std::vector<int32_t> before = state.image;
    for (int k = 0; k < 2000; ++k) {
      int32_t i = -1;
      int32_t j = -1;
      ASSERT_TRUE(pick_move(state, picker, draws, &i, &j)) << c.name;
      ASSERT_GE(i, 0);
      ASSERT_LT(i, c.g_vertices);
      ASSERT_EQ(flag[static_cast<std::size_t>(i)], 1) << c.name;
      ASSERT_NE(i, j);
      ASSERT_LT(j, c.h_vertices);
      // A j below g_vertices is itself a G vertex, and the exchange changes its image too, so it
      // must be movable as well. A j from g_vertices on is a spare H vertex that no G vertex
      // holds, and the flags have no entry for it.
      if (j < c.g_vertices) {
        ASSERT_EQ(flag[static_cast<std::size_t>(j)], 1) << c.name;
      }
      delta_apply(state, i, j, delta_of(state, i, j));
    }
    // The checks above cover the picks; this one covers their effect, that no held vertex has a
    // new image after 2000 moves.
    for (int32_t i = 0; i < c.g_vertices; ++i) {
      if (flag[static_cast<std::size_t>(i)] == 0) {
        ASSERT_EQ(state.image[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]);
      }
    }
  }
}

// The shapes take away one possibility at a time. With equal sizes no H vertex is free, so each
// move exchanges two images; with one source vertex there is no second image, so each move goes to
// a free H vertex. With one vertex each, i and j could both only be 0, which is no move.
constexpr picker_case picker_cases[] = {
    {"ordinary", 20, 40, 30, 70, true},        {"equal_sizes", 20, 40, 20, 50, true},
    {"no_source_edges", 20, 0, 30, 70, true},  {"no_target_edges", 20, 40, 30, 0, true},
    {"one_source_vertex", 1, 0, 6, 8, true},   {"one_vertex_each", 1, 0, 1, 0, false},
    {"no_source_vertices", 0, 0, 5, 6, false}, {"two_equal", 2, 1, 2, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Shapes, MovePicker, testing::ValuesIn(picker_cases),
                         [](const testing::TestParamInfo<picker_case>& info) {
                           return std::string(info.param.name);
                         });

// Each run starts at the temperature where the last one ended, falling from 1e-3 by a factor of
// 0.7 per round to about 2.3e-8 after 30 rounds. The same chain goes on throughout, so an error in
// its counts would carry over into the later rounds.
TEST(Annealer, KeepsItsCountsExactAndItsBestTheBestItSaw) {
  const search_pair p(60, 150, 20, 40, 2, false, 4);
  annealer chain;
  annealer_start(chain, *p.context, move_mix{}, p.start, 17);
  const float start = chain.current;
  double t = 1e-3;
  for (int round = 0; round < 30; ++round, t *= 0.7) {
    annealer_run(chain, t, t * 0.7, 3000, {});
    delta_state fresh;
    delta_state_init(fresh, *p.context, chain.state.image);
    ASSERT_EQ(fresh.conserved, chain.state.conserved);
    ASSERT_EQ(fresh.induced, chain.state.induced);
    // Exact equality is fair here: the pair has no node matrix, so equal integer counts must give
    // the same fitness, bit for bit.
    ASSERT_EQ(delta_state_fitness(fresh), chain.current);
    // The flush comes before the best permutation is read. That permutation must then score
    // exactly best_fitness, which may not lie below the chain's current fitness.
    annealer_flush_best(chain);
    const std::vector<int32_t> best = annealer_best_permutation(chain);
    ASSERT_TRUE(is_permutation_of_range(best));
    ASSERT_EQ(p.score(best), chain.best_fitness);
    ASSERT_GE(chain.best_fitness, chain.current);
  }
  EXPECT_GT(chain.best_fitness, start);
  EXPECT_EQ(chain.counts.moves, 30 * 3000);
}

struct scheme_case {
  const char* name;
  double restart_share;  // 0: independent chains
  search_schedule schedule;
  int32_t threads;
  int32_t measure;
  bool node_matrix;
  int32_t group_size = 0;     // restart: chains per group (0: one group)
  double consensus_at = 0.0;  // the consensus's share of the budget (0: none)
  // The budget is split evenly among the rounds: with 2 rounds, 40000 moves give each round 20000.
  int32_t rounds = 1;
};

class Search : public testing::TestWithParam<scheme_case> {};

TEST_P(Search, ReturnsABetterExactlyScoredPermutationAndRepeatsItselfUnderAMoveBudget) {
  const scheme_case c = GetParam();
  const search_pair p(80, 200, 30, 60, c.measure, c.node_matrix, 11);
  search_settings s;
  s.threads = c.threads;
  s.moves = 40000;
  s.epoch_moves = 5000;
  s.seed = 5;
  s.restart_share = c.restart_share;
  s.schedule = c.schedule;
  s.restart_epochs = 2;
  s.group_size = c.group_size;
  s.consensus_at = c.consensus_at;
  s.rounds = c.rounds;
  const search_result first = parallel_search(*p.context, p.start, s);
  ASSERT_TRUE(is_permutation_of_range(first.perm));
  const float fresh = p.score(first.perm);
  // With a node matrix the fitness also holds a sum of floating-point cells, and rounding may
  // differ between the search and a fresh score. Without one, the score must match exactly.
  if (c.node_matrix) {
    EXPECT_NEAR(fresh, first.fitness, 1e-5);
  } else {
    EXPECT_EQ(fresh, first.fitness);
  }
  EXPECT_GT(fresh, p.score(p.start));
  // The move budget counts per chain, so six threads make 240000 moves in all. The epochs follow
  // from one chain's share, 40000 / 5000 = 8, whatever the number of threads or rounds.
  EXPECT_EQ(first.moves, int64_t{40000} * c.threads);
  EXPECT_EQ(first.epochs, 8);

  // The same settings must give the same alignment, so the result may not depend on how the
  // threads are timed. The other seed below shows that the seed does reach the search.
  const search_result again = parallel_search(*p.context, p.start, s);
  EXPECT_EQ(again.perm, first.perm);
  EXPECT_EQ(again.fitness, first.fitness);
  s.seed = 6;
  const search_result other = parallel_search(*p.context, p.start, s);
  EXPECT_NE(other.perm, first.perm);
}

// Some cases sit at the edges of the grouping: 5 chains in groups of 2 leave an odd one over, a
// group of 3 has just 2 chains to fill it, and a consensus of one chain has no other chain to
// disagree with.
constexpr scheme_case scheme_cases[] = {
    {"independent_1", 0.0, search_schedule::tracking, 1, 2, false},
    {"independent_3", 0.0, search_schedule::tracking, 3, 2, false},
    {"restart_3", 0.93, search_schedule::tracking, 3, 2, false},
    {"restart_4_sampled", 0.93, search_schedule::sampled, 4, 2, false},
    {"restart_3_EC", 0.93, search_schedule::tracking, 3, 0, false},
    {"restart_3_ICS", 0.93, search_schedule::tracking, 3, 1, false},
    {"restart_3_blended", 0.93, search_schedule::tracking, 3, 2, true},
    {"groups_of_2_of_5", 0.93, search_schedule::tracking, 5, 2, false, 2},
    {"groups_of_3_of_2", 0.93, search_schedule::tracking, 2, 2, false, 3},
    {"consensus_of_3_groups", 0.93, search_schedule::tracking, 6, 2, false, 2, 0.5},
    {"consensus_of_chains", 0.0, search_schedule::tracking, 3, 2, false, 0, 0.4},
    {"consensus_blended", 0.93, search_schedule::tracking, 4, 2, true, 2, 0.5},
    {"consensus_of_one_chain", 0.93, search_schedule::tracking, 1, 2, false, 0, 0.5},
    {"two_rounds_of_groups_with_consensus", 0.93, search_schedule::tracking, 4, 2, false, 2, 0.5, 2},
    {"two_rounds_of_one_chain", 0.0, search_schedule::sampled, 1, 2, false, 0, 0.0, 2},
};

INSTANTIATE_TEST_SUITE_P(Schemes, Search, testing::ValuesIn(scheme_cases),
                         [](const testing::TestParamInfo<scheme_case>& info) {
                           return std::string(info.param.name);
                         });

TEST(SearchHooks, ReportEveryEpochAndTakeAnInjectedAlignment) {
  const search_pair p(80, 200, 30, 60, 2, false, 12);
  search_settings s;
  s.threads = 3;
  s.moves = 20000;
  s.epoch_moves = 4000;
  std::vector<search_progress> reports;
  float injected = 0.0f;
  float best_seen = -1.0f;
  search_hooks hooks;
  hooks.progress = [&reports](const search_progress& r) { reports.push_back(r); };
  hooks.epoch = [&](search_exchange& x) {
    ASSERT_TRUE(is_permutation_of_range(x.best()));
    ASSERT_EQ(p.score(x.best()), x.best_fitness());
    best_seen = std::max(best_seen, x.best_fitness());
    // The zero also serves as the mark that nothing has been injected yet. This works because the
    // known alignment conserves G's interactions and so scores above 0.
    if (injected == 0.0f) {
      x.inject(p.truth);  // the copy of G inside H: far better than anything found so far
      injected = p.score(p.truth);
      // The injected alignment must be the best at once, within the same hook call, not just from
      // the next epoch on.
      ASSERT_EQ(x.best_fitness(), injected);
      ASSERT_EQ(x.best(), p.truth);
    }
  };
  const search_result r = parallel_search(*p.context, p.start, s, hooks);
  ASSERT_EQ(reports.size(), 5u);
  for (std::size_t k = 0; k < reports.size(); ++k) {
    EXPECT_EQ(reports[k].epoch, static_cast<int32_t>(k) + 1);
    // The reported moves are the running total of all three chains: 12000 after the first epoch
    // and 60000 after the fifth.
    EXPECT_EQ(reports[k].moves, static_cast<int64_t>(k + 1) * 4000 * 3);
    EXPECT_GE(reports[k].best_fitness, reports[k].current_fitness);
    EXPECT_GT(reports[k].temperature, 0.0);
    EXPECT_GE(reports[k].acceptance, 0.0);
    EXPECT_LE(reports[k].acceptance, 1.0);
    if (k > 0) {
      EXPECT_GE(reports[k].elapsed, reports[k - 1].elapsed);
    }
  }
  EXPECT_GE(r.fitness, injected);
  EXPECT_EQ(p.score(r.perm), r.fitness);
}

TEST(SearchConsensus, MovesOnlyTheVerticesInDisputeUntilTheRelease) {
  const search_pair p(80, 200, 30, 60, 2, false, 14);
  search_settings s;
  s.threads = 3;
  s.moves = 40000;
  s.epoch_moves = 5000;
  s.seed = 8;
  std::vector<uint8_t> disputed(80, 0);
  for (int32_t i = 0; i < 80; i += 4) disputed[static_cast<std::size_t>(i)] = 1;
  std::vector<std::vector<int32_t>> bests;
  search_hooks hooks;
  // Held after the second epoch, released after the sixth.
  hooks.epoch = [&](search_exchange& x) {
    if (x.progress().epoch == 2) {
      // Every fourth of the 80 vertices is marked, and hold returns how many may move: 20.
      EXPECT_EQ(x.hold(disputed), 20);
    }
    if (x.progress().epoch == 6) x.release();
    bests.push_back(x.best());
  };
  const search_result r = parallel_search(*p.context, p.start, s, hooks);
  ASSERT_EQ(bests.size(), 8u);
  // From the consensus (boundary 2) to the release (boundary 6) only the disputed vertices move.
  for (std::size_t k = 2; k < 6; ++k) {
    for (std::size_t i = 0; i < 80; ++i) {
      if (disputed[i] == 0) {
        ASSERT_EQ(bests[k][i], bests[1][i]) << k << " " << i;
      }
    }
  }
  EXPECT_NE(bests[5], bests[1]);  // the disputed ones did move
  EXPECT_EQ(p.score(r.perm), r.fitness);
  EXPECT_GE(r.fitness, p.score(bests[5]));
}

// Every round runs the schedule again from the start alignment, while the best of all rounds stays
// the best: what the hooks see and what the search returns never falls back to the round's.
TEST(SearchRounds, EachRoundStartsAfreshAndTheBestOfAllRoundsIsKept) {
  const search_pair p(80, 200, 30, 60, 2, false, 16);
  search_settings s;
  s.threads = 3;
  s.moves = 60000;
  s.epoch_moves = 5000;
  s.seed = 3;
  s.rounds = 3;  // 20000 moves each: epochs 1-4, 5-8, 9-12
  s.group_size = 1;
  std::vector<search_progress> reports;
  std::vector<float> hook_bests;
  std::vector<std::vector<int32_t>> hook_perms;
  search_hooks hooks;
  hooks.progress = [&reports](const search_progress& r) { reports.push_back(r); };
  hooks.epoch = [&](search_exchange& x) {
    ASSERT_EQ(p.score(x.best()), x.best_fitness());
    hook_bests.push_back(x.best_fitness());
    hook_perms.push_back(x.best());
  };
  const search_result r = parallel_search(*p.context, p.start, s, hooks);
  ASSERT_EQ(reports.size(), 12u);
  ASSERT_EQ(hook_bests.size(), 12u);
  for (std::size_t k = 1; k < 12; ++k) {
    EXPECT_GE(hook_bests[k], hook_bests[k - 1]) << k;
    EXPECT_EQ(reports[k].best_fitness, hook_bests[k]) << k;
  }
  // Indexes 4 and 8 are epochs 5 and 9, the first of the second and third rounds.
  for (const std::size_t first : {4u, 8u}) {
    // The round's first epoch runs at the schedule's first temperature again, and its chains,
    // started afresh from the start alignment, end it below where they ended the last round.
    EXPECT_NEAR(reports[first].temperature, reports[0].temperature, 1e-9 * reports[0].temperature) << first;
    EXPECT_LT(reports[first].mean_fitness, reports[first - 1].mean_fitness) << first;
  }
  EXPECT_EQ(r.fitness, hook_bests.back());
  EXPECT_EQ(p.score(r.perm), r.fitness);
  EXPECT_EQ(r.moves, int64_t{60000} * 3);

  // The first round is the whole search of its budget, move for move.
  s.rounds = 1;
  s.moves = 20000;
  const search_result alone = parallel_search(*p.context, p.start, s);
  // Index 3 is epoch 4, the last of the first round, before a later round could improve the best.
  EXPECT_EQ(alone.perm, hook_perms[3]);
  EXPECT_EQ(alone.fitness, hook_bests[3]);
}

TEST(SearchRounds, ShareTheWallTimeBudget) {
  const search_pair p(40, 100, 10, 20, 2, false, 14);
  search_settings s;
  s.threads = 2;
  s.seconds = 0.3;
  s.epoch_seconds = 0.04;
  s.rounds = 3;
  s.schedule = search_schedule::sampled;  // the temperature falls with the round's share alone
  std::vector<search_progress> reports;
  search_hooks hooks;
  hooks.progress = [&reports](const search_progress& r) { reports.push_back(r); };
  const search_result r = parallel_search(*p.context, p.start, s, hooks);
  EXPECT_GE(r.seconds, 0.3);
  // The temperature falls through each round and rises only where the next round starts.
  int32_t rises = 0;
  // How many epochs fit into the time varies from run to run, so the test counts the rises instead
  // of looking at fixed epochs. Three rounds have two places where a new one starts, hence two
  // rises.
  for (std::size_t k = 1; k < reports.size(); ++k)
    if (reports[k].temperature > reports[k - 1].temperature) ++rises;
  EXPECT_EQ(rises, 2);
  EXPECT_EQ(p.score(r.perm), r.fitness);
  EXPECT_GE(r.fitness, p.score(p.start));
}

// The budget would allow 1000 epochs, so a count that stays at 3 shows that the hook is not called
// again after it throws. The exception must also reach the caller's thread, and no chain may be
// left waiting, or the call would not return.
TEST(SearchHooks, AHookThatThrowsStopsEveryChainAndPassesTheExceptionOn) {
  const search_pair p(40, 100, 10, 20, 2, false, 13);
  search_settings s;
  s.threads = 4;
  s.moves = 1000000;
  s.epoch_moves = 1000;
  search_hooks hooks;
  int calls = 0;
  hooks.epoch = [&calls](search_exchange&) {
    if (++calls == 3) throw std::runtime_error("stop");
  };
  EXPECT_THROW(parallel_search(*p.context, p.start, s, hooks), std::runtime_error);
  EXPECT_EQ(calls, 3);
}

TEST(Search, RunsForItsWallTimeBudget) {
  const search_pair p(40, 100, 10, 20, 2, false, 14);
  search_settings s;
  s.threads = 2;
  s.seconds = 0.2;
  s.epoch_seconds = 0.05;
  s.group_size = 2;
  const search_result r = parallel_search(*p.context, p.start, s);
  EXPECT_GE(r.seconds, 0.2);  // it runs until its budget is spent, in epochs
  EXPECT_GE(r.epochs, 1);
  EXPECT_GT(r.moves, 0);
  EXPECT_GE(p.score(r.perm), p.score(p.start));
}

// past_deadline: the wall-time budget does not end the search, which goes on (at the end
// temperature) until its stop request is set, here by the epoch hook at a chosen boundary.
TEST(Search, GoesOnPastItsWallTimeBudgetUntilItsHookAsksToStop) {
  const search_pair p(40, 100, 10, 20, 2, false, 14);
  std::atomic<bool> stop{false};
  search_settings s;
  s.threads = 2;
  s.seconds = 0.05;
  s.epoch_seconds = 0.02;
  s.stop = &stop;
  s.past_deadline = true;
  search_hooks hooks;
  double last_temperature = 0.0;
  hooks.epoch = [&](search_exchange& exchange) {
    last_temperature = exchange.progress().temperature;
    // The search must end with exactly this epoch, so the request has to be noticed after the hook
    // returns and before another epoch starts.
    if (exchange.progress().epoch == 12) stop.store(true);
  };
  const search_result r = parallel_search(*p.context, p.start, s, hooks);
  EXPECT_EQ(r.epochs, 12);
  // Twelve epochs of 0.02 seconds take about 0.24 seconds, well past the budget of 0.05; the bound
  // leaves some slack.
  EXPECT_GE(r.seconds, 0.2);
  EXPECT_GT(last_temperature, 0.0);  // the end temperature, not one beyond it
  EXPECT_EQ(r.end_temperature, last_temperature);
  EXPECT_GE(p.score(r.perm), p.score(p.start));
}

// Comparisons with NaN are false, so the search could not tell a better alignment from a worse
// one. It has to hand back the start without spending any of its 1000 moves. The fitness itself is
// not compared, since NaN does not equal itself.
TEST(Search, ReturnsTheStartWhenItsFitnessIsNotANumber) {
  // EC of a G without edges is 0/0 for every alignment.
  const search_pair p(10, 0, 5, 20, 0, false, 15);
  search_settings s;
  s.moves = 1000;
  const search_result r = parallel_search(*p.context, p.start, s);
  EXPECT_EQ(r.perm, p.start);
  EXPECT_EQ(r.moves, 0);
}

}  // namespace
