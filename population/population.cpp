// The population store: creation and deletion, the ranking order, scoring of the unscored members
// on one or T worker threads, and the ranking sort.
#include "population/population.hpp"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "permutation/permutation.hpp"

namespace zelka {

namespace {

void exchange(alignment_slot* array, int32_t x, int32_t y) { std::swap(array[x], array[y]); }

int32_t compare(const alignment_slot* array, int32_t x, int32_t y, const carrier& c) {
  return alignment_compare(*array[x], *array[y], c);
}

}  // namespace

std::unique_ptr<population> population_malloc(int32_t size, int32_t elite, const graph& G, const graph& H,
                                              int32_t threads, worker_pool* pool) {
  return population_malloc(size, elite, G, H, nullptr, threads, pool);
}

std::unique_ptr<population> population_malloc(int32_t size, int32_t elite, const scoring_context& scoring,
                                              int32_t threads, worker_pool* pool) {
  return population_malloc(size, elite, *scoring.source, *scoring.target, &scoring, threads, pool);
}

std::unique_ptr<population> population_malloc(int32_t size, int32_t elite, const graph& G, const graph& H,
                                              const scoring_context* scoring, int32_t threads,
                                              worker_pool* pool) {
  std::unique_ptr<population> pop;
  // In 64 bits: 2P - E overflows 32 bits for populations far beyond what memory could hold.
  const int64_t slots = 2 * static_cast<int64_t>(size) - elite;
  try {
    pop = std::make_unique<population>();
    if (slots < 0 || slots > INT32_MAX) throw std::bad_alloc();
    pop->alignments.resize(static_cast<std::size_t>(slots));
    pop->tensor_spaces.resize(static_cast<std::size_t>(threads));
    pop->compute_spaces.resize(static_cast<std::size_t>(threads));
    pop->roulette_totals.resize(static_cast<std::size_t>(size));
    // Worker k's plans are a block of ceil((P - E) / T) entries, so that no two workers write
    // into one cache line but at the blocks' ends.
    const int64_t per_worker = (std::max<int64_t>(size - elite, 0) + threads - 1) / std::max(threads, 1);
    pop->plans.resize(static_cast<std::size_t>(per_worker * std::max(threads, 1)));
    if (pool == nullptr) {
      pop->own_pool = std::make_unique<worker_pool>(threads);
      pool = pop->own_pool.get();
    }
  } catch (const std::bad_alloc&) {
    zk_error("Error allocating alignment population. Not enough memory?");
    zk_quit(1);
  }
  for (int64_t i = 0; i < slots; ++i) {
    pop->alignments[i] = alignment_calloc(G, H);
    // alignment_calloc has printed why (G larger than H); an empty slot is never handed on.
    if (pop->alignments[i] == nullptr) zk_quit(1);
  }
  // One read-only pair index serves every worker's scoring: the run's, or one of its own.
  pop->pairs = scoring != nullptr ? scoring->pairs : pair_index_build(G, H);
  for (int32_t k = 0; k < threads; ++k) {
    pop->tensor_spaces[k] = tensor_aux_space_malloc(H.vertex_count);
    pop->compute_spaces[k] = compute_aux_space_malloc(G, H, pop->pairs);
  }
  pop->size = size;
  pop->elite = elite;
  pop->children = size - elite;
  pop->threads = threads;
  pop->pool = pool;
  return pop;
}

void population_local_search_enable(population& pop, const carrier& settings, int32_t attempts) {
  if (attempts <= 0 || pop.pairs == nullptr) return;
  try {
    pop.search_spaces.resize(static_cast<std::size_t>(pop.threads));
    for (auto& space : pop.search_spaces) space = std::make_unique<move_state>();
  } catch (const std::bad_alloc&) {
    zk_error("Error allocating alignment population. Not enough memory?");
    zk_quit(1);
  }
  pop.search_settings = &settings;
  pop.local_search = attempts;
}

void population_delete(std::unique_ptr<population> pop) {
  if (pop == nullptr) return;
  for (auto& slot : pop->alignments)
    if (slot != nullptr) alignment_delete(std::move(slot));
  for (auto& space : pop->tensor_spaces)
    if (space != nullptr) tensor_aux_space_delete(std::move(space));
  for (auto& space : pop->compute_spaces)
    if (space != nullptr) compute_aux_space_delete(std::move(space));
  pop.reset();
}

int32_t alignment_compare(const alignment& a, const alignment& b, const carrier&) {
  const float d = b.score - a.score;
  if (d > 0.0f) return 1;
  if (d < 0.0f) return -1;
  return 0;  // equal, or not a number
}

int32_t partition(alignment_slot* array, const carrier& c, int32_t lo, int32_t hi) {
  // The pivot stays at lo until the final exchange.
  int32_t i = lo + 1;
  int32_t j = hi - 1;
  for (;;) {
    if (i >= j) {
      exchange(array, lo, j);
      return j;
    }
    while (j > lo && compare(array, lo, j, c) <= 0) --j;  // j not strictly better than the pivot
    if (j == lo) return lo;                               // nothing is strictly better
    while (i < hi && compare(array, i, lo, c) <= 0) ++i;  // i not strictly worse than the pivot
    if (i == hi) {
      exchange(array, lo, hi - 1);
      return hi - 1;
    }
    if (i < j) exchange(array, i, j);
  }
}

void insertion_sort(alignment_slot* array, const carrier& c, int32_t lo, int32_t hi) {
  if (hi - lo < 2) return;
  for (int32_t m = lo + 1; m < hi; ++m) {
    // Moves past every member that is not strictly better, so equal runs come out reversed.
    for (int32_t j = m; j > lo && compare(array, j, j - 1, c) <= 0; --j) exchange(array, j, j - 1);
  }
}

void sub_quick_locally_insertion(alignment_slot* array, const carrier& c, int32_t lo, int32_t hi) {
  for (;;) {
    const int32_t n = hi - lo;
    if (n < 2) return;
    if (n == 2) {
      if (compare(array, lo + 1, lo, c) <= 0) exchange(array, lo, lo + 1);
      return;
    }
    if (n <= 10) {
      insertion_sort(array, c, lo, hi);
      return;
    }
    exchange(array, lo, lo + random_range(n));
    const int32_t d = partition(array, c, lo, hi);
    sub_quick_locally_insertion(array, c, lo, d);  // the better part by recursion
    lo = d + 1;                                    // the worse part by iteration
  }
}

void quick_locally_insertion(alignment_slot* array, const carrier& c, int32_t n) {
  sub_quick_locally_insertion(array, c, 0, n);
}

void slice_alignment_compute(const compute_slice_args& args) {
  population& pop = *args.pop;
  compute_aux_space& space = *pop.compute_spaces[args.worker];
  for (int32_t q = args.worker; q < pop.size; q += pop.threads) {
    alignment& a = *pop.alignments[q];
    if (a.computed == 0) alignment_compute(a, *args.carrier, space);
  }
}

void population_sort(population& pop, const carrier& c) {
  const int32_t threads = pop.threads;
  if (threads <= 1) {
    for (int32_t i = 0; i < pop.size; ++i) {
      alignment& a = *pop.alignments[i];
      if (a.computed == 0) alignment_compute(a, c, *pop.compute_spaces[0]);
    }
  } else {
    // Each member is claimed by the next free worker: the phase is balanced however the costs of
    // the members differ, and a member's score does not depend on the worker.
    pop.pool->run(pop.size, [&pop, &c](int32_t q, int32_t worker) {
      alignment& a = *pop.alignments[q];
      if (a.computed == 0) alignment_compute(a, c, *pop.compute_spaces[worker]);
    });
  }
  sub_quick_locally_insertion(pop.alignments.data(), c, 0, pop.size);
}

}  // namespace zelka
