// The polish: a search context for the run's pair index, the parallel search, the best kept.
#include "search/polish.hpp"

#include "search/search_context.hpp"

namespace zelka {

search_result polish(alignment& a, const scoring_context& scoring, const search_settings& settings,
                     worker_pool& pool, const search_hooks& hooks) {
  search_result result;
  result.perm = a.perm->values;
  if (scoring.pairs == nullptr) return result;
  const std::unique_ptr<search_context> context = search_context_build(*scoring.pairs, *scoring.settings);
  if (!context->simple) return result;
  result = parallel_search(*context, a.perm->values, settings, pool, hooks);
  a.perm->values = result.perm;
  a.computed = 0;
  return result;
}

}  // namespace zelka
