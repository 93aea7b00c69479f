// Hill climbing of the genetic algorithm's children (--local-search): on the annealing engine's
// fast exact deltas (search/delta_state.hpp) for simple networks, and on the exact moves of
// search/moves.hpp, which count every network exactly, simple or not, as its plain twin.
#pragma once

#include <cstdint>
#include <vector>

#include "alignment/alignment.hpp"
#include "alignment/pair_index.hpp"
#include "permutation/random.hpp"
#include "search/delta_state.hpp"
#include "search/moves.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

// Picks one move (i, j) for the permutation in state: i a G position, j another position. Half
// of the moves are guided (i moves next to the image of one of its G neighbours, onto an H
// neighbour of that image), the rest are uniform (a swap of two images or a move outside the
// image). Returns false when no move exists (|V(H)| < 2 or |V(G)| = 0).
bool move_pick(const move_state& state, random_source& rng, int32_t* i, int32_t* j);
// The same pick from the same draws for a permutation `image` with its inverse `position`.
bool move_pick(const pair_index& index, const int32_t* image, const int32_t* position, random_source& rng,
               int32_t* i, int32_t* j);

// attempts hill-climbing moves on a's permutation: each random move is kept when the run's
// fitness does not decrease. Only a's perm changes; the caller has a scored afterwards. scratch is
// the calling worker's own, reused from call to call. The plain twin of local_search_delta.
void local_search(alignment& a, const pair_index& index, const carrier& settings, int32_t attempts,
                  random_source& rng, move_state& scratch);

// A climbing worker's scratch for local_search_delta: the delta state and the stamps of the
// start count. Contents carry no meaning between calls.
struct climb_state {
  delta_state delta;
  std::vector<uint32_t> source_stamps;
};

// Sizes scratch for climbs in context, so that no climb allocates. May throw std::bad_alloc.
void climb_state_reserve(climb_state& scratch, const search_context& context);

// The counts of a's permutation after a climb.
struct climb_counts {
  int32_t conserved = 0;
  int32_t union_edges = 0;
};

// The climb of local_search on the fast deltas, for a context of simple networks
// (context.simple): the same moves from the same draws, the same decisions (the node sum kept
// with the very roundings of the twin), hence the same permutation. Counts a's permutation once
// at the start in one pass over the H neighbours of the images, and returns its exact counts at
// the end, so that the caller can score a without counting again (alignment_score_counts).
// attempts <= 0 changes nothing and counts nothing (the counts are then 0).
climb_counts local_search_delta(alignment& a, const search_context& context, int32_t attempts,
                                random_source& rng, climb_state& scratch);

}  // namespace zelka
