// Local moves on an alignment's permutation with exact changes of the edge counts: exchanging the
// images of two G vertices, or moving a G vertex onto an H vertex outside the image.
#pragma once

#include <cstdint>
#include <vector>

#include "alignment/pair_index.hpp"
#include "permutation/permutation.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

// The counts of one permutation kept up to date under moves. The permutation is the caller's and
// is changed in place; position is its inverse.
struct move_state {
  const pair_index* index = nullptr;
  const carrier* settings = nullptr;
  permutation* perm = nullptr;
  std::vector<int32_t> position;
  pair_count_scratch count_scratch;  // for the full count of move_state_init
  int32_t conserved = 0;
  int32_t union_edges = 0;
  double node_sum = 0.0;  // sum of the node matrix cells of the mapped pairs (0 without a matrix)
};

// Change of the counts made by one move.
struct move_delta {
  int32_t conserved = 0;
  int32_t union_edges = 0;
  double node = 0.0;
};

// Counts perm from scratch (exact composite-graph meaning) and prepares the inverse. Reuses the
// state's storage: a state kept for many permutations of one pair allocates only once.
void move_state_init(move_state& state, const pair_index& index, const carrier& settings, permutation& perm);

// Exchanges positions i and j of the permutation (i < |V(G)|, j != i, any j < |V(H)|), updates the
// counts and returns their change. Costs O(degree) of the vertices involved.
move_delta move_exchange(move_state& state, int32_t i, int32_t j);
// Reverts move_exchange(state, i, j) that returned delta.
void move_undo(move_state& state, int32_t i, int32_t j, const move_delta& delta);

// The fitness the scoring would give these counts: the carrier's edge measure in single
// precision, blended with the node mean by alpha when there is a matrix. The node mean here comes
// from node_sum, so it can differ from a fresh scoring in the last bits.
float move_fitness(const move_state& state);

}  // namespace zelka
