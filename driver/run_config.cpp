// The run configuration's helpers: the elite count and the presets.
#include "driver/run_config.hpp"

#include <algorithm>
#include <cmath>

namespace zelka {

int32_t elite_count(int32_t size, float fraction) {
  // With size 5 and fraction 0.5 the product is 2.5, which truncates to 2.
  const float product = static_cast<float>(size) * fraction;
  const double truncated = std::trunc(static_cast<double>(product));
  // Comparing before the cast keeps a product at or above size out of the int32_t conversion.
  if (truncated >= static_cast<double>(size)) return size;
  return static_cast<int32_t>(truncated);
}

run_config memetic_preset(run_config config) {
  search_config& search = config.search;
  // Tests whether a value is present, so an explicit 0 is kept.
  if (!search.local_search) search.local_search = memetic_local_search;
  search.quality_polish = true;
  if (!search.polish && !search.polish_moves) {
    if (search.time_limit) {
      search.polish = *search.time_limit * memetic_polish_share;
      // Must follow the line above, which needs the undivided limit: with share 1.0, a limit of 60
      // gives polish 60 and leaves time_limit set to 0, not empty.
      search.time_limit = *search.time_limit - *search.polish;
    } else {
      search.polish = memetic_polish_seconds;
    }
  }
  return config;
}

bool quality_memetic_pays(const search_config& search, int32_t source_vertices) {
  if (search.threads < quality_memetic_threads) return false;
  if (search.polish_moves) {
    if (source_vertices < 0) return false;
    // For 1000 source vertices the budget must reach 50000000 moves; polish seconds are then
    // ignored.
    return static_cast<double>(*search.polish_moves) >=
           static_cast<double>(quality_memetic_moves) * static_cast<double>(source_vertices);
  }
  // An unset polish counts as 0 seconds and so fails the threshold.
  return search.polish.value_or(0.0) >= quality_memetic_seconds;
}

memetic_settings quality_memetic() {
  memetic_settings m;
  m.child_start_acceptance = 0.01;
  m.apart_share = 0.6;
  m.apart_start_acceptance = 0.3;
  return m;
}

}  // namespace zelka
