// The networks of a multiple alignment and the slots they share: per network its adjacency (for the
// exact moves and the scoring), per pair of networks its scoring settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alignment/pair_index.hpp"
#include "network/graph.hpp"
#include "search/target_adjacency.hpp"
#include "similarity/carrier.hpp"
#include "similarity/sparse_similarity.hpp"

namespace zelka {

// One network of the model. index is the network's own pair index (pair_index_build(N, N)): its
// adjacency lists are source_offsets / source_neighbours. adjacency answers for vertices + 1
// numbers: the last one, `vertices` (the ghost), stands for an empty slot and has no interaction,
// so a move's tests need no branch for empty places. linked: the vertices with an interaction.
struct multi_network {
  const graph* network = nullptr;  // not owned
  int32_t vertices = 0;
  int32_t edges = 0;
  std::shared_ptr<const pair_index> index;
  target_adjacency adjacency;
  std::vector<int32_t> linked;
};

// A pair of networks as zelka aligns it: source is zelka's G, the network with fewer proteins (of
// two of the same size, the one named first), target its H. settings: the edge measure, and for a
// pair with a similarity table has_node_matrix 1, alpha and the table (rows the source's proteins,
// columns the target's); a pair without one scores by the edge measure alone.
struct multi_pair {
  int32_t source = 0;
  int32_t target = 0;
  carrier settings;
};

// k >= 2 networks, each mapped one-to-one into `slots` shared slots (at least as many as the
// largest network has proteins). pairs: every pair of networks i < j, ordered (0, 1), (0, 2), ...,
// (0, k-1), (1, 2), ...; pair_of[i * k + j] is the pair of networks i and j (either order; -1 for
// i = j).
struct multi_model {
  int32_t slots = 0;
  std::vector<multi_network> networks;
  std::vector<multi_pair> pairs;
  std::vector<int32_t> pair_of;
  int32_t count() const { return static_cast<int32_t>(networks.size()); }
  const multi_pair& pair(int32_t i, int32_t j) const {
    return pairs[static_cast<std::size_t>(pair_of[static_cast<std::size_t>(i) * networks.size() +
                                                  static_cast<std::size_t>(j)])];
  }
};

// A similarity table of two networks as the user gives it: rows the proteins of network `first`,
// columns those of network `second` (0-based numbers, first != second).
struct multi_similarity {
  int32_t first = 0;
  int32_t second = 0;
  sparse_similarity table;
};

// The model of the networks (finished and simple, as the readers leave them; at least two) in
// `slots` slots (at least the largest network's size), scored by measure; alpha weighs the edge
// measure against the node score of the pairs with a table, each table oriented to its pair's
// source and target. Each network's adjacency is a bit matrix while it fits adjacency_budget
// bytes, else a hashed set. "Allocation error." (then zk_quit(1)) when it cannot be allocated.
std::unique_ptr<multi_model> multi_model_build(const std::vector<const graph*>& networks, int32_t slots,
                                               edge_measure measure, float alpha,
                                               const std::vector<multi_similarity>& tables,
                                               std::size_t adjacency_budget = adjacency_matrix_budget);

// The refusals of networks no multiple alignment can score, checked once they are read (names:
// the networks as the user named them): a network without an interaction leaves its pairs' measures
// undefined, "Network %s has no interactions: every measure of its pairs would be undefined. Give
// networks with interactions."; and fewer slots than a network has proteins, "--slots %d is fewer
// than the %d proteins of %s: every protein needs a slot of its own." (slots > 0 given). Each ends
// the process through zk_error and zk_quit(1).
void multi_networks_check(const std::vector<const graph*>& networks, const std::vector<std::string>& names,
                          int32_t slots);

// The default number of slots: the size of the largest network.
int32_t multi_default_slots(const std::vector<const graph*>& networks);

}  // namespace zelka
