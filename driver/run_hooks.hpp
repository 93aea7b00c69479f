// Where a caller outside the driver takes part in a run: the island search of zelka-mpi.
#pragma once

#include <cstdint>
#include <functional>

#include "population/population.hpp"

namespace zelka {

// Every member may be left empty; a run without hooks is the plain run. The hooks run on the
// thread that runs the driver, while no worker runs; elapsed is the run's seconds since its start
// on the steady clock (the clock of the time limit).
struct run_hooks {
  // After the ranked first generation, once everything the run checks or creates before the
  // generations (reading, the history file, the population folder) has succeeded; before
  // generation 1.
  std::function<void(population& pop, const carrier& c, double elapsed)> ready;
  // After generation `generation` has been bred and ranked, before its periodic output. May change
  // the ranked members (keeping positions 0 .. P-1 ranked). Returns whether the generations end
  // after this one; when set, it alone ends them before n (the time limit is then its to apply).
  std::function<bool(int32_t generation, population& pop, const carrier& c, double elapsed)> after_generation;
  // After the last generation and the polish, before the final files. May change the ranked members.
  std::function<void(population& pop, const carrier& c, double elapsed)> before_final;
};

}  // namespace zelka
