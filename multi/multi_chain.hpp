// One annealing chain of a multiple alignment: its move picker (one network's move at a time), and
// the Metropolis run of one stretch of moves between two temperatures, on the exact deltas of the
// multiple state. The generator, the move mix, the counters and the schedule's temperatures are
// the pairwise engine's (search/annealer.hpp).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "multi/multi_state.hpp"
#include "search/annealer.hpp"

namespace zelka {

// The picker: a network with a chance proportional to its proteins (so every protein of every
// network is as likely to move), then a move of that network by the mix's shares: a swap with
// another of its proteins, a move into a slot it leaves empty, or a guided move that takes a
// neighbour z of the protein, another network j at random, and sends the protein to the slot of
// a random j-neighbour of j's protein in z's slot (so that the two interact in j's view too). A
// kind a network cannot offer falls back to a move into any other slot, chosen uniformly.
struct multi_picker {
  std::vector<int64_t> first;  // k + 1 running totals of the networks' proteins
  int64_t total = 0;
  uint32_t swap_below = 0;    // kind draws below this: a swap
  uint32_t unused_below = 0;  // then, below this: into an empty slot; the rest guided
  bool guided = false;
  bool any = false;  // some network has a move (a protein and a second slot)
};
multi_picker multi_picker_make(const multi_model& model, const move_mix& mix);

// Picks one move for the state; false when no move exists.
bool multi_pick_move(const multi_state& s, const multi_picker& picker, search_random& rng, multi_move* move);

// Fitness losses of `samples` random moves (by the picker) from the state that would lower the
// fitness; the state is not changed (change is the caller's scratch).
std::vector<double> multi_sample_losses(const multi_state& state, const multi_picker& picker, search_random& rng,
                                        int32_t samples, multi_change& change);

// One chain: its state, fitness, generator and the best alignment seen (kept lazily as the
// pairwise annealer keeps it: copied when the chain leaves a best state, so at_best means the
// state itself is the best so far), its counters and the ring of its recent losses.
struct multi_chain {
  multi_state state;
  multi_change change;
  double current = 0.0;
  search_random rng;
  multi_picker picker;
  multi_alignment best;
  double best_fitness = 0.0;
  bool at_best = true;
  anneal_counts counts;
  std::vector<double> recent_losses;
  int64_t recent_loss_count = 0;
};

// Starts a chain from start (valid for the model) with the given generator seed.
void multi_chain_start(multi_chain& chain, const multi_model& model, const move_mix& mix,
                       const multi_alignment& start, uint64_t seed);
// Moves the chain to a, keeping its generator and its best (updated when a is better).
void multi_chain_reset(multi_chain& chain, const multi_alignment& a);
// Writes the state into best when the state itself is the best (at_best).
void multi_chain_flush_best(multi_chain& chain);
// The filled part of the chain's ring of recent losses.
std::vector<double> multi_chain_recent_losses(const multi_chain& chain);

// One stretch of Metropolis moves, as annealer_run makes them: the temperature falls geometrically
// from t_begin to t_end over `moves` moves (moves > 0) or until `deadline` (moves = 0; the clock
// read every 1024 moves), and ends early at the first block of 1024 moves that begins with *stop
// set. Returns its counts (also added to chain.counts). Temperatures must be positive.
anneal_counts multi_chain_run(multi_chain& chain, double t_begin, double t_end, int64_t moves,
                              std::chrono::steady_clock::time_point deadline,
                              const std::atomic<bool>* stop = nullptr);

}  // namespace zelka
