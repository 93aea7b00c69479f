// Hill climbing of the genetic algorithm's children (--local-search) on the exact moves of
// search/moves.hpp, which count every network exactly, simple or not.
#pragma once

#include <cstdint>

#include "alignment/alignment.hpp"
#include "alignment/pair_index.hpp"
#include "permutation/random.hpp"
#include "search/moves.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

// Picks one move (i, j) for the permutation in state: i a G position, j another position. Half
// of the moves are guided (i moves next to the image of one of its G neighbours, onto an H
// neighbour of that image), the rest are uniform (a swap of two images or a move outside the
// image). Returns false when no move exists (|V(H)| < 2 or |V(G)| = 0).
bool move_pick(const move_state& state, random_source& rng, int32_t* i, int32_t* j);

// attempts hill-climbing moves on a's permutation: each random move is kept when the run's
// fitness does not decrease. Only a's perm changes; the caller has a scored afterwards. scratch is
// the calling worker's own, reused from call to call.
void local_search(alignment& a, const pair_index& index, const carrier& settings, int32_t attempts,
                  random_source& rng, move_state& scratch);

}  // namespace zelka
