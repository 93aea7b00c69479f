// The polish of a run's best alignment: the parallel annealing search from it, on the run's worker
// pool, fed by the run's scoring context.
#pragma once

#include "alignment/alignment.hpp"
#include "alignment/scoring_context.hpp"
#include "common/worker_pool.hpp"
#include "search/parallel_search.hpp"

namespace zelka {

// Searches from a's permutation with parallel_search (one chain per worker of pool, settings as
// given, the hooks between epochs) and replaces a's permutation by the best one found, which is
// never worse than the start; a's computed flag is cleared, so the caller scores a afresh. The
// search needs the context's pair index and simple networks (as every reader makes them): without
// them a is left as it is and the result holds a's permutation and no moves. a must align the
// context's networks.
search_result polish(alignment& a, const scoring_context& scoring, const search_settings& settings,
                     worker_pool& pool, const search_hooks& hooks = {});

}  // namespace zelka
