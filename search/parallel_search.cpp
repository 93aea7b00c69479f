// The parallel search: the restart scheme on the epoch loop, on the caller's pool or one of its own.
#include "search/parallel_search.hpp"

#include <algorithm>

#include "search/epoch_loop.hpp"
#include "search/restart_scheme.hpp"

namespace zelka {

search_result parallel_search(const search_context& context, const std::vector<int32_t>& start,
                              const search_settings& settings, const search_hooks& hooks) {
  worker_pool pool(std::max(1, settings.threads));
  return parallel_search(context, start, settings, pool, hooks);
}

search_result parallel_search(const search_context& context, const std::vector<int32_t>& start,
                              const search_settings& settings, worker_pool& pool, const search_hooks& hooks) {
  restart_scheme scheme(context, settings, start);
  return run_epochs(context, start, settings, pool, hooks, scheme);
}

}  // namespace zelka
