// The largest connected component of an alignment's conserved subgraph (LCCS).
#pragma once

#include <cstdint>
#include <vector>

#include "network/graph.hpp"

namespace zelka {

// The conserved subgraph of an alignment has one vertex per G protein that a conserved
// interaction touches and one edge per conserved interaction (a G edge whose two images are an H
// edge): the graph of the conserved-subgraph SIF file. Its largest connected component is the one
// with the most proteins; among components with as many proteins, the one with the most
// interactions. Both counts are 0 when nothing is conserved.
struct conserved_component {
  int32_t proteins = 0;
  int32_t interactions = 0;
};

// The largest connected component of the conserved subgraph of the alignment of G into H whose
// G vertex g maps onto H vertex image[g] (image holds at least |V(G)| entries, each a vertex of
// H, no two equal). O(|V(G)| + |V(H)| + |E(G)| + |E(H)|) time and memory; the networks are only
// read. Throws std::bad_alloc when its scratch cannot be allocated.
conserved_component alignment_conserved_component(const graph& G, const graph& H,
                                                  const std::vector<int32_t>& image);

// The G vertices of that component in increasing order (empty when nothing is conserved), in the
// same time and memory.
std::vector<int32_t> alignment_conserved_component_vertices(const graph& G, const graph& H,
                                                            const std::vector<int32_t>& image);

}  // namespace zelka
