// Tests of the random sources and the run's seed.
#include "permutation/random.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

using namespace zelka;

namespace {

// Pins down the values the random sources yield and which generator each one advances. The helper
// reads any source through the random_source interface, and expected streams come from seeding
// rand() and recording its output, then seeding again to rewind it. While a run_random_scope is
// open, main_draw and process_random on that thread share the scope's stream; outside one, they
// use rand().
std::vector<int32_t> stream(random_source& rng, int count) {
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(rng.draw());
  return values;
}

TEST(WorkerRandom, DrawsNonNegativeValuesBelowTwoToTheThirtyFirst) {
  for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu, 0x80000000u}) {
    worker_random rng(seed);
    bool high_half = false;
    for (int i = 0; i < 20000; ++i) {
      // Held in 64 bits because the bound 2^31 does not fit in int32_t.
      const int64_t v = rng.draw();
      ASSERT_GE(v, 0);
      ASSERT_LT(v, int64_t{1} << 31);
      // Values from 2^30 up form the upper half of the range; at least one must turn up in the
      // 20000 draws.
      high_half |= v >= (int64_t{1} << 30);
    }
    EXPECT_TRUE(high_half) << "the draws reach the top of their range";
  }
}

TEST(WorkerRandom, TheSameSeedGivesTheSameStreamAndAnotherSeedAnother) {
  worker_random a(12345), b(12345), c(12346);
  const auto sa = stream(a, 1000), sb = stream(b, 1000), sc = stream(c, 1000);
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
}

TEST(WorkerRandom, LeavesTheProcessWideGeneratorAlone) {
  std::srand(3);
  const int first = std::rand();
  // Rewound before the worker is constructed, so the check covers its seeding as well as its
  // draws.
  std::srand(3);
  worker_random rng(3);
  stream(rng, 100);
  EXPECT_EQ(std::rand(), first);
}

TEST(ProcessRandom, DrawsTheProcessWideRandStream) {
  std::srand(21);
  std::vector<int32_t> expected;
  for (int i = 0; i < 50; ++i) expected.push_back(std::rand());
  std::srand(21);
  process_random rng;
  EXPECT_EQ(stream(rng, 50), expected);
}

TEST(SeedOrClock, IsTheGivenSeedOrTheClocksSecondsWithoutOne) {
  EXPECT_EQ(seed_or_clock(77u), 77u);
  EXPECT_EQ(seed_or_clock(0xFFFFFFFFu), 0xFFFFFFFFu);
  // Zero is a seed like any other; only an absent value selects the clock.
  EXPECT_EQ(seed_or_clock(0u), 0u);
  // The clock may tick during the call, so the result is bracketed by two readings instead of
  // compared with one.
  const auto before = static_cast<uint32_t>(std::time(nullptr));
  const uint32_t seconds = seed_or_clock(std::nullopt);
  const auto after = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

TEST(RunRandomScope, DrawsExactlyWhatRandDrawsAfterSrandOfTheSameSeed) {
  for (uint32_t seed : {0u, 1u, 7u, 1700000000u, 0xFFFFFFFFu}) {
    std::srand(seed);
    std::vector<int32_t> expected;
    for (int i = 0; i < 2000; ++i) expected.push_back(std::rand());
    // A second seed marks a known position in rand(), which must be unchanged once the scope has
    // closed.
    std::srand(99);
    const int next_of_rand = std::rand();
    std::srand(99);
    std::vector<int32_t> drawn;
    {
      const run_random_scope scope(seed);
      for (int i = 0; i < 1000; ++i) drawn.push_back(main_draw());
      // Continues the scope's stream at its 1001st value, where main_draw stopped.
      process_random rng;
      for (int i = 0; i < 1000; ++i) drawn.push_back(rng.draw());
    }
    EXPECT_EQ(drawn, expected) << seed;
    EXPECT_EQ(std::rand(), next_of_rand) << "the process-wide rand() is left alone";
  }
}

TEST(RunRandomScope, NestsAndFallsBackToRandOutsideEveryScope) {
  std::srand(5);
  const int first = std::rand();
  std::srand(5);
  {
    const run_random_scope outer(11);
    const int32_t a = main_draw();
    {
      const run_random_scope inner(11);
      // Equal seeds make this a real test: had the inner scope shared the outer stream, it would
      // return the second value, not a.
      EXPECT_EQ(main_draw(), a) << "the inner scope has a stream of its own";
    }
    std::srand(11);
    // Skips the first value, which the outer scope has already drawn as a.
    std::rand();
    EXPECT_EQ(main_draw(), std::rand()) << "the outer stream goes on where it was";
  }
  std::srand(5);
  EXPECT_EQ(main_draw(), first);
}

TEST(RunRandomScope, ServesOnlyTheThreadThatOpenedIt) {
  std::vector<int32_t> on_threads[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    // Each thread appends only to its own vector, so no lock is needed; the vectors are read after
    // both joins.
    threads[t] = std::thread([&on_threads, t] {
      const run_random_scope scope(42);
      for (int i = 0; i < 500; ++i) on_threads[t].push_back(main_draw());
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(on_threads[0], on_threads[1]) << "two runs side by side draw the same stream";
  std::srand(42);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(on_threads[0][static_cast<std::size_t>(i)], std::rand()) << i;
}

}  // namespace
