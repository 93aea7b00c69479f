// One generation: roulette selection of distinct parents, crossover of the children into the spare
// slots on one or T worker threads, rotation behind the elite and re-ranking.
#include "population/step.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <thread>
#include <vector>

#include "common/error.hpp"
#include "search/local_search.hpp"

namespace zelka {

namespace {

// The parents of one child by the selection `pick` (one draw each), as select_parents documents.
template <class Pick>
parent_pair select_with(int32_t size, float score_sum, random_source& rng, Pick pick) {
  parent_pair p;
  p.first = pick();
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
      p.second = pick();
      if (p.second != p.first) return p;
    }
  }
  const int32_t offset = 1 + rng.draw() % (size - 1);
  p.second = (p.first + offset) % size;
  return p;
}

// Breeds the child in slot q from two parents selected by the table, with worker k's scratch, and
// scores it by c; draws: selection first, then crossover, then (when enabled) the child's
// hill-climbing moves.
void breed(population& pop, const carrier& c, int32_t q, const roulette_table& table, int32_t k,
           random_source& rng) {
  const alignment_slot* ranked = pop.alignments.data();
  const parent_pair parents = select_parents(table, rng);
  alignment& child = *pop.alignments[q];
  alignment_tensor(child, *ranked[parents.first], *ranked[parents.second], *pop.tensor_spaces[k], rng,
                   pop.cached_entries);
  child.computed = 0;
  if (pop.local_search > 0 && pop.climb_context != nullptr) {
    // The climb ends with the exact counts of the child: scored from them without a recount.
    const climb_counts counts =
        local_search_delta(child, *pop.climb_context, pop.local_search, rng, *pop.climb_spaces[k]);
    alignment_score_counts(child, c, counts.conserved, counts.union_edges);
    return;
  }
  if (pop.local_search > 0) {
    local_search(child, *pop.pairs, *pop.search_settings, pop.local_search, rng, *pop.search_spaces[k]);
  }
  alignment_compute(child, c, *pop.compute_spaces[k]);
}

uint32_t worker_seed(uint32_t seed, int32_t generation, int32_t worker) {
  return (seed + static_cast<uint32_t>(generation)) ^ static_cast<uint32_t>(worker);
}

// Children per worker, rounded up: the stride of the per-worker blocks of the plans.
int32_t plans_per_worker(const population& pop) { return (pop.children + pop.threads - 1) / pop.threads; }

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

roulette_table roulette_table_fill(const alignment_slot* alignments, int32_t size, float* totals) {
  roulette_table table;
  table.totals = totals;
  table.size = size;
  table.ordered = true;
  float sum = 0.0f;
  float running = 0.0f;
  for (int32_t i = 0; i < size; ++i) {
    const float score = alignments[i]->score;
    sum = sum + score;
    const float next = running + (score + 1.0f);
    // A total below its predecessor (a negative weight) or NaN leaves the table to the scan.
    if (!(next >= running)) table.ordered = false;
    running = next;
    totals[i] = running;
  }
  table.score_sum = sum;
  return table;
}

int32_t roulette(const roulette_table& table, random_source& rng) {
  const float total = static_cast<float>(table.size) + table.score_sum;
  const float u = static_cast<float>(rng.draw()) * 0x1p-31f;
  const float x = u * total;
  const float* totals = table.totals;
  if (table.ordered) {
    // The first total strictly above x; none (also for x NaN or +infinity) falls back to P - 1.
    const float* hit = std::upper_bound(totals, totals + table.size, x);
    return hit == totals + table.size ? table.size - 1 : static_cast<int32_t>(hit - totals);
  }
  for (int32_t i = 0; i < table.size; ++i)
    if (totals[i] > x) return i;
  return table.size - 1;
}

parent_pair select_parents(const alignment_slot* alignments, int32_t size, float score_sum,
                           random_source& rng) {
  return select_with(size, score_sum, rng, [&] { return roulette(alignments, size, score_sum, rng); });
}

parent_pair select_parents(const roulette_table& table, random_source& rng) {
  return select_with(table.size, table.score_sum, rng, [&] { return roulette(table, rng); });
}

void slice_alignment_tensor(const tensor_slice_args& args) {
  population& pop = *args.pop;
  worker_random rng(worker_seed(args.seed, args.generation, args.worker));
  const int32_t end = pop.size + pop.children;
  const alignment_slot* ranked = pop.alignments.data();
  for (int32_t q = pop.size + args.worker; q < end; q += pop.threads) {
    const parent_pair parents = select_parents(ranked, pop.size, args.score_sum, rng);
    alignment& child = *pop.alignments[q];
    tensor(*child.perm, *ranked[parents.first]->perm, *ranked[parents.second]->perm,
           *pop.tensor_spaces[args.worker], rng);
    if (pop.local_search > 0) {
      local_search(child, *pop.pairs, *pop.search_settings, pop.local_search, rng,
                   *pop.search_spaces[args.worker]);
    }
    child.computed = 0;
  }
}

