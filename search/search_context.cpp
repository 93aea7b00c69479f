// Building the shared search context: the simple-graph check, H's adjacency test, the linked G
// vertices.
#include "search/search_context.hpp"

#include <new>

#include "common/error.hpp"

namespace zelka {

// The context keeps the addresses of index and settings and copies only the vertex and edge
// counts, while the adjacency test and linked_sources are its own.
std::unique_ptr<search_context> search_context_build(const pair_index& index, const carrier& settings,
                                                     std::size_t adjacency_budget) {
  try {
    auto context = std::make_unique<search_context>();
    context->index = &index;
    context->settings = &settings;
    context->source_vertices = index.source_vertices;
    context->target_vertices = index.target_vertices;
    context->source_edges = index.source_edge_count;
    bool simple = true;
    // One repeated pair or self-loop in either network is enough to turn simple false for the
    // whole context.
    for (const pair_index::pair& p : index.target_pairs) simple = simple && p.count == 1 && p.r != p.c;
    for (const pair_index::pair& p : index.source_pairs) simple = simple && p.count == 1 && p.r != p.c;
    context->simple = simple;
    context->adjacency = target_adjacency_build(index, adjacency_budget);
    // Equal neighbouring offsets mean a vertex without neighbours. The list comes out in ascending
    // vertex order.
    for (int32_t x = 0; x < index.source_vertices; ++x)
      if (index.source_offsets[x + 1] > index.source_offsets[x]) context->linked_sources.push_back(x);
    return context;
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
}

}  // namespace zelka
