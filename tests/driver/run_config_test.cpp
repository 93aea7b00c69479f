// Tests of the run configuration's helpers: the elite count, the --memetic preset and the choice of
// its polish.
#include "driver/run_config.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

using namespace zelka;

namespace {

TEST(EliteCount, TruncatesTheSinglePrecisionProductAndNeverPassesP) {
  const struct {
    int32_t size;
    float fraction;
    int32_t elite;
  } cases[] = {{7, 0.5f, 3}, {3, 0.5f, 1}, {7, 0.0f, 0}, {7, 1.0f, 7}, {33554431, 1.0f, 33554431},
               {1, 0.5f, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(elite_count(c.size, c.fraction), c.elite) << c.size << " " << c.fraction;
}

// A missing polish takes over the time limit, which then becomes 0: a limit of 40 turns into
// polish 40.0 and limit 0.0. With a polish given (2.5) the limit stays 40. An explicit local
// search of 0 counts as given and is not replaced by 20.
TEST(MemeticPreset, FillsWhatWasNotGivenAndSplitsATimeLimit) {
  struct row {
    std::optional<int32_t> local_search;
    std::optional<double> polish;
    std::optional<double> time_limit;
    int32_t want_local_search;
    double want_polish;
    std::optional<double> want_time_limit;
  };
  const row rows[] = {
      {std::nullopt, std::nullopt, std::nullopt, 20, 30.0, std::nullopt},
      {std::nullopt, std::nullopt, 40.0, 20, 40.0, 0.0},
      {5, std::nullopt, std::nullopt, 5, 30.0, std::nullopt},
      {std::nullopt, 2.5, 40.0, 20, 2.5, 40.0},
      {0, 1.0, std::nullopt, 0, 1.0, std::nullopt},
  };
  for (const row& r : rows) {
    run_config config;
    config.search.local_search = r.local_search;
    config.search.polish = r.polish;
    config.search.time_limit = r.time_limit;
    config.search.generations = 9;
    const run_config preset = memetic_preset(config);
    EXPECT_EQ(preset.search.local_search, r.want_local_search);
    EXPECT_EQ(preset.search.polish, r.want_polish);
    EXPECT_EQ(preset.search.time_limit, r.want_time_limit);
    EXPECT_EQ(preset.search.generations, 9) << "everything else stays";
    EXPECT_TRUE(preset.search.quality_polish);
    EXPECT_FALSE(config.search.quality_polish);
  }
}

// The --quality polish is the memetic search on 4 threads or more, from 30 s of wall time or from
// 50,000 moves per annealer and G protein; other polishes anneal in restart groups.
TEST(QualityMemetic, PaysFromItsShortestBudget) {
  struct row {
    std::optional<double> polish;
    std::optional<int64_t> moves;
    int32_t source_vertices;
    bool pays;
    // Rows that leave this out run with 4 threads, the smallest count that can pay.
    int32_t threads = 4;
  };
  // For 4 vertices the bound is 4 * 50,000 = 200,000 moves, so 199,999 just misses. With both
  // budgets set the moves decide: 600 s would pass, but 30,000 moves for 593 vertices do not. A
  // vertex count of -1 rules out a move budget but not a time budget.
  const row rows[] = {
      {30.0, std::nullopt, 2390, true},        {29.9, std::nullopt, 2390, false},
      {std::nullopt, std::nullopt, 10, false}, {1800.0, std::nullopt, -1, true},
      {std::nullopt, 200000, 4, true},         {std::nullopt, 199999, 4, false},
      {600.0, 30000, 593, false},              {std::nullopt, 200000, -1, false},
      {300.0, std::nullopt, 2390, false, 3},   {300.0, std::nullopt, 2390, true, 15},
  };
  for (const row& r : rows) {
    search_config search;
    search.polish = r.polish;
    search.polish_moves = r.moves;
    search.threads = r.threads;
    EXPECT_EQ(quality_memetic_pays(search, r.source_vertices), r.pays)
        << r.polish.value_or(-1) << " " << r.moves.value_or(-1) << " " << r.source_vertices;
  }
}

}  // namespace
