// The progress line of a generation.
#include "driver/progress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/text_output.hpp"
#include "driver/results.hpp"

namespace zelka {

std::string progress_duration_text(double seconds) {
  // The negated comparison is also true for nan, which seconds < 0.0 would let through.
  if (!(seconds >= 0.0)) seconds = 0.0;
  // From 59.95 on, one decimal could round up to "60.0s", so those values take the minute form:
  // 59.97 gives "1m00s".
  if (seconds < 59.95) return text_format("%.1fs", seconds);
  // Rounding comes before the split so that a carry reaches the minutes and hours: 3599.7 becomes
  // 3600 and prints "1h00m00s", not "59m60s".
  const double whole = std::round(seconds);
  const double hours = std::floor(whole / 3600.0);
  const double rest = whole - hours * 3600.0;
  const int minutes = static_cast<int>(rest / 60.0);
  const int secs = static_cast<int>(rest - minutes * 60.0);
  if (hours == 0.0) return text_format("%dm%02ds", minutes, secs);
  return text_format("%.0fh%02dm%02ds", hours, minutes, secs);
}

void print_progress(int32_t generation, int32_t generations, double elapsed, double loop_start,
                    std::optional<double> time_limit, const population& pop) {
  // generation must be at least 1, as it is the divisor. With elapsed 12, loop_start 2 and
  // generation 5 of 20, this gives 2 s each and 30 s left; a time limit of 25 s cuts that to 13 s.
  const double per_generation = (elapsed - loop_start) / static_cast<double>(generation);
  double left = per_generation * static_cast<double>(generations - generation);
  if (time_limit) left = std::min(left, std::max(0.0, *time_limit - elapsed));
  std::fprintf(stderr, "generation %d/%d  elapsed %s  best %f  mean %f  left %s\n", generation, generations,
               progress_duration_text(elapsed).c_str(), static_cast<double>(pop.alignments[0]->score),
               population_mean_score(pop), progress_duration_text(left).c_str());
}

void print_polish_progress(double elapsed, const search_progress& progress, const std::string& left) {
  std::fprintf(
      stderr,
      "polish  elapsed %s  best %f  current %f  temperature %.3g  accepted %.4f  moves/s %.1fM  left %s\n",
      progress_duration_text(elapsed).c_str(), static_cast<double>(progress.best_fitness),
      static_cast<double>(progress.current_fitness), progress.temperature, progress.acceptance,
      progress.moves_per_second / 1e6, left.c_str());
}

}  // namespace zelka
