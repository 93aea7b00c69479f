// The run-level scoring context: both networks, the scoring settings and the pair index, built once
// by the driver and handed to the population, the generation step, the polish and the subgraph
// writer.
#pragma once

#include <memory>

#include "alignment/pair_index.hpp"
#include "network/graph.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

// source (G), target (H) and settings are not owned and must outlive the context. pairs is the
// read-only index of both networks' pairs that every worker's scoring and moves share (null for
// networks too large for it).
struct scoring_context {
  const graph* source = nullptr;
  const graph* target = nullptr;
  const carrier* settings = nullptr;
  std::shared_ptr<const pair_index> pairs;
};

// The context of G, H and settings, with the pair index built. "Allocation error." (then
// zk_quit(1)) when the index cannot be allocated.
std::unique_ptr<scoring_context> scoring_context_build(const graph& G, const graph& H,
                                                       const carrier& settings);

}  // namespace zelka
