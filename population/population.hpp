// The population store: ranked alignment slots, spare slots for children, per-worker scratch.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "alignment/alignment.hpp"
#include "alignment/compute.hpp"
#include "alignment/scoring_context.hpp"
#include "common/worker_pool.hpp"
#include "permutation/cycle.hpp"
#include "search/local_search.hpp"
#include "search/moves.hpp"
#include "search/search_context.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

using alignment_slot = std::unique_ptr<alignment>;

struct population;

// Argument of breeding worker `worker` (0 .. T-1) of the generation step (population/step.hpp).
struct tensor_slice_args {
  population* pop = nullptr;
  float score_sum = 0.0f;
  int32_t worker = 0;
  int32_t generation = 0;
  uint32_t seed = 0;  // the run's seed
};

// alignments: 2P - E slots; positions 0 .. P-1 ranked best first once sorted, then P - E spare
// slots for children. Scratch records number k serve worker k only.
struct population {
  std::vector<alignment_slot> alignments;
  int32_t size = 0;      // P
  int32_t elite = 0;     // E
  int32_t children = 0;  // P - E
  int32_t threads = 0;   // T
  // Entries of a child that its crossover writes through the caches: all of them while the
  // members' permutations fit a node's last-level cache (population_streamed_bytes), else only
  // the images of G's vertices, which its scoring reads at once; the rest of a child is read only
  // when it is a parent, and writing it past the caches saves fetching the lines it overwrites
  // and keeps the parents' lines in the core's caches.
  int32_t cached_entries = INT32_MAX;
  std::vector<std::unique_ptr<tensor_aux_space>> tensor_spaces;
  std::vector<std::unique_ptr<compute_aux_space>> compute_spaces;
  // Optional hill climbing of every child after its crossover (population_local_search_enable):
  // the attempts per child, the run's scoring settings, and one move scratch per worker.
  int32_t local_search = 0;
  const carrier* search_settings = nullptr;
  std::vector<std::unique_ptr<move_state>> search_spaces;
  // For simple networks (all that the readers make) the climb runs on the fast deltas: the
  // read-only context of both networks and one climbing scratch per worker (null and empty for
  // other networks, which climb on the twin).
  std::unique_ptr<search_context> climb_context;
  std::vector<std::unique_ptr<climb_state>> climb_spaces;
  // The read-only pair index of G and H shared by every worker's scoring and moves: the run's
  // scoring context's, or the population's own (null for networks too large for it).
  std::shared_ptr<const pair_index> pairs;
  // The workers of the scoring and breeding phases: the run's pool (not owned), or, for a
  // population made without one, a pool of its own.
  worker_pool* pool = nullptr;
  std::unique_ptr<worker_pool> own_pool;
  // Scratch of the generation step, sized once: the running totals of the roulette's weights
  // (P entries), and per child its parents and its crossover's draw (P - E entries).
  std::vector<float> roulette_totals;
  struct child_plan {
    int32_t first = 0;
    int32_t second = 0;
    int32_t draw = 0;
  };
  std::vector<child_plan> plans;
  // Per breeding stream (T), the number of the step whose draws it has made, and the steps run.
  std::unique_ptr<std::atomic<uint32_t>[]> streams_ready;
  uint32_t steps = 0;
  // The breeding workers' argument records (T entries).
  std::vector<tensor_slice_args> slice_args;
  // Scratch of population_sort, sized once: the members' (score, slot) keys, the slots in their
  // new order, and the positions of the unscored members.
  struct rank_key {
    float score = 0.0f;
    int32_t slot = 0;
  };
  std::vector<rank_key> rank_keys;
  std::vector<alignment_slot> rank_slots;
  std::vector<int32_t> unscored;
};

// Beyond this many bytes of permutations (2P - E members of |V(H)| entries) the population does
// not fit a node's last-level cache, and the crossover writes children mostly past the caches.
inline constexpr int64_t population_streamed_bytes = int64_t{16} << 20;

// 2P - E fresh alignments of G into H (1 <= P, 0 <= E <= P, G no larger than H) and T >= 1
// scratch pairs. The phases run on pool, which must have T workers and outlive the population;
// without one the population makes a pool of T workers of its own. "Error allocating alignment population.
// Not enough memory?" on failure; a G larger than H ends the process after alignment_calloc's message.
std::unique_ptr<population> population_malloc(int32_t size, int32_t elite, const graph& G, const graph& H,
                                              int32_t threads, worker_pool* pool = nullptr);
// The same for a run's scoring context, whose pair index (built once by the driver) the population
// shares instead of building its own; scoring must outlive the population.
std::unique_ptr<population> population_malloc(int32_t size, int32_t elite, const scoring_context& scoring,
                                              int32_t threads, worker_pool* pool = nullptr);
// Either of the two: the context's index when scoring is given, else one of its own.
std::unique_ptr<population> population_malloc(int32_t size, int32_t elite, const graph& G, const graph& H,
                                              const scoring_context* scoring, int32_t threads,
                                              worker_pool* pool);
void population_delete(std::unique_ptr<population> pop);

// From the next generation on, every child gets `attempts` hill-climbing moves after its crossover,
// on its breeding worker with that worker's generator, judged by the fitness of settings (which
// must outlive the population). No effect when attempts <= 0 or when the networks are too large
// for the pair index. Simple networks climb on the fast deltas (local_search_delta), with an H
// adjacency built here: a bit matrix while it is small enough to be the faster kernel, else a
// hashed set. "Error allocating alignment population. Not enough memory?" on failure.
void population_local_search_enable(population& pop, const carrier& settings, int32_t attempts);

// -1 when a ranks before b (higher score), 1 when after, 0 for equal scores or a NaN.
int32_t alignment_compare(const alignment& a, const alignment& b, const carrier& c);

// Ranking sort pieces over half-open ranges [lo, hi) of an array of slots.
int32_t partition(alignment_slot* array, const carrier& c, int32_t lo, int32_t hi);
void insertion_sort(alignment_slot* array, const carrier& c, int32_t lo, int32_t hi);
void sub_quick_locally_insertion(alignment_slot* array, const carrier& c, int32_t lo, int32_t hi);
void quick_locally_insertion(alignment_slot* array, const carrier& c, int32_t n);

// Scores every unscored member at positions 0 .. P-1 (on the population's T workers when T > 1,
// each member claimed by the next free worker and scored with that worker's scratch, so the
// scores do not depend on which worker scores which member) and sorts them best first; members
// whose computed flag is set are not scored again. Ranges of 11 or more take their pivots from the
// process-wide rand(). "Error creating thread %d. Too many threads?" (worker number, 0-based) ends
// the process when the pool's workers cannot all be started, after the started ones are joined.
void population_sort(population& pop, const carrier& c);

// Argument of scoring worker `worker` (0 .. T-1).
struct compute_slice_args {
  population* pop = nullptr;
  const zelka::carrier* carrier = nullptr;
  int32_t worker = 0;
};
// Scoring by a fixed share, the plain twin of the balanced scoring of population_sort: scores the
// unscored members at positions k, k+T, k+2T, ... below P with scoring scratch record k. A worker
// numbered P or above does nothing.
void slice_alignment_compute(const compute_slice_args& args);

}  // namespace zelka
