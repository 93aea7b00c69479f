// Annealing on T threads in epochs: between two epochs the chains meet, the best alignment is
// gathered, the worse chains restart from their group's best, a consensus may hold what the groups
// agree on, an outside alignment may be injected, and progress is reported.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/worker_pool.hpp"
#include "search/annealer.hpp"
#include "search/schedule.hpp"
#include "search/search_context.hpp"

namespace zelka {

// The memetic search (search/memetic.hpp) in place of the restart scheme, as shares of the budget
// (of moves per chain, or of wall time):
// - members: the population (0: one per chain, at least 4);
// - first_share: the first members' anneals, from the start alignment, share them out (each chain
//   anneals ceil(members / chains) of them one after another, from start_acceptance to
//   end_acceptance of search_settings);
// - child_share: each child's polish, from the temperature that accepts child_start_acceptance of
//   its worsening moves to the one that accepts end_acceptance;
// - disputed_share: the part of a child's polish in which only the proteins its parents disagree
//   on move (the others hold them in place); then every protein moves;
// - repair_share: the share of the tasks after the first members that repair the best member's
//   lost interactions (search/repair.hpp) instead of polishing a child;
// - crossover: false makes every child a copy of its first parent, polished alike with every
//   protein moving (the same chains and budgets without recombination, to measure what it gives);
// - apart_share: when the first members, once all are in, disagree on more than this share of G's
//   proteins on average, good alignments of the pair share no structure to recombine: every chain
//   then anneals on from a member for the rest of the budget, from apart_start_acceptance to
//   end_acceptance, in the restart groups of search_settings (group_size, restart_epochs,
//   restart_share), the worse chains of a group continuing from its best;
// - final_repair_share: the last share of the budget, in which every chain repairs the lost
//   interactions of the best alignment (search/repair.hpp), and at every boundary the repairs of
//   separate chains that touch separate proteins are merged into one alignment, which every chain
//   then repairs further.
struct memetic_settings {
  int32_t members = 0;
  double first_share = 0.3;
  double child_share = 0.03;
  double child_start_acceptance = 0.03;
  double disputed_share = 0.6;
  double repair_share = 0.0;
  bool crossover = true;
  double apart_share = 1.0;
  double apart_start_acceptance = 0.01;
  double final_repair_share = 0.0;
  // A resumed search's population (search_exchange::members of the search it resumes): when not
  // empty, the search starts with these members and breeds children from its first boundary on.
  std::vector<std::vector<int32_t>> resumed_members;
};

// Everything a search takes besides its start.
// Budget: with moves > 0, every chain makes exactly `moves` moves in epochs of epoch_moves, and the
// temperatures follow the move count, so the result depends only on the start, the seed and the
// thread count (reproducible). With moves = 0 the search runs for `seconds` of wall time in epochs
// of epoch_seconds and the temperatures follow the clock: not reproducible, as the moves made
// depend on the machine's speed and load.
// Schedule: the start temperature accepts start_acceptance of the worsening moves sampled
// (schedule_samples moves from the start), the end temperature end_acceptance of them; between
// the two the temperature falls geometrically with the share of the budget used.
struct search_settings {
  int32_t threads = 1;  // chains, when the search makes its own pool
  double seconds = 0.0;
  int64_t moves = 0;
  double epoch_seconds = 0.25;
  int64_t epoch_moves = 1500000;  // about epoch_seconds of one chain on a PPI-sized pair
  uint64_t seed = 0;
  move_mix mix;
  double start_acceptance = 0.3;
  double end_acceptance = 1e-4;
  int32_t schedule_samples = 20000;
  search_schedule schedule = search_schedule::tracking;
  // Restarts: every restart_epochs epochs the worse chains of each group (restart_share of them,
  // by current fitness) continue from the best alignment their group found so far. The chains form
  // one group per group_size chains (at least one group; group_size 0: one group of all), chain k
  // in group k mod groups, so that separate groups may settle in separate basins.
  int32_t restart_epochs = 8;
  double restart_share = 0.93;
  int32_t group_size = 0;
  // Consensus (with consensus_at in (0, 1)): at the first boundary past consensus_at of the budget
  // the best alignments of the groups (of the chains when there is one group) are compared, each
  // chain continues from its own group's best, and only the G vertices on which those alignments
  // disagree move, held in place by those they agree on, until release_at of the budget, after
  // which every vertex moves again. Several chains that settled apart agree mostly where they are
  // right, so the rest of the schedule searches only where they went astray.
  double consensus_at = 0.0;
  double release_at = 0.95;
  // Rounds: the budget is cut into this many equal rounds (of moves, or of wall time). Each round
  // runs the schedule, the restarts and the consensus whole, every chain starting afresh from the
  // start alignment, and the search keeps the best alignment of all rounds. One schedule stretched
  // over a long budget settles where a shorter one does; separate rounds are separate tries.
  int32_t rounds = 1;
  // When given: a request to stop, set from another thread. Every chain ends its epoch at its next
  // block of 1024 moves once it reads true, and the search ends at that boundary (after its hooks)
  // with the best found so far. Not owned; it must outlive the search.
  const std::atomic<bool>* stop = nullptr;
  // Wall-time budget with a stop request given: the deadline does not end the search, which goes
  // on at the end temperature in epochs of epoch_seconds until the stop request is set (from a
  // hook, when the caller must choose the boundary it ends at, such as ranks that meet at epoch
  // boundaries). Without a stop request, or with a move budget, not read.
  bool past_deadline = false;
  // A resumed search: the share (0 .. 1) of a longer budget that an earlier search spent. This
  // search's own budget (seconds or moves) is the rest, and its schedule, its scheme and the shares
  // it reports go on from there, as the unbroken search would have (with one round).
  double resumed_share = 0.0;
  // When set, callers that choose the engine by the settings (polish) run the memetic search with
  // these settings; parallel_search itself does not read it.
  std::optional<memetic_settings> memetic;
};

// What the progress callback is told at an epoch boundary.
struct search_progress {
  int32_t epoch = 0;
  double elapsed = 0.0;           // seconds since the search started
  float best_fitness = 0.0f;      // best alignment found so far
  float current_fitness = 0.0f;   // best current fitness among the chains
  double mean_fitness = 0.0;      // mean current fitness of the chains
  double temperature = 0.0;       // the coldest chain's temperature at the boundary
  double acceptance = 0.0;        // share of the moves of the last epoch that were accepted
  double moves_per_second = 0.0;  // moves of all chains in the last epoch per second of it
  int64_t moves = 0;              // moves of all chains so far
  double share = 0.0;             // the share of the budget used (resumed_share included)
};

// The view of the epoch hook: the best alignment so far, and a way to hand in another one.
class search_exchange {
 public:
  virtual ~search_exchange() = default;
  // The best permutation found so far (degree |V(H)|) and its fitness.
  virtual const std::vector<int32_t>& best() const = 0;
  virtual float best_fitness() const = 0;
  // The boundary's progress report (as the progress hook gets it, before any injection).
  virtual const search_progress& progress() const = 0;
  // What a search resumed from this boundary starts from (memetic_settings::resumed_members): the
  // memetic search's population, best first; the best so far for the restart scheme.
  virtual std::vector<std::vector<int32_t>> members() const { return {best()}; }
  // The chain with the lowest current fitness continues from perm (a permutation of degree
  // |V(H)|), which also becomes the best when it is better.
  virtual void inject(const std::vector<int32_t>& perm) = 0;
  // From now on only the G vertices flagged in disputed (|V(G)| flags) move, every chain from the
  // best alignment so far (as the consensus does, with the flags given); nothing is held when all
  // or fewer than two are flagged (one, when H has vertices outside the image). Returns the number
  // that move.
  virtual int32_t hold(const std::vector<uint8_t>& disputed) = 0;
  // Every vertex moves again.
  virtual void release() = 0;
};

// Called on the thread that called parallel_search, between epochs, while no chain runs.
struct search_hooks {
  std::function<void(const search_progress&)> progress;
  std::function<void(search_exchange&)> epoch;
};

struct search_result {
  std::vector<int32_t> perm;  // the best permutation found (the start when nothing was better)
  float fitness = 0.0f;
  int64_t moves = 0;  // moves of all chains
  int32_t epochs = 0;
  double start_temperature = 0.0;  // the coldest chain's at the start of the first epoch
  double end_temperature = 0.0;    // and at the end of the last
  double seconds = 0.0;
  int32_t disputed = -1;  // the G vertices the consensus let move (-1: no consensus was taken)
};

// Anneals from start (a permutation of degree |V(H)|) with one chain per worker of pool, each epoch
// one phase of the pool (chain k on worker k; with one worker on the calling thread), steered by
// the restarts and the consensus, and returns the best permutation found. context.simple must hold. Chain k's generator is seeded from
// settings.seed and k; settings.threads is not read. The hooks run on the calling thread between
// epochs, so they may end the run through zk_quit; an exception from a hook passes on with every
// chain at rest. Workers that cannot be started end the process as worker_pool::run_each does.
search_result parallel_search(const search_context& context, const std::vector<int32_t>& start,
                              const search_settings& settings, worker_pool& pool,
                              const search_hooks& hooks = {});
// The same on a pool of its own of settings.threads workers.
search_result parallel_search(const search_context& context, const std::vector<int32_t>& start,
                              const search_settings& settings, const search_hooks& hooks = {});

}  // namespace zelka
