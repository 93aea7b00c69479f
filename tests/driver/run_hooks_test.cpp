// A caller taking part in a run through run_hooks: when each hook is called, a hook that ends
// the generations, and members changed by the hooks reaching the final results.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "driver/run.hpp"
#include "population/migrant.hpp"
#include "support/random_pair.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

run_config pair_config(const zt::temp_dir& dir, int32_t generations) {
  run_config config;
  config.networks.source = (dir / "g.txt").string();
  config.networks.target = (dir / "h.sif").string();
  config.population.size = 8;
  config.population.elite = 4;
  config.search.measure = edge_measure::s3;
  config.search.generations = generations;
  config.search.seed = 3u;
  config.output.prefix = (dir / "out").string();
  config.output.frequency = 0;
  config.output.results = false;
  return config;
}

TEST(RunHooks, EmptyHooksRunExactlyAsTheRunWithout) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  const run_config config = pair_config(dir, 12);
  run_result plain;
  run_result hooked;
  zt::capture([&] { plain = driver_run(config); });
  zt::capture([&] { hooked = driver_run(config, run_hooks{}); });
  EXPECT_EQ(hooked.best_permutation, plain.best_permutation);
  EXPECT_EQ(hooked.generations_run, 12);
}

TEST(RunHooks, ReadyThenEveryGenerationThenBeforeFinalWithTheClockRising) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  std::vector<std::string> calls;
  double last = -1.0;
  bool clock_rises = true;
  const auto seen = [&](const std::string& what, double elapsed) {
    calls.push_back(what);
    if (elapsed < last) clock_rises = false;
    last = elapsed;
  };
  run_hooks hooks;
  hooks.ready = [&](population& pop, const carrier&, double elapsed) {
    EXPECT_EQ(pop.size, 8);
    seen("ready", elapsed);
  };
  hooks.after_generation = [&](int32_t generation, population&, const carrier&, double elapsed) {
    seen("generation " + std::to_string(generation), elapsed);
    return false;
  };
  hooks.before_final = [&](population&, const carrier&, double elapsed) { seen("final", elapsed); };
  run_result result;
  zt::capture([&] { result = driver_run(pair_config(dir, 3), hooks); });
  EXPECT_EQ(calls,
            (std::vector<std::string>{"ready", "generation 1", "generation 2", "generation 3", "final"}));
  EXPECT_TRUE(clock_rises);
  EXPECT_EQ(result.generations_run, 3);
}

TEST(RunHooks, AfterGenerationEndsTheGenerationsAndAloneAppliesTheTimeLimit) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  run_config config = pair_config(dir, 1000);
  config.search.time_limit = 1e-9;  // past at once: without the hook the run would end after generation 1
  run_hooks hooks;
  hooks.after_generation = [](int32_t generation, population&, const carrier&, double) {
    return generation == 5;
  };
  run_result result;
  zt::capture([&] { result = driver_run(config, hooks); });
  EXPECT_EQ(result.generations_run, 5);
}

TEST(RunHooks, AnAlignmentTakenInBeforeTheFinalFilesIsTheFinalBest) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  // h.sif holds g.txt's edges renamed, in the same numbering: the identity conserves every edge.
  std::vector<int32_t> identity(36);
  for (int32_t k = 0; k < 36; ++k) identity[static_cast<std::size_t>(k)] = k;
  run_hooks hooks;
  hooks.before_final = [&](population& pop, const carrier& c, double) {
    population_take_in(pop, c, identity);
  };
  run_result result;
  zt::capture([&] { result = driver_run(pair_config(dir, 2), hooks); });
  EXPECT_EQ(result.best_permutation, identity);
  EXPECT_EQ(result.best.conserved_edges, 60);
}

// The polish-epoch hook: called at every boundary with the polish's settings, the last generation
// and a scorer; its true answer ends a wall-time polish there, long before (or after) its time;
// the final best is at least an alignment injected there.
TEST(RunHooks, PolishEpochSeesEveryBoundaryEndsAWallTimePolishAndInjects) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  run_config config = pair_config(dir, 2);
  config.search.polish = 100.0;
  std::vector<int32_t> identity(36);
  for (int32_t k = 0; k < 36; ++k) identity[static_cast<std::size_t>(k)] = k;
  std::vector<int32_t> epochs;
  float identity_score = 0.0f;
  run_hooks hooks;
  hooks.polish_epoch = [&](polish_boundary& b) {
    epochs.push_back(b.exchange.progress().epoch);
    EXPECT_EQ(b.generation, 2);
    EXPECT_EQ(b.settings.seconds, 100.0);
    const alignment& scored = b.score(identity);
    EXPECT_EQ(scored.conserved_edges, 60);
    identity_score = scored.score;
    if (epochs.size() == 2) {
      b.exchange.inject(identity);
      EXPECT_GE(b.exchange.best_fitness(), identity_score);
    }
    return epochs.size() == 3;
  };
  run_result result;
  const auto started = std::chrono::steady_clock::now();
  zt::capture([&] { result = driver_run(config, hooks); });
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 50.0);
  EXPECT_EQ(epochs, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_GE(result.best.score, identity_score);
}

}  // namespace
