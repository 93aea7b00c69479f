// One generation: roulette selection of distinct parents, crossover of the children into the spare
// slots on one or T worker threads, rotation behind the elite and re-ranking.
#include "population/step.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "common/error.hpp"
#include "search/local_search.hpp"

namespace zelka {

namespace {

// Breeds the child in slot q from two selected parents with worker k's scratch; draws: selection
// first, then crossover, then (when enabled) the child's hill-climbing moves.
void breed(population& pop, int32_t q, float score_sum, int32_t k, random_source& rng) {
  const alignment_slot* ranked = pop.alignments.data();
  const parent_pair parents = select_parents(ranked, pop.size, score_sum, rng);
  alignment& child = *pop.alignments[q];
  alignment_tensor(child, *ranked[parents.first], *ranked[parents.second], *pop.tensor_spaces[k], rng);
  if (pop.local_search > 0) {
    local_search(child, *pop.pairs, *pop.search_settings, pop.local_search, rng, *pop.search_spaces[k]);
  }
  child.computed = 0;
}

}  // namespace

int32_t roulette(const alignment_slot* alignments, int32_t size, float score_sum, random_source& rng) {
  const float total = static_cast<float>(size) + score_sum;
  const float u = static_cast<float>(rng.draw()) * 0x1p-31f;
  const float x = u * total;
  float running = 0.0f;
  for (int32_t i = 0; i < size; ++i) {
    running = running + (alignments[i]->score + 1.0f);
    if (running > x) return i;
  }
  return size - 1;
}

parent_pair select_parents(const alignment_slot* alignments, int32_t size, float score_sum,
                           random_source& rng) {
  parent_pair p;
  p.first = roulette(alignments, size, score_sum, rng);
  if (size == 1) {
    p.second = p.first;  // a population of one has no other member
    return p;
  }
  // With P + S not a number or +infinity, x is never finite and no running total exceeds it:
  // every selection is the fall-back, so redrawing could never reach another position.
  const float total = static_cast<float>(size) + score_sum;
  const bool degenerate = std::isnan(total) || total == INFINITY;
  if (!degenerate) {
    for (int32_t attempt = 0; attempt < parent_redraw_limit; ++attempt) {
      p.second = roulette(alignments, size, score_sum, rng);
      if (p.second != p.first) return p;
    }
  }
  const int32_t offset = 1 + rng.draw() % (size - 1);
  p.second = (p.first + offset) % size;
  return p;
}

void slice_alignment_tensor(const tensor_slice_args& args) {
  population& pop = *args.pop;
  const uint32_t seed =
      (args.seed + static_cast<uint32_t>(args.generation)) ^ static_cast<uint32_t>(args.worker);
  worker_random rng(seed);
  const int32_t end = pop.size + pop.children;
  for (int32_t q = pop.size + args.worker; q < end; q += pop.threads)
    breed(pop, q, args.score_sum, args.worker, rng);
}

void population_step_roulette(population& pop, const carrier& c, int32_t generation, uint32_t seed) {
  const int32_t P = pop.size;
  const int32_t E = pop.elite;
  float score_sum = 0.0f;
  for (int32_t i = 0; i < P; ++i) score_sum = score_sum + pop.alignments[i]->score;

  if (pop.threads <= 1) {
    process_random rng;
    for (int32_t child = 0; child < P - E; ++child) breed(pop, P + child, score_sum, 0, rng);
  } else {
    std::vector<tensor_slice_args> args;
    try {
      args.resize(static_cast<std::size_t>(pop.threads));
    } catch (const std::bad_alloc&) {
      zk_error("Allocation error.");
      zk_quit(1);
    }
    for (int32_t k = 0; k < pop.threads; ++k)
      args[k] = tensor_slice_args{&pop, score_sum, k, generation, seed};
    // Worker k breeds slice k (its children, its generator, its scratch), as a thread of its own
    // would: every worker stays busy with its own share, also when the machine is shared.
    pop.pool->run_each([&args](int32_t k) { slice_alignment_tensor(args[k]); });
  }

  // The children move to E .. P-1 and the members they replace to the spare slots, each block
  // keeping its order.
  std::swap_ranges(pop.alignments.begin() + E, pop.alignments.begin() + P, pop.alignments.begin() + P);

  population_sort(pop, c);
}

}  // namespace zelka
