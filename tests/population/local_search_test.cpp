// Hill climbing of children inside the generation step: children are scored exactly as any child,
// a threaded run is reproducible, and the search finds better alignments.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "population/initial.hpp"
#include "population/step.hpp"
#include "support/checks.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using zt::same_bits;

using zt::edge_list;
using zt::messy_edges;

struct fixture {
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  carrier settings;
  fixture() {
    std::mt19937 rng(17);
    G = zt::make_simple_graph(40, messy_edges(rng, 40, 120));
    H = zt::make_simple_graph(55, messy_edges(rng, 55, 170));
    settings.measure = edge_measure::s3;
  }
};

// Runs `generations` steps from a seeded random start and returns the ranked permutations.
// twin: the children climb on the plain twin (move_exchange) instead of the fast deltas.
std::vector<std::vector<int32_t>> run(const fixture& f, int32_t threads, int32_t attempts,
                                      int32_t generations, bool twin = false) {
  std::srand(4242);
  auto pop = population_random(f.settings, 12, 4, *f.G, *f.H, threads);
  population_local_search_enable(*pop, f.settings, attempts);
  EXPECT_NE(pop->climb_context, nullptr);
  if (twin) pop->climb_context.reset();
  for (int32_t g = 1; g <= generations; ++g) population_step_roulette(*pop, f.settings, g, 4242u);
  // Every ranked member carries the scores a fresh scoring gives its permutation.
  auto space = compute_aux_space_malloc(*f.G, *f.H);
  std::vector<std::vector<int32_t>> perms;
  for (int32_t i = 0; i < pop->size; ++i) {
    alignment& a = *pop->alignments[i];
    alignment fresh;
    fresh.domain = a.domain;
    fresh.range = a.range;
    fresh.perm = std::make_unique<permutation>(*a.perm);
    alignment_compute(fresh, f.settings, *space);
    EXPECT_EQ(a.conserved_edges, fresh.conserved_edges);
    EXPECT_EQ(a.union_edges, fresh.union_edges);
    EXPECT_TRUE(same_bits(a.score, fresh.score));
    perms.push_back(a.perm->values);
  }
  return perms;
}

TEST(LocalSearch, ChildrenAreScoredAsAFreshScoringWouldScoreThemOnOneAndOnThreeThreads) {
  const fixture f;
  run(f, 1, 30, 6);
  run(f, 3, 30, 6);
}

TEST(LocalSearch, ClimbsOnTheFastDeltasToTheChildrenOfTheTwinOnOneAndOnThreeThreads) {
  const fixture f;
  for (int32_t threads : {1, 3}) EXPECT_EQ(run(f, threads, 30, 6), run(f, threads, 30, 6, true)) << threads;
}

TEST(LocalSearch, AThreadedRunWithFixedSeedsIsReproducible) {
  const fixture f;
  EXPECT_EQ(run(f, 3, 25, 5), run(f, 3, 25, 5));
}

TEST(LocalSearch, ImprovesTheBestScoreOverThePlainSearchOnTheSameSeeds) {
  const fixture f;
  auto best_of = [&](int32_t attempts) {
    std::srand(99);
    auto pop = population_random(f.settings, 12, 4, *f.G, *f.H, 1);
    population_local_search_enable(*pop, f.settings, attempts);
    for (int32_t g = 1; g <= 10; ++g) population_step_roulette(*pop, f.settings, g, 99u);
    return pop->alignments[0]->score;
  };
  EXPECT_GT(best_of(200), best_of(0));
}

}  // namespace
