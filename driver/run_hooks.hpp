// Where a caller outside the driver takes part in a run: the island search of zelka-mpi.
#pragma once

#include <cstdint>
#include <functional>

#include "alignment/alignment.hpp"
#include "population/population.hpp"
#include "search/parallel_search.hpp"

namespace zelka {

// Every member may be left empty; a run without hooks is the plain run. The hooks run on the
// thread that runs the driver, while no worker runs; elapsed is the run's seconds since its start
// on the steady clock (the clock of the time limit).
// What the polish-epoch hook is shown at a boundary of the polish.
struct polish_boundary {
  // The search's best so far and the way to hand in another alignment.
  search_exchange& exchange;
  // The polish's settings (budget, epoch length) as the driver gave them to the search.
  const search_settings& settings;
  // The last generation run and the run's seconds since its start.
  int32_t generation = 0;
  double elapsed = 0.0;
  // Scores a permutation (degree |V(H)|) afresh on the driver's scratch: the result stays valid
  // until the next call.
  std::function<const alignment&(const std::vector<int32_t>& perm)> score;
};

struct run_hooks {
  // After the ranked first generation, once everything the run checks or creates before the
  // generations (reading, the history file, the population folder) has succeeded; before
  // generation 1.
  std::function<void(population& pop, const carrier& c, double elapsed)> ready;
  // After generation `generation` has been bred and ranked, before its periodic output. May change
  // the ranked members (keeping positions 0 .. P-1 ranked). Returns whether the generations end
  // after this one; when set, it alone ends them before n (the time limit is then its to apply).
  std::function<bool(int32_t generation, population& pop, const carrier& c, double elapsed)> after_generation;
  // During the polish, at every epoch boundary, after the driver's own history row and progress
  // line (on the thread that drives the search: the driver's own, as no watch runs with hooks in
  // zelka-mpi). Returns whether the polish ends at this boundary. When set, the polish with a
  // wall-time budget ends only so (the search goes on past its budget at the end temperature
  // until the hook says so: search_settings::past_deadline), so that ranks can end it together.
  std::function<bool(polish_boundary& boundary)> polish_epoch;
  // After the generations end, before the polish: true when the run is to stop there (no polish),
  // as the ranks of zelka-mpi agree on a stop request.
  std::function<bool()> stop_agreed;
  // After the last generation and the polish, before the final files. May change the ranked members.
  std::function<void(population& pop, const carrier& c, double elapsed)> before_final;
};

}  // namespace zelka
