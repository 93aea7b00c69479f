// When the islands meet: the plan of the next meeting and each rank's wish to stop.
#pragma once

#include <cstdint>
#include <optional>

namespace zelka {

// How often the islands meet to exchange their best alignment.
struct migration_rule {
  // --migrate: about every so many seconds of wall time (> 0), planned from the slowest rank's
  // time per generation.
  double every_seconds = 0.0;
  // --migrate-generations: after every N-th generation (> 0). Wins over every_seconds: meetings
  // then fall on fixed generations, so that a seeded run repeats exactly.
  std::optional<int32_t> every_generations;
};

// The settled default of --migrate (see doc/cluster.md).
inline constexpr double default_migrate_seconds = 10.0;

// What the ranks agreed on at a meeting, as far as the plan of the next one needs it.
struct meeting_clock {
  int32_t generation = 0;               // the generation the meeting followed (0: the first one)
  double elapsed = 0.0;                 // the slowest rank's seconds since its start
  double seconds_per_generation = 0.0;  // the slowest rank's mean time per generation (0: none yet)
};

// The generation after which the islands meet next, from values every rank holds alike (so all
// ranks plan the same meeting without talking): after every_generations more generations, or
// after as many as the slowest rank needs for every_seconds (at least one; one while no rate is
// known), no later than the next generation with periodic output (period > 0: the multiples of
// period), no later than the generation in which the slowest rank passes the time limit, and no
// later than the last generation. Returns a generation in clock.generation + 1 .. generations;
// generations when clock.generation >= generations.
int32_t island_next_meeting(const migration_rule& rule, int32_t generations, int32_t period,
                            std::optional<double> time_limit, const meeting_clock& clock);

// Whether one rank wants to end the generations at a meeting after `generation`: the last
// generation is done, or its own clock is past the time limit.
bool island_wants_stop(int32_t generation, int32_t generations, std::optional<double> time_limit,
                       double elapsed);

}  // namespace zelka
