// When the islands meet and when they stop.
#include "island/schedule.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using zelka::meeting_clock;
using zelka::migration_rule;

// Only the generation interval is set; the other fields of the rule keep their defaults.
migration_rule every_generations(int32_t n) {
  migration_rule rule;
  rule.every_generations = n;
  return rule;
}

migration_rule every_seconds(double s) {
  migration_rule rule;
  rule.every_seconds = s;
  return rule;
}

TEST(IslandNextMeeting, FollowsTheRuleAndItsCaps) {
  struct row {
    const char* what;
    migration_rule rule;
    int32_t generations;
    int32_t period;
    std::optional<double> time_limit;
    // In order: the generation reached, the seconds elapsed and the seconds one generation takes,
    // where 0.0 means no rate is known yet.
    meeting_clock clock;
    // The generation number to meet at, counted from the start of the run and not from the clock's
    // generation.
    int32_t expected;
  };
  // Intervals round down and time limits round up: 10 s at 0.3 s is 33 generations, so from 1 the
  // meeting is at 34; 1 s left at 0.3 s is 4, so from 10 it is at 14. The last row divides 1e300
  // by 1e-300, which overflows a double, so the cap must apply before the conversion to int32_t.
  const row rows[] = {
      {"every 5 generations from the start", every_generations(5), 100, 0, std::nullopt, {0, 0.1, 0.0}, 5},
      {"every 5 generations later on", every_generations(5), 100, 0, std::nullopt, {35, 9.0, 0.2}, 40},
      {"the last generation caps", every_generations(5), 12, 0, std::nullopt, {10, 9.0, 0.2}, 12},
      {"a periodic output caps", every_generations(5), 100, 7, std::nullopt, {5, 1.0, 0.2}, 7},
      {"a periodic output at the plan keeps it",
       every_generations(5),
       100,
       10,
       std::nullopt,
       {5, 1.0, 0.2},
       10},
      {"seconds before any rate: after one generation",
       every_seconds(10.0),
       100,
       0,
       std::nullopt,
       {0, 0.5, 0.0},
       1},
      {"seconds over the slowest rate, rounded down",
       every_seconds(10.0),
       1000,
       0,
       std::nullopt,
       {1, 0.5, 0.3},
       34},
      {"seconds shorter than a generation: the next one",
       every_seconds(0.1),
       1000,
       0,
       std::nullopt,
       {4, 2.0, 0.5},
       5},
      {"the time limit caps, rounded up", every_seconds(10.0), 1000, 0, 5.0, {10, 4.0, 0.3}, 14},
      {"past the time limit: the next generation", every_generations(50), 1000, 0, 5.0, {10, 6.0, 0.3}, 11},
      {"the time limit caps the generation rule too",
       every_generations(50),
       1000,
       0,
       5.0,
       {10, 4.0, 0.25},
       14},
      {"at the last generation: the last generation",
       every_generations(5),
       20,
       0,
       std::nullopt,
       {20, 3.0, 0.1},
       20},
      {"a huge interval stays in range",
       every_seconds(1e300),
       2147483647,
       0,
       std::nullopt,
       {1, 0.0, 1e-300},
       2147483647},
  };
  for (const row& r : rows)
    EXPECT_EQ(zelka::island_next_meeting(r.rule, r.generations, r.period, r.time_limit, r.clock), r.expected)
        << r.what;
}

// All nine clocks give 16 + 8 = 24, so ranks of unequal speed plan the same meeting. This holds
// without a time limit; with one, elapsed time and rate can bring the meeting forward.
TEST(IslandNextMeeting, GenerationRuleGivesTheSameMeetingsWhateverTheClockSays) {
  for (const double elapsed : {0.0, 3.0, 1e6})
    for (const double rate : {0.0, 0.001, 100.0})
      EXPECT_EQ(zelka::island_next_meeting(every_generations(8), 100, 0, std::nullopt, {16, elapsed, rate}),
                24);
}

// The limit is strict: 2.0 s of 2.0 goes on and 2.1 stops. Without a limit even 1e9 s goes on, and
// a run of 0 generations stops at once.
TEST(IslandWantsStop, AtTheLastGenerationOrPastTheTimeLimit) {
  struct row {
    int32_t generation;
    int32_t generations;
    std::optional<double> time_limit;
    double elapsed;
    bool expected;
  };
  const row rows[] = {
      {5, 10, std::nullopt, 1e9, false}, {10, 10, std::nullopt, 0.0, true}, {0, 0, std::nullopt, 0.0, true},
      {5, 10, 2.0, 1.9, false},          {5, 10, 2.0, 2.0, false},          {5, 10, 2.0, 2.1, true},
  };
  for (const row& r : rows)
    EXPECT_EQ(zelka::island_wants_stop(r.generation, r.generations, r.time_limit, r.elapsed), r.expected)
        << r.generation << "/" << r.generations << " at " << r.elapsed;
}

}  // namespace
