// One generation: roulette selection, crossover into the spare slots, rotation, re-ranking.
#pragma once

#include <cstdint>

#include "permutation/random.hpp"
#include "population/population.hpp"

namespace zelka {

// Fitness-proportional selection over positions 0 .. P-1 with weights score + 1 and score sum S,
// all in single precision: one draw r, x = (r * 2^-31) * (P + S), the first position whose running
// total of weights exceeds x, or P - 1 when none does.
int32_t roulette(const alignment_slot* alignments, int32_t size, float score_sum, random_source& rng);

// The roulette of one step by a table: totals[i] is the single-precision running total of the
// weights of positions 0 .. i, added in position order as roulette adds them. When the totals do
// not decrease (every weight non-negative, no NaN), the first total above x is found by binary
// search; otherwise by roulette's own scan. Either way the position equals roulette's for the
// same draw.
struct roulette_table {
  const float* totals = nullptr;
  int32_t size = 0;
  float score_sum = 0.0f;
  bool ordered = false;
};
// Fills totals (P entries) from the ranked members and returns the table with the score sum S.
roulette_table roulette_table_fill(const alignment_slot* alignments, int32_t size, float* totals);
int32_t roulette(const roulette_table& table, random_source& rng);

// The two parents of one child: the first by one selection, the second by redrawn selections until
// it lands on another position. The redraws always end:
// - P = 1: the second parent is position 0 as well, and no draw is taken for it;
// - P + S not a number or +infinity: every selection falls back to P - 1, so no redraw is made;
// - otherwise at most parent_redraw_limit redraws.
// In the last two cases, when no other position was drawn, one more draw r picks the second parent
// among the other positions: (first + 1 + r mod (P - 1)) mod P.
struct parent_pair {
  int32_t first = 0;
  int32_t second = 0;
};
inline constexpr int32_t parent_redraw_limit = 1000;
parent_pair select_parents(const alignment_slot* alignments, int32_t size, float score_sum,
                           random_source& rng);
// The same pair from the same draws, selected by the table.
parent_pair select_parents(const roulette_table& table, random_source& rng);

// tensor_slice_args, the argument of breeding worker `worker`, is in population/population.hpp.
// Body of breeding worker k: seeds its own generator with ((seed + generation) mod 2^32) XOR k and breeds the
// children at positions P+k, P+k+T, ... below 2P - E with crossover scratch record k. A worker numbered P - E
// or above breeds nothing. This is the plain twin of the step's breeding, which draws the same
// values from the same generators but crosses and scores the children in balanced tasks.
void slice_alignment_tensor(const tensor_slice_args& args);

// Runs generation number `generation` (1-based) of the run seeded with `seed` (both seed the
// breeding workers): breeds P - E children
// into the spare slots (T = 1: from the process-wide generator, per child the first parent's draw,
// the second parent's draws, the crossover's draw), moves them to positions E .. P-1 and the
// members they replace to the spare slots, and ranks again with population_sort.
// Each child is scored by c as soon as it is bred, while it is in its worker's cache, so the
// ranking only sorts. With T > 1 the generator of breeding worker k (stream k) serves the
// children k, k + T, ... as in slice_alignment_tensor, so the children are the same; without
// hill climbing each stream first draws the parents and the crossover draw of each of its
// children (a short phase), then the crossovers and scorings are claimed child by child by
// whichever worker is free, so that the phase stays balanced when the workers' shares of the
// machine differ. With hill climbing, whose draws depend on the child, one worker breeds a
// stream's children in order. Streams are taken by whichever worker is free.
// "Allocation error." or "Error creating thread %d. Too many threads?" end the process, after the
// started workers are joined.
void population_step_roulette(population& pop, const carrier& c, int32_t generation, uint32_t seed);

}  // namespace zelka
