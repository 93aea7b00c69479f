// A read-only index of both networks' vertex pairs for exact edge counting without a composite
// graph: built once per run and shared by every scoring worker.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "network/graph.hpp"
#include "permutation/permutation.hpp"

namespace zelka {

// H's distinct unordered pairs {r, c} with their multiplicities, as a sorted adjacency (CSR, both
// directions, self-loops once) and as a flat list; G's distinct unordered pairs with theirs. For
// networks from the readers, which are simple, every multiplicity is 1 and there are no
// self-loops; larger multiplicities (records built otherwise) are counted as the composite graph
// counts them.
struct pair_index {
  int32_t target_vertices = 0;
  int32_t source_vertices = 0;
  int32_t source_edge_count = 0;  // |E(G)|, repeated edges counted
  // CSR of H: neighbours of r in offsets[r] .. offsets[r+1], increasing; multiplicity beside each.
  std::vector<int32_t> offsets;
  std::vector<int32_t> neighbours;
  std::vector<int32_t> neighbour_counts;
  // For the counting, compact forms that keep its working set in a core's cache: H's CSR (same
  // offsets) and G's forward pairs (source_forward) as (vertex << 1) | (multiplicity > 1).
  // When both networks have fewer than 2^15 vertices (every interaction network in practice), the
  // same in 16 bits instead (narrow): half the bytes in a core's cache.
  bool narrow = false;
  // Neither network repeats a pair or has a self-loop (every network the readers make): the
  // counting then takes a shorter path that needs no multiplicities.
  bool simple = false;
  std::vector<uint32_t> packed_adjacency;
  std::vector<uint32_t> packed_forward;
  std::vector<uint16_t> narrow_adjacency;
  std::vector<uint16_t> narrow_forward;
  // Flat list of H's distinct pairs (r <= c) and their multiplicities.
  struct pair {
    int32_t r;
    int32_t c;
    int32_t count;
  };
  std::vector<pair> target_pairs;
  // G's distinct pairs (x <= y) and their multiplicities, and G's CSR in the same layout as H's.
  std::vector<pair> source_pairs;
  // source_pairs of x (those {x, y} with y >= x) are source_pairs[source_forward[x] .. source_forward[x+1]).
  std::vector<int32_t> source_forward;
  std::vector<int32_t> source_offsets;
  std::vector<int32_t> source_neighbours;
  std::vector<int32_t> source_neighbour_counts;
};

// Vertex counts from this bound on leave no room for the packed forms; such networks (far beyond
// any real interaction network) are scored through the composite graph instead.
inline constexpr int32_t pair_index_vertex_limit = 1 << 30;

// Builds the index of G (source) and H (target), or null when a network has pair_index_vertex_limit
// vertices or more. Edge ends must be vertex numbers of their network. narrow_allowed false keeps
// the 32-bit forms for any size (the tests hold both forms against each other).
std::shared_ptr<const pair_index> pair_index_build(const graph& G, const graph& H,
                                                   bool narrow_allowed = true);

// Multiplicity of the H pair {r, c} (0 when no H edge joins them).
int32_t pair_index_target_count(const pair_index& index, int32_t r, int32_t c);

// Multiplicity of the G pair {x, y} (0 when no G edge joins them).
int32_t pair_index_source_count(const pair_index& index, int32_t x, int32_t y);

// A counting worker's scratch: image marks and, per H vertex, the stamp of the last G vertex whose
// image's H neighbours were listed, with the multiplicity of that pair. Contents carry no meaning
// between calls; sized on the first call (pair_count_scratch_reserve sizes them at once).
// Stamps are (owner << 1) | (H multiplicity > 1).
// For simple networks instead: per H vertex the G vertex mapped onto it plus 1 (0 for none), in
// 16 bits for a narrow index (preimages, wide_preimages), and per G vertex plus 1 the stamp of
// the last G vertex whose forward neighbours were listed (source_stamps).
struct pair_count_scratch {
  std::vector<uint8_t> marks;
  std::vector<uint32_t> stamps;
  uint32_t epoch = 0;
  std::vector<uint16_t> preimages;
  std::vector<uint32_t> wide_preimages;
  std::vector<uint32_t> source_stamps;
  uint32_t source_epoch = 0;
};

// Sizes scratch for counting with index, so that no count allocates. May throw std::bad_alloc.
void pair_count_scratch_reserve(pair_count_scratch& scratch, const pair_index& index);

// Counts exactly as a composite graph would: conserved = pairs between two images whose H
// multiplicity plus mapped G multiplicity is at least 2; union = pairs between two images with any.
// Works through the H adjacency of the images only, so it costs O(|V(H)| + |E(G)| + the H degrees
// of the images) and allocates nothing after the scratch's first use. For a simple index it takes
// the shorter path of pair_index_count_simple, else pair_index_count_general.
void pair_index_count(const pair_index& index, const permutation& perm, pair_count_scratch& scratch,
                      int32_t* conserved_out, int32_t* union_out);
// The two paths, callable apart so that they can be held against each other. The general one
// counts any networks; the simple one (index.simple only) lists per G vertex its forward G
// neighbours and then the H neighbours of its image: an H neighbour that is an image is an induced
// edge (each met from both ends), and one whose preimage is a listed G neighbour is conserved.
void pair_index_count_general(const pair_index& index, const permutation& perm, pair_count_scratch& scratch,
                              int32_t* conserved_out, int32_t* union_out);
void pair_index_count_simple(const pair_index& index, const permutation& perm, pair_count_scratch& scratch,
                             int32_t* conserved_out, int32_t* union_out);

}  // namespace zelka
