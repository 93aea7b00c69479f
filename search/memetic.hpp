// The memetic search: a genetic algorithm whose members are polished alignments. Its first members
// are annealed from the start; every later member is a child of two members by the cycle crossover
// (which keeps every protein its parents agree on where it is), polished for a short budget with
// the proteins its parents disagree on moving first, and taken in when it is better than the most
// similar member worse than it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/worker_pool.hpp"
#include "search/parallel_search.hpp"

namespace zelka {

// What a memetic search did, besides its result.
struct memetic_counts {
  int64_t children = 0;  // children polished to the end of their budget
  int64_t taken = 0;     // of which taken into the population
  int64_t repairs = 0;   // repair tasks ended
  int64_t merges = 0;    // boundaries of the final repairs whose merge of several chains was kept
  bool apart = false;    // the first members shared no structure: the chains annealed on instead
  // The population at the end: its size, the mean number of G proteins on which two members
  // disagree, and the lowest and highest fitness.
  int32_t members = 0;
  double mean_distance = 0.0;
  float lowest = 0.0f;
  float highest = 0.0f;
};

// Searches from start (a permutation of degree |V(H)|) with one chain per worker of pool, in the
// epochs, with the hooks, and under the budget and stop request of settings, as memetic_settings
// (search/parallel_search.hpp) describes; the restart, consensus and round settings are not read,
// and an injected alignment joins the population as a member would. Returns the best alignment
// found (the start when nothing was better); reproducible under a move budget, as parallel_search.
// counts, when given, receives what the search did.
search_result memetic_search(const search_context& context, const std::vector<int32_t>& start,
                             const search_settings& settings, const memetic_settings& memetic, worker_pool& pool,
                             const search_hooks& hooks = {}, memetic_counts* counts = nullptr);

}  // namespace zelka