namespace {

// What the phases of one threaded step share, handed to the workers by one pointer so that the
// phase bodies fit a std::function without allocating.
struct breeding_phase {
  population* pop;
  const carrier* c;
  const roulette_table* table;
  int32_t generation;
  uint32_t seed;
  int32_t stride;  // plans per worker
};

}  // namespace

void population_step_roulette(population& pop, const carrier& c, int32_t generation, uint32_t seed) {
  const int32_t P = pop.size;
  const int32_t E = pop.elite;
  // The running totals of the weights and the score sum S, once per step for every selection.
  const roulette_table table = roulette_table_fill(pop.alignments.data(), P, pop.roulette_totals.data());

  if (pop.threads <= 1) {
    process_random rng;
    for (int32_t child = 0; child < P - E; ++child) breed(pop, c, P + child, table, 0, rng);
  } else {
    std::vector<tensor_slice_args>& args = pop.slice_args;
    try {
      args.resize(static_cast<std::size_t>(pop.threads));  // made once with the population
    } catch (const std::bad_alloc&) {
      zk_error("Allocation error.");
      zk_quit(1);
    }
    for (int32_t k = 0; k < pop.threads; ++k)
      args[k] = tensor_slice_args{&pop, table.score_sum, k, generation, seed};
    const breeding_phase phase{&pop, &c, &table, generation, seed, plans_per_worker(pop)};
    const breeding_phase* shared = &phase;
    // Stream k is the generator of breeding worker k, seeded as slice_alignment_tensor seeds it,
    // and serves the children k, k + T, ... in order. Whichever worker is free takes a stream (with
    // its own scratch, whose contents carry no meaning between children), so that a worker the
    // machine does not run for a while holds up no stream but its own.
    if (pop.local_search > 0) {
      // The moves draw from the stream as the child they climb on dictates: a stream's children
      // are bred in order, by the worker that took the stream.
      pop.pool->run(pop.threads, [shared](int32_t k, int32_t worker) {
        population& p = *shared->pop;
        worker_random rng(worker_seed(shared->seed, shared->generation, k));
        for (int32_t q = p.size + k; q < p.size + p.children; q += p.threads)
          breed(p, *shared->c, q, *shared->table, worker, rng);
      });
    } else {
      // One phase of T + (P - E) tasks, claimed in order: task k < T draws for stream k's children
      // k, k + T, ... in order into its own block of the plans and marks the stream ready; task
      // T + c crosses and scores child c once its stream is ready. The T draw tasks are claimed
      // before any child, by workers that run them to the end, so a child waits at most for the
      // few microseconds of its stream's draws.
      const uint32_t stamp = ++pop.steps;
      pop.pool->run(pop.threads + pop.children, [shared, stamp](int32_t task, int32_t worker) {
        population& p = *shared->pop;
        if (task < p.threads) {
          worker_random rng(worker_seed(shared->seed, shared->generation, task));
          population::child_plan* mine =
              p.plans.data() + static_cast<std::size_t>(task) * static_cast<std::size_t>(shared->stride);
          for (int32_t child = task; child < p.children; child += p.threads, ++mine) {
            const parent_pair parents = select_parents(*shared->table, rng);
            *mine = {parents.first, parents.second, rng.draw()};
          }
          p.streams_ready[static_cast<std::size_t>(task)].store(stamp, std::memory_order_release);
          return;
        }
        const int32_t child = task - p.threads;
        const auto& ready = p.streams_ready[static_cast<std::size_t>(child % p.threads)];
        while (ready.load(std::memory_order_acquire) != stamp) std::this_thread::yield();
        const population::child_plan& plan =
            p.plans[static_cast<std::size_t>(child % p.threads) * static_cast<std::size_t>(shared->stride) +
                    static_cast<std::size_t>(child / p.threads)];
        const alignment_slot* ranked = p.alignments.data();
        alignment& slot = *p.alignments[static_cast<std::size_t>(p.size + child)];
        given_draw draw(plan.draw);
        alignment_tensor(slot, *ranked[plan.first], *ranked[plan.second], *p.tensor_spaces[worker], draw,
                         p.cached_entries);
        slot.computed = 0;
        alignment_compute(slot, *shared->c, *p.compute_spaces[worker]);
      });
    }
  }

  // The children move to E .. P-1 and the members they replace to the spare slots, each block
  // keeping its order.
  std::swap_ranges(pop.alignments.begin() + E, pop.alignments.begin() + P, pop.alignments.begin() + P);

  population_sort(pop, c);
}

}  // namespace zelka
