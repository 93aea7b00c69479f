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
    pop->rank_keys.resize(static_cast<std::size_t>(size));
    pop->rank_slots.resize(static_cast<std::size_t>(size));
    pop->unscored.reserve(static_cast<std::size_t>(size));
    pop->slice_args.resize(static_cast<std::size_t>(std::max(threads, 1)));
    pop->streams_ready = std::make_unique<std::atomic<uint32_t>[]>(static_cast<std::size_t>(std::max(threads, 1)));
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
  const int64_t permutation_bytes = slots * static_cast<int64_t>(H.vertex_count) * int64_t{sizeof(int32_t)};
  if (permutation_bytes > population_streamed_bytes) pop->cached_entries = G.vertex_count;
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
    if (pop.pairs->simple) {
      // Beyond matrix_kernel_limit the marks kernel is the faster one, which needs no matrix.
      pop.climb_context = search_context_build(*pop.pairs, settings, matrix_kernel_limit);
      pop.climb_spaces.resize(static_cast<std::size_t>(pop.threads));
      for (auto& space : pop.climb_spaces) {
        space = std::make_unique<climb_state>();
        climb_state_reserve(*space, *pop.climb_context);
      }
    }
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

namespace {

// The ranking order on two scores: -1 when a ranks before b (higher), 1 when after, 0 for equal
// scores or a NaN (alignment_compare's arithmetic).
int32_t score_order(float a, float b) {
  const float d = b - a;
  if (d > 0.0f) return 1;
  if (d < 0.0f) return -1;
  return 0;
}

// The ranking sort over an array of any element type whose score `score_of` reads: the same
// comparisons, exchanges and pivot draws for slots and for the (score, slot) keys of
// population_sort, hence the same order.
template <class T, class Score>
struct ranking_sort {
  T* array;
  Score score_of;

  int32_t compare(int32_t x, int32_t y) const { return score_order(score_of(array[x]), score_of(array[y])); }
  void exchange(int32_t x, int32_t y) const { std::swap(array[x], array[y]); }

  int32_t partition(int32_t lo, int32_t hi) const {
    // The pivot stays at lo until the final exchange.
    int32_t i = lo + 1;
    int32_t j = hi - 1;
    for (;;) {
      if (i >= j) {
        exchange(lo, j);
        return j;
      }
      while (j > lo && compare(lo, j) <= 0) --j;  // j not strictly better than the pivot
      if (j == lo) return lo;                     // nothing is strictly better
      while (i < hi && compare(i, lo) <= 0) ++i;  // i not strictly worse than the pivot
      if (i == hi) {
        exchange(lo, hi - 1);
        return hi - 1;
      }
      if (i < j) exchange(i, j);
    }
  }

  void insertion(int32_t lo, int32_t hi) const {
    if (hi - lo < 2) return;
    for (int32_t m = lo + 1; m < hi; ++m) {
      // Moves past every member that is not strictly better, so equal runs come out reversed.
      for (int32_t j = m; j > lo && compare(j, j - 1) <= 0; --j) exchange(j, j - 1);
    }
  }

  void quick(int32_t lo, int32_t hi) const {
    for (;;) {
      const int32_t n = hi - lo;
      if (n < 2) return;
      if (n == 2) {
        if (compare(lo + 1, lo) <= 0) exchange(lo, lo + 1);
        return;
      }
      if (n <= 10) {
        insertion(lo, hi);
        return;
      }
      exchange(lo, lo + random_range(n));
      const int32_t d = partition(lo, hi);
      quick(lo, d);  // the better part by recursion
      lo = d + 1;    // the worse part by iteration
    }
  }
};

// The scores of slots and of keys, as types the sort inlines.
struct slot_score {
  float operator()(const alignment_slot& slot) const { return slot->score; }
};
struct key_score {
  float operator()(const population::rank_key& key) const { return key.score; }
};

ranking_sort<alignment_slot, slot_score> slot_sort(alignment_slot* array) { return {array, slot_score{}}; }

}  // namespace

int32_t partition(alignment_slot* array, const carrier&, int32_t lo, int32_t hi) {
  return slot_sort(array).partition(lo, hi);
}

void insertion_sort(alignment_slot* array, const carrier&, int32_t lo, int32_t hi) {
  slot_sort(array).insertion(lo, hi);
}

void sub_quick_locally_insertion(alignment_slot* array, const carrier&, int32_t lo, int32_t hi) {
  slot_sort(array).quick(lo, hi);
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
  // One pass over the members gathers their (score, slot) keys and the unscored ones. The records
  // were last written by the workers that scored them, so each read fetches a line from another
  // core: they are asked for a few members ahead, so that those fetches overlap.
  const auto n = static_cast<std::size_t>(pop.size);
  constexpr std::size_t ahead = 16;
  std::vector<population::rank_key>& keys = pop.rank_keys;
  std::vector<int32_t>& unscored = pop.unscored;
  keys.resize(n);
  unscored.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + ahead < n) __builtin_prefetch(pop.alignments[i + ahead].get());
    const alignment& a = *pop.alignments[i];
    if (a.computed == 0) unscored.push_back(static_cast<int32_t>(i));
    keys[i] = {a.score, static_cast<int32_t>(i)};
  }
  if (!unscored.empty()) {
    if (pop.threads <= 1) {
      for (const int32_t i : unscored) alignment_compute(*pop.alignments[i], c, *pop.compute_spaces[0]);
    } else {
      // Only the unscored members are handed out (none after a generation step, which scores its
      // children as it breeds them): each is claimed by the next free worker, so the phase is
      // balanced however the costs of the members differ, and a score does not depend on the worker.
      pop.pool->run(static_cast<int32_t>(unscored.size()),
                    [&pop, &c, &unscored](int32_t task, int32_t worker) {
                      alignment_compute(*pop.alignments[unscored[task]], c, *pop.compute_spaces[worker]);
                    });
    }
    for (const int32_t i : unscored) keys[static_cast<std::size_t>(i)].score = pop.alignments[i]->score;
  }
  // Sorted as keys side by side rather than through the slots' pointers: the same comparisons and
  // pivot draws as sub_quick_locally_insertion, on P keys in a few cache lines.
  ranking_sort<population::rank_key, key_score>{keys.data(), key_score{}}.quick(0, pop.size);
  std::vector<alignment_slot>& ranked = pop.rank_slots;
  ranked.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    ranked[i] = std::move(pop.alignments[static_cast<std::size_t>(keys[i].slot)]);
  for (std::size_t i = 0; i < n; ++i) pop.alignments[i] = std::move(ranked[i]);
}

}  // namespace zelka
