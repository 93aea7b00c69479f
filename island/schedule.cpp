// When the islands meet.
#include "island/schedule.hpp"

#include <algorithm>
#include <cmath>

namespace zelka {

namespace {

// Generations that fit into `seconds` at `per_generation` seconds each: at least one, and one
// while no rate is known; held below 2^31.
int64_t generations_in(double seconds, double per_generation, bool round_up) {
  // The negated comparisons let NaN give 1 too, as does a time limit already passed.
  if (!(per_generation > 0.0) || !(seconds > 0.0)) return 1;
  const double count = round_up ? std::ceil(seconds / per_generation) : std::floor(seconds / per_generation);
  // Tested before the cast, because converting a double beyond the range of int64_t is undefined.
  if (!(count < 2147483647.0)) return 2147483647;
  return std::max<int64_t>(1, static_cast<int64_t>(count));
}

}  // namespace

int32_t island_next_meeting(const migration_rule& rule, int32_t generations, int32_t period,
                            std::optional<double> time_limit, const meeting_clock& clock) {
  if (clock.generation >= generations) return generations;
  const int64_t now = clock.generation;
  // With 10 s at 3 s per generation the interval rounds down to 3 generations; a time limit 10 s
  // away rounds up to 4, by which it is passed.
  int64_t next = rule.every_generations
                     ? now + std::max<int64_t>(1, *rule.every_generations)
                     : now + generations_in(rule.every_seconds, clock.seconds_per_generation, false);
  // The multiple strictly after now: with period 5, 7 gives 10 and 10 gives 15.
  if (period > 0) next = std::min(next, (now / period + 1) * static_cast<int64_t>(period));
  if (time_limit)
    next =
        std::min(next, now + generations_in(*time_limit - clock.elapsed, clock.seconds_per_generation, true));
  // The early return ensures now + 1 <= generations, which std::clamp requires of its bounds.
  return static_cast<int32_t>(std::clamp<int64_t>(next, now + 1, generations));
}

bool island_wants_stop(int32_t generation, int32_t generations, std::optional<double> time_limit,
                       double elapsed) {
  return generation >= generations || (time_limit && elapsed > *time_limit);
}

}  // namespace zelka
