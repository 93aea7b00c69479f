// Building the run-level scoring context.
#include "alignment/scoring_context.hpp"

#include <new>

#include "common/error.hpp"

namespace zelka {

// Points a new context at the caller's graphs and settings without copying them, then attaches the
// pair index built from both graphs; a failed allocation of the context itself ends the process.
std::unique_ptr<scoring_context> scoring_context_build(const graph& G, const graph& H,
                                                       const carrier& settings) {
  std::unique_ptr<scoring_context> context;
  try {
    context = std::make_unique<scoring_context>();
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
  context->source = &G;
  context->target = &H;
  context->settings = &settings;
  context->pairs = pair_index_build(G, H);
  return context;
}

}  // namespace zelka
