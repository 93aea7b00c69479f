// The memetic search and the repair of lost interactions: valid, exactly scored, never worse and
// (under a move budget) reproducible alignments; the population's children and what it takes in;
// the lost interactions a repair starts from and the repairs that win them back.
#include "search/memetic.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "search/repair.hpp"
#include "support/search_pair.hpp"

namespace {

using namespace zelka;
using zt::is_permutation_of_range;
using zt::search_pair;

struct memetic_case {
  const char* name;
  int32_t threads;
  int32_t measure;
  bool node_matrix;
  int32_t members;
  double disputed_share;
  double repair_share;
  bool crossover = true;
  double final_repair_share = 0.0;
  double apart_share = 1.0;
};

class Memetic : public testing::TestWithParam<memetic_case> {};

TEST_P(Memetic, ReturnsABetterExactlyScoredPermutationAndRepeatsItselfUnderAMoveBudget) {
  const memetic_case c = GetParam();
  const search_pair p(80, 200, 30, 60, c.measure, c.node_matrix, 21);
  search_settings s;
  s.moves = 60000;
  s.epoch_moves = 2000;  // 30 epochs
  s.seed = 9;
  s.schedule_samples = 1000;  // every task samples its schedule
  memetic_settings m;
  m.members = c.members;
  m.first_share = 0.3;
  m.child_share = 0.1;
  m.disputed_share = c.disputed_share;
  m.repair_share = c.repair_share;
  m.crossover = c.crossover;
  m.final_repair_share = c.final_repair_share;
  m.apart_share = c.apart_share;
  s.group_size = 2;
  worker_pool pool(c.threads);
  memetic_counts counts;
  const search_result first = memetic_search(*p.context, p.start, s, m, pool, {}, &counts);
  ASSERT_TRUE(is_permutation_of_range(first.perm));
  const float fresh = p.score(first.perm);
  if (c.node_matrix) {
    EXPECT_NEAR(fresh, first.fitness, 1e-5);
  } else {
    EXPECT_EQ(fresh, first.fitness);
  }
  EXPECT_GT(fresh, p.score(p.start));
  EXPECT_EQ(first.moves, int64_t{60000} * c.threads);
  EXPECT_EQ(first.epochs, 30);
  // After the first members, every chain breeds children (or repairs) until the budget ends, unless
  // the members share no structure (apart_share 0: never), when the chains anneal on instead.
  EXPECT_EQ(counts.apart, c.apart_share == 0.0);
  if (counts.apart) {
    EXPECT_EQ(counts.children, 0);
  } else {
    EXPECT_GT(counts.children + counts.repairs, 0);
  }
  EXPECT_LE(counts.taken, counts.children);
  if (c.repair_share >= 1.0) {
    EXPECT_EQ(counts.children, 0);
  }

  memetic_counts again_counts;
  const search_result again = memetic_search(*p.context, p.start, s, m, pool, {}, &again_counts);
  EXPECT_EQ(again.perm, first.perm);
  EXPECT_EQ(again.fitness, first.fitness);
  EXPECT_EQ(again_counts.taken, counts.taken);
  EXPECT_EQ(again_counts.merges, counts.merges);
  s.seed = 10;
  const search_result other = memetic_search(*p.context, p.start, s, m, pool);
  EXPECT_NE(other.perm, first.perm);
}

constexpr memetic_case memetic_cases[] = {
    {"one_chain", 1, 2, false, 0, 0.6, 0.0},
    {"three_chains", 3, 2, false, 0, 0.6, 0.0},
    {"three_chains_EC", 3, 0, false, 0, 0.6, 0.0},
    {"three_chains_ICS", 3, 1, false, 0, 0.6, 0.0},
    {"blended", 3, 2, true, 0, 0.6, 0.0},
    {"more_members_than_chains", 2, 2, false, 6, 0.6, 0.0},
    {"nothing_held", 3, 2, false, 0, 0.0, 0.0},
    {"repairs_only", 3, 2, false, 0, 0.6, 1.0},
    {"without_crossover", 3, 2, false, 0, 0.6, 0.0, false},
    {"final_repairs", 4, 2, false, 0, 0.6, 0.0, true, 0.4},
    {"final_repairs_blended", 3, 2, true, 0, 0.6, 0.0, true, 0.4},
    {"members_apart_anneal_on", 4, 2, false, 0, 0.6, 0.0, true, 0.0, 0.0},
    {"members_apart_then_repairs", 4, 2, false, 0, 0.6, 0.0, true, 0.2, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Settings, Memetic, testing::ValuesIn(memetic_cases),
                         [](const testing::TestParamInfo<memetic_case>& info) { return std::string(info.param.name); });

TEST(MemeticHooks, ReportEveryEpochNeverLoseTheBestAndTakeAnInjectedAlignment) {
  const search_pair p(80, 200, 30, 60, 2, false, 22);
  search_settings s;
  s.moves = 40000;
  s.epoch_moves = 4000;
  memetic_settings m;
  m.child_share = 0.1;
  worker_pool pool(3);
  std::vector<float> bests;
  bool injected = false;
  search_hooks hooks;
  hooks.epoch = [&](search_exchange& x) {
    ASSERT_TRUE(is_permutation_of_range(x.best()));
    ASSERT_EQ(p.score(x.best()), x.best_fitness());
    if (!bests.empty()) {
      ASSERT_GE(x.best_fitness(), bests.back());
    }
    if (x.progress().epoch == 5 && !injected) {
      x.inject(p.truth);  // the copy of G inside H: far better than anything found so far
      injected = true;
      ASSERT_EQ(x.best(), p.truth);
    }
    bests.push_back(x.best_fitness());
  };
  const search_result r = memetic_search(*p.context, p.start, s, m, pool, hooks);
  ASSERT_EQ(bests.size(), 10u);
  EXPECT_GE(r.fitness, p.score(p.truth));
  EXPECT_EQ(p.score(r.perm), r.fitness);
}

TEST(Memetic, EndsAtItsStopRequestWithTheBestSoFar) {
  const search_pair p(40, 100, 10, 20, 2, false, 23);
  std::atomic<bool> stop{false};
  search_settings s;
  s.seconds = 60.0;
  s.epoch_seconds = 0.01;
  s.stop = &stop;
  search_hooks hooks;
  hooks.epoch = [&stop](search_exchange& x) {
    if (x.progress().epoch == 20) stop.store(true);
  };
  worker_pool pool(2);
  const search_result r = memetic_search(*p.context, p.start, s, memetic_settings{}, pool, hooks);
  EXPECT_EQ(r.epochs, 20);
  EXPECT_LT(r.seconds, 30.0);
  EXPECT_EQ(p.score(r.perm), r.fitness);
  EXPECT_GE(r.fitness, p.score(p.start));
}

// A resumed search reports the shares of the whole budget, and the memetic search breeds from the
// members it was given at once: with first members taking 90% of the budget, a fresh search breeds
// no child in its last tenth's two epochs, a resumed one breeds from its first boundary on.
TEST(ResumedSearch, ReportsTheWholeBudgetsSharesAndBreedsFromItsMembersAtOnce) {
  const search_pair p(80, 200, 30, 60, 2, false, 24);
  search_settings s;
  s.moves = 40000;
  s.epoch_moves = 4000;
  memetic_settings m;
  m.first_share = 0.9;
  m.child_share = 0.02;
  worker_pool pool(2);
  memetic_counts fresh_counts;
  std::vector<std::vector<int32_t>> members;
  search_hooks fresh_hooks;
  fresh_hooks.epoch = [&](search_exchange& x) {
    if (x.progress().epoch == 9) members = x.members();
  };
  const search_result fresh = memetic_search(*p.context, p.start, s, m, pool, fresh_hooks, &fresh_counts);
  EXPECT_EQ(fresh_counts.children, 0);
  ASSERT_GE(members.size(), 2u);
  // Best first: the best so far at that boundary, which the search's result does not fall below.
  EXPECT_GE(fresh.fitness, p.score(members.front()));
  for (const auto& perm : members) EXPECT_LE(p.score(perm), p.score(members.front()));

  s.resumed_share = 0.5;
  s.moves = 20000;
  m.resumed_members = members;
  std::vector<double> shares;
  search_hooks hooks;
  hooks.progress = [&shares](const search_progress& r) { shares.push_back(r.share); };
  memetic_counts counts;
  const search_result resumed = memetic_search(*p.context, members.front(), s, m, pool, hooks, &counts);
  ASSERT_EQ(shares.size(), 5u);
  for (std::size_t k = 0; k < shares.size(); ++k) EXPECT_DOUBLE_EQ(shares[k], 0.5 + 0.1 * static_cast<double>(k + 1));
  EXPECT_GT(counts.children, 0);
  EXPECT_GE(resumed.fitness, p.score(members.front()));
  EXPECT_EQ(p.score(resumed.perm), resumed.fitness);

  // The restart scheme's shares go on from the resumed share too.
  shares.clear();
  parallel_search(*p.context, members.front(), s, pool, hooks);
  ASSERT_EQ(shares.size(), 5u);
  EXPECT_DOUBLE_EQ(shares.front(), 0.6);
  EXPECT_DOUBLE_EQ(shares.back(), 1.0);
}

// The lost interactions of an alignment are exactly G's interactions whose images do not interact.
TEST(LostEdges, AreTheInteractionsOfGWhoseImagesDoNotInteract) {
  for (const uint32_t seed : {31u, 32u, 33u}) {
    const search_pair p(60, 150, 20, 40, 2, false, seed);
    delta_state state;
    delta_state_init(state, *p.context, p.start);
    const auto lost = delta_state_lost_edges(state);
    int32_t expected = 0;
    for (int32_t x = 0; x < p.G->vertex_count; ++x) {
      for (int32_t y = x + 1; y < p.G->vertex_count; ++y) {
        const int32_t a = p.start[static_cast<std::size_t>(x)];
        const int32_t b = p.start[static_cast<std::size_t>(y)];
        if (pair_index_source_count(*p.index, x, y) > 0 && pair_index_target_count(*p.index, a, b) == 0) {
          ASSERT_NE(std::find(lost.begin(), lost.end(), std::make_pair(x, y)), lost.end()) << x << " " << y;
          ++expected;
        }
      }
    }
    EXPECT_EQ(static_cast<int32_t>(lost.size()), expected);
    EXPECT_EQ(static_cast<int32_t>(lost.size()), p.G->edge_count - state.conserved);
    delta_state_init(state, *p.context, p.truth);
    EXPECT_TRUE(delta_state_lost_edges(state).empty());
  }
}

// Two proteins of the known alignment swapped lose the interactions at them; a repair grown from
// those finds the swap back.
TEST(Repair, WinsBackWhatASwapOfTwoProteinsLostAndKeepsItsCountsExact) {
  const search_pair p(80, 240, 20, 40, 2, false, 34);
  std::vector<int32_t> start = p.truth;
  std::swap(start[3], start[41]);
  annealer chain;
  annealer_start(chain, *p.context, move_mix{}, start, 5);
  const float broken = chain.current;
  ASSERT_FALSE(delta_state_lost_edges(chain.state).empty());
  const repair_counts counts = repair_run(chain, repair_settings{}, 200000, {});
  EXPECT_GT(counts.regions, 0);
  EXPECT_GE(counts.improved, 1);
  EXPECT_GT(chain.current, broken);
  EXPECT_TRUE(delta_state_lost_edges(chain.state).empty());
  // The chain's counts are those of a fresh count of its alignment.
  delta_state fresh;
  delta_state_init(fresh, *p.context, chain.state.image);
  EXPECT_EQ(fresh.conserved, chain.state.conserved);
  EXPECT_EQ(fresh.induced, chain.state.induced);
  EXPECT_EQ(p.score(chain.state.image), chain.current);
}

TEST(Repair, NeverLowersTheFitnessAndStopsWhenNothingIsLost) {
  const search_pair p(60, 150, 20, 40, 2, false, 35);
  annealer chain;
  annealer_start(chain, *p.context, move_mix{}, p.start, 6);
  float before = chain.current;
  for (int round = 0; round < 20; ++round) {
    repair_settings settings;
    settings.depth = round % 3;
    settings.max_region = 4 + round;
    settings.region_moves = 500;
    repair_run(chain, settings, 2000, {});
    ASSERT_GE(chain.current, before) << round;
    ASSERT_EQ(p.score(chain.state.image), chain.current) << round;
    before = chain.current;
  }
  annealer_reset(chain, p.truth);
  const repair_counts none = repair_run(chain, repair_settings{}, 10000, {});
  EXPECT_EQ(none.regions, 0);
  EXPECT_EQ(none.moves, 0);
}

}  // namespace
