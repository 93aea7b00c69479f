// Local improvement of alignments: hill climbing on children and a simulated-annealing polish,
// both built on the exact move deltas.
#pragma once

#include <chrono>
#include <cstdint>

#include "alignment/alignment.hpp"
#include "alignment/moves.hpp"
#include "alignment/pair_index.hpp"
#include "common/worker_pool.hpp"
#include "permutation/random.hpp"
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

// Result of one annealing run.
struct anneal_result {
  float fitness = 0.0f;
  int64_t moves = 0;
  double start_temperature = 0.0;
};

// Simulated annealing on perm until the deadline; perm ends as the best permutation seen.
// The start temperature makes a typical worsening move (the mean of sampled worsening deltas)
// accepted with probability 1/2; it falls geometrically with elapsed time to a thousandth of that.
anneal_result anneal(permutation& perm, const pair_index& index, const carrier& settings,
                     std::chrono::steady_clock::time_point deadline, random_source& rng);

// Polishes a's permutation with one annealer per worker of pool (annealer k with its own
// generator seeded seed XOR k) for the given seconds, keeping the best result. Only a's perm
// changes; the caller has a scored afterwards.
void polish(alignment& a, const pair_index& index, const carrier& settings, double seconds, worker_pool& pool,
            uint32_t seed);
// The same on a pool of its own of `threads` workers (threads >= 1).
void polish(alignment& a, const pair_index& index, const carrier& settings, double seconds, int32_t threads,
            uint32_t seed);

}  // namespace zelka
