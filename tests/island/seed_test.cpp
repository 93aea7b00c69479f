// The seeds of the islands.
#include "island/seed.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

TEST(IslandSeed, RankZeroKeepsTheJobSeedSoOneRankRunsAsZelka) {
  for (const uint32_t seed : {0u, 7u, 2024u, 4294967295u}) EXPECT_EQ(zelka::island_seed(seed, 0), seed);
}

TEST(IslandSeed, RanksStepByTheGoldenRatioModuloTwoToThe32) {
  struct row {
    uint32_t seed;
    int rank;
    uint32_t expected;
  };
  const row rows[] = {
      {0u, 1, 0x9E3779B9u},
      {7u, 1, 0x9E3779C0u},
      {0u, 2, 0x3C6EF372u},  // 2 x 0x9E3779B9 wraps
      {4294967295u, 1, 0x9E3779B8u},
  };
  for (const row& r : rows)
    EXPECT_EQ(zelka::island_seed(r.seed, r.rank), r.expected) << r.seed << " " << r.rank;
}

TEST(IslandSeed, WorkerStreamsOfSixtyFourRanksStayApartForMillionsOfGenerations) {
  // Worker k of a rank breeding generation g seeds with (rank seed + g) XOR k, k < 64: two ranks
  // can only share a stream when their seeds lie closer than the generations plus 64.
  constexpr int ranks = 64;
  for (const uint32_t seed : {0u, 12345u, 4294967295u}) {
    std::set<uint32_t> seeds;
    for (int r = 0; r < ranks; ++r) seeds.insert(zelka::island_seed(seed, r));
    ASSERT_EQ(seeds.size(), static_cast<std::size_t>(ranks));
    uint32_t closest = UINT32_MAX;
    for (const uint32_t a : seeds)
      for (const uint32_t b : seeds)
        if (a != b) closest = std::min(closest, static_cast<uint32_t>(a - b));
    EXPECT_GT(closest, 10'000'000u);
  }
}

}  // namespace
