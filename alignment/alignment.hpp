// The alignment record: an injective mapping of G's vertices into H's, carried as a permutation.
#pragma once

#include <cstdint>
#include <memory>

#include "network/graph.hpp"
#include "permutation/cycle.hpp"
#include "permutation/permutation.hpp"
#include "permutation/random.hpp"

namespace zelka {

// perm has degree |V(H)|; entry i < |V(G)| is the H image of G vertex i, the rest are the H
// vertices nothing maps onto. The counts and scores belong to perm only while computed is 1.
struct alignment {
  const graph* domain = nullptr;  // G, not owned
  const graph* range = nullptr;   // H, not owned
  std::unique_ptr<permutation> perm;
  int32_t conserved_edges = -1;
  int32_t induced_edges = -1;
  int32_t union_edges = 0;
  float score = -1.0f;
  float edge_score = 0.0f;
  float node_score = 0.0f;
  int32_t computed = 0;
};

// Refuses a pair of networks that no alignment can map: when G has more vertices than H, "The
// number of nodes in Network 1 need to be less or equal to to the nodes in Network 2" (zk_error)
// ends the process with status 1. Equal counts pass.
void alignment_networks_check(const graph& G, const graph& H);

// New alignment mapping G vertex i onto H vertex i, unscored. When G has more vertices than H,
// prints "alignment_malloc: Size of domain is larger than size of range\n" on standard output and
// returns null. "Error allocating alignment. Not enough memory?" on allocation failure.
std::unique_ptr<alignment> alignment_calloc(const graph& G, const graph& H);
void alignment_delete(std::unique_ptr<alignment> a);

// Shuffles perm in place with |V(H)|-1 draws of the process-wide rand(); scores untouched.
void alignment_randomize(alignment& a);

// Breeds child's perm from the parents' perms by the cycle crossover (tensor_in_place, first parent first),
// with one draw from rng. Only child's perm changes; the caller clears child's computed flag.
void alignment_tensor(alignment& child, const alignment& first, const alignment& second,
                      tensor_aux_space& space, random_source& rng);
// The same child with only its first `cached` entries written through the caches (tensor_in_place).
void alignment_tensor(alignment& child, const alignment& first, const alignment& second,
                      tensor_aux_space& space, random_source& rng, int32_t cached);

}  // namespace zelka
