// The first generation: random, or read from a list of alignment files.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "population/population.hpp"

namespace zelka {

// P random members, scored and ranked (pool as for population_malloc).
std::unique_ptr<population> population_random(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                              const graph& H, int32_t threads, worker_pool* pool = nullptr);
// Members read from the alignment files named in the list file (relative to its directory), the
// rest random; scored and ranked. Prints "Reading alignments from: %s\n".
std::unique_ptr<population> population_read(const carrier& c, int32_t size, int32_t elite, const graph& G,
                                            const graph& H, std::string_view list, int32_t threads,
                                            worker_pool* pool = nullptr);

// The same two for a run's scoring context: its networks and settings, and its pair index shared
// by the population (scoring must outlive it).
std::unique_ptr<population> population_random(const scoring_context& scoring, int32_t size, int32_t elite,
                                              int32_t threads, worker_pool* pool = nullptr);
std::unique_ptr<population> population_read(const scoring_context& scoring, int32_t size, int32_t elite,
                                            std::string_view list, int32_t threads,
                                            worker_pool* pool = nullptr);

}  // namespace zelka
