// The annealing search of a multiple alignment on T threads in epochs: between two epochs the
// chains meet, the best alignment is gathered, the worse chains of each restart group continue
// from their group's best, the temperature is set again from the losses the chains met, and
// progress is reported. The settings, the progress report and the temperatures are the pairwise
// search's (search/parallel_search.hpp, search/annealer.hpp).
#pragma once

#include <cstdint>
#include <functional>

#include "common/worker_pool.hpp"
#include "multi/multi_chain.hpp"
#include "search/parallel_search.hpp"

namespace zelka {

// What the epoch hook is shown: the boundary's progress, the best alignment so far and its fitness.
struct multi_search_hooks {
  std::function<void(const search_progress& progress, const multi_alignment& best, double best_fitness)> epoch;
};

struct multi_search_result {
  multi_alignment best;  // the start when nothing was better
  double fitness = 0.0;
  int64_t moves = 0;  // moves of all chains
  int32_t epochs = 0;
  double start_temperature = 0.0;
  double end_temperature = 0.0;
  double seconds = 0.0;
};

// Anneals from start with one chain per worker of pool (chain k on worker k, seeded with
// chain_seed(settings.seed, k)), each epoch one phase of the pool, by the settings' budget
// (epoch_budget: moves per chain, reproducible for a seed and thread count, or seconds of wall
// time; in rounds, each from the start, the best of all kept), schedule (temperature_schedule) and
// restarts (every restart_epochs epochs the worse chains of each group of group_size continue from
// their group's best). The consensus is the pairwise search's alone (consensus_at is not read).
// settings.stop ends the search at its next block of 1024 moves, with the best so far. The hook
// runs on the calling thread between epochs.
multi_search_result multi_search(const multi_model& model, const multi_alignment& start,
                                 const search_settings& settings, worker_pool& pool,
                                 const multi_search_hooks& hooks = {});

}  // namespace zelka
