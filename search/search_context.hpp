// The read-only part of every search of one run: both networks' adjacency, H's constant-time
// adjacency test and the scoring settings, built once and shared by every annealer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "alignment/pair_index.hpp"
#include "search/target_adjacency.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

// index and settings are not owned and must outlive the context. simple is true when neither
// network repeats a pair or has a self-loop: the fast exact moves count for such networks only
// (the move_exchange twin of alignment/moves.hpp counts every network exactly).
// linked_sources: the G vertices with at least one neighbour, which guided moves start from.
struct search_context {
  const pair_index* index = nullptr;
  const carrier* settings = nullptr;
  target_adjacency adjacency;
  bool simple = false;
  int32_t source_vertices = 0;
  int32_t target_vertices = 0;
  int32_t source_edges = 0;
  std::vector<int32_t> linked_sources;
};

// Builds the context of index (G and H) and settings, with the bit matrix of H while it fits
// adjacency_budget bytes. "Allocation error." (then zk_quit(1)) when it cannot be allocated.
std::unique_ptr<search_context> search_context_build(const pair_index& index, const carrier& settings,
                                                     std::size_t adjacency_budget = adjacency_matrix_budget);

}  // namespace zelka
