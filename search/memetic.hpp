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

// What the memetic search takes besides search_settings (budget, seed, schedule, stop), as shares
// of the budget (of moves per chain, or of wall time):
// - members: the population (0: one per chain, at least 4);
// - first_share: the first members' anneals, from the start alignment, share them out (each chain
//   anneals ceil(members / chains) of them one after another, from start_acceptance to
//   end_acceptance of search_settings);
// - child_share: each child's polish, from the temperature that accepts child_start_acceptance of
//   its worsening moves to the one that accepts end_acceptance;
// - disputed_share: the part of a child's polish in which only the proteins its parents disagree
//   on move (the others hold them in place); then every protein moves.
// - repair_share: the share of the tasks after the first members that repair the best member's
//   lost interactions (search/repair.hpp) instead of polishing a child.
struct memetic_settings {
  int32_t members = 0;
  double first_share = 0.3;
  double child_share = 0.03;
  double child_start_acceptance = 0.03;
  double disputed_share = 0.6;
  double repair_share = 0.0;
};

// What a memetic search did, besides its result.
struct memetic_counts {
  int64_t children = 0;  // children polished to the end of their budget
  int64_t taken = 0;     // of which taken into the population
  int64_t repairs = 0;   // repair tasks ended
};

// Searches from start (a permutation of degree |V(H)|) with one chain per worker of pool, in the
// epochs, with the hooks, and under the budget and stop request of settings (its restart, consensus
// and round settings are not read; an injected alignment joins the population as a member would),
// and returns the best alignment found (the start when nothing was better). Reproducible under a
// move budget, as parallel_search. counts, when given, receives what the search did.
search_result memetic_search(const search_context& context, const std::vector<int32_t>& start,
                             const search_settings& settings, const memetic_settings& memetic, worker_pool& pool,
                             const search_hooks& hooks = {}, memetic_counts* counts = nullptr);

}  // namespace zelka
