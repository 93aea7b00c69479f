// The configuration of one run: plain records for the input networks, the population, the search
// and the output, filled by the command line (or any other caller) and run by driver_run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "similarity/carrier.hpp"  // edge_measure, the measure of the run's fitness

namespace zelka {

// The input files.
struct network_config {
  std::string source;                    // -G: source network G
  std::string target;                    // -H: target network H (at least as many vertices as G)
  std::optional<std::string> node_file;  // -d: node comparison file (none: no node score)
};

// The population of the genetic algorithm.
struct population_config {
  int32_t size = 0;                    // -p: P > 0
  float elite_fraction = 0.5f;         // -e: 0 .. 1, as given
  int32_t elite = 0;                   // E = trunc(float(P) * fraction), at most P (elite_count)
  std::optional<std::string> initial;  // -i: list of alignment files for the first generation
};

// The search: fitness, generations, threads, randomness, local improvement.
struct search_config {
  edge_measure measure = edge_measure::s3;  // -m
  float alpha = 1.0f;                       // -a: weight of the edge measure against the node score
  int32_t generations = 0;                  // -n: n >= 0
  int32_t threads = 1;                      // -t: T > 0, the size of the run's worker pool
  // --seed: seeds every generator of the run (the process-wide rand() of the run's thread and each
  // breeding worker's own). None: the clock's seconds; run_result::seed reports the seed used.
  std::optional<uint32_t> seed;
  // --time-limit: seconds (> 0) from the start of the run on the steady clock; the run stops after
  // the first generation that ends past it.
  std::optional<double> time_limit;
  // --local-search: hill-climbing moves per child after its crossover (none given: 0).
  std::optional<int32_t> local_search;
  // --polish: seconds of simulated annealing of the best alignment after the last generation
  // (none given: no polish), on the run's T workers (search/polish.hpp).
  std::optional<double> polish;
  // --polish-moves: the polish makes this many moves per annealer instead of running for a time,
  // so that its result depends only on the seed and T (implies a polish; wins over --polish).
  std::optional<int64_t> polish_moves;
};

// What the run writes besides its final files.
struct output_config {
  std::string prefix;                  // -o: result files are named <prefix>_...
  int32_t frequency = 1;               // -f: periodic output after every (n / f)-th generation; 0: none
  bool progress = false;               // --progress: one line per generation on standard error
  std::optional<std::string> history;  // --history: a tab-separated row per generation
  std::optional<std::string> save_population;  // --save-population: the final ranked members
};

// Everything one run needs. The defaults are those of the command line's options.
struct run_config {
  network_config networks;
  population_config population;
  search_config search;
  output_config output;
};

// E = float(P) * fraction in single precision, truncated. Rounding P to single precision can give
// a product above P (P = 33554431 rounds up to 33554432); E is held at P so that P - E children
// never goes negative.
int32_t elite_count(int32_t size, float fraction);

// The --quality preset (--memetic is its older name), the settings that measured best for quality
// per wall time: with a time limit, the whole limit goes to the polish (the parallel annealing
// search) from the best of the first generation, whose loop then stops after generation 1
// (generations before the polish measured worse at the same wall time); without one, the
// generations run as configured and the polish takes 30 seconds. Children of those generations get
// 20 hill-climbing moves. A local search, polish or polish move budget already set in the
// configuration wins.
run_config memetic_preset(run_config config);
inline constexpr int32_t memetic_local_search = 20;
inline constexpr double memetic_polish_seconds = 30.0;
inline constexpr double memetic_polish_share = 1.0;

}  // namespace zelka
