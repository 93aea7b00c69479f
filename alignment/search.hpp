// Local improvement of alignments: hill climbing on children and a simulated-annealing polish,
// both built on the exact move deltas.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "alignment/alignment.hpp"
#include "alignment/moves.hpp"
#include "alignment/pair_index.hpp"
#include "permutation/random.hpp"
#include "similarity/carrier.hpp"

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

// The best permutation an annealer has seen so far: its fitness and counts (induced edges are
// conserved + union - |E(G)|; node_sum is the sum of its node matrix cells, 0 without a matrix).
struct anneal_best {
  float fitness = 0.0f;
  int32_t conserved = 0;
  int32_t union_edges = 0;
  double node_sum = 0.0;
};

// Asked by an annealer at every reading of its clock (every 1024 moves) whether to stop early.
using anneal_poll = std::function<bool(const anneal_best&)>;

// Simulated annealing on perm until the deadline; perm ends as the best permutation seen.
// The start temperature makes a typical worsening move (the mean of sampled worsening deltas)
// accepted with probability 1/2; it falls geometrically with elapsed time to a thousandth of that.
// It also ends at a clock reading where stop (when given) is set, or where poll (when given)
// answers true, which then sets stop for the annealers that share it.
anneal_result anneal(permutation& perm, const pair_index& index, const carrier& settings,
                     std::chrono::steady_clock::time_point deadline, random_source& rng,
                     std::atomic<bool>* stop = nullptr, const anneal_poll& poll = {});

// Polishes a's permutation with one annealer per thread (threads >= 1, each with its own
// generator seeded seed XOR k) for the given seconds, keeping the best result. Only a's perm
// changes; the caller has a scored afterwards. poll, when given, is asked by the annealer on the
// calling thread with its best so far, a few hundred times a second or more; a true answer ends
// every annealer within 1024 moves, and the polish keeps the best found until then.
void polish(alignment& a, const pair_index& index, const carrier& settings, double seconds, int32_t threads,
            uint32_t seed, const anneal_poll& poll = {});
