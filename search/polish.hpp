// The polish of a run's best alignment: the parallel annealing search from it, on the run's worker
// pool, fed by the run's scoring context.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "alignment/alignment.hpp"
#include "alignment/scoring_context.hpp"
#include "common/worker_pool.hpp"
#include "search/parallel_search.hpp"

namespace zelka {

// Searches from a's permutation with parallel_search, or with memetic_search when
// settings.memetic is set (one chain per worker of pool, settings as given, the hooks between
// epochs) and replaces a's permutation by the best one found, which is
// never worse than the start; a's computed flag is cleared, so the caller scores a afresh. The
// search needs the context's pair index and simple networks (as every reader makes them): without
// them a is left as it is and the result holds a's permutation and no moves. a must align the
// context's networks.
search_result polish(alignment& a, const scoring_context& scoring, const search_settings& settings,
                     worker_pool& pool, const search_hooks& hooks = {});

// What the watcher of a polish is shown: the best permutation found so far (degree |V(H)|), its
// fitness, and the number of epochs ended when it was taken (0: the start).
struct polish_best {
  std::vector<int32_t> perm;
  float fitness = 0.0f;
  int32_t epochs = 0;
};

// A watcher of a polish: asked with the best so far, a true answer ends the polish early.
using polish_poll = std::function<bool(const polish_best&)>;

// The same polish, watched from the calling thread: the search runs on pool from a thread of the
// polish's own (its hooks run there), while the calling thread asks poll every 10 ms with the best
// so far as of the last epoch boundary (so a watcher that must run on the calling thread, such as
// Python's signal check, can). After a true answer every chain ends within 1024 moves and the
// polish keeps the best found until then. An exception from poll stops the search the same way
// and then passes on; one from the search (a hook, zk_quit) passes on too. An empty poll is the
// unwatched polish above; otherwise settings.stop is replaced by the polish's own, which the
// caller's settings.stop, when set by the end of an epoch hook, sets in turn.
search_result polish(alignment& a, const scoring_context& scoring, const search_settings& settings,
                     worker_pool& pool, const search_hooks& hooks, const polish_poll& poll);

}  // namespace zelka
