// The run driver: one whole alignment run from its configuration to its result files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "alignment/compute.hpp"
#include "driver/run_config.hpp"
#include "driver/run_hooks.hpp"

namespace zelka {

// What a run leaves to its caller besides its files.
struct run_result {
  // The seed the run used: the configured one, or the clock's seconds when none was configured.
  uint32_t seed = 0;
  // Generations carried out: n, or fewer when the time limit stopped the run.
  int32_t generations_run = 0;
  // The counts and measures of the final best alignment, as its statistics block reports them.
  alignment_measures best;
  // The final best alignment's permutation of H's vertex numbers: entry i < |V(G)| is the image of
  // G vertex i, the rest are the H vertices nothing maps onto.
  std::vector<int32_t> best_permutation;
  // The summary of the run: "ZELKA++ has finished running.\n" and the three result lines (empty
  // without output.results).
  std::string summary;
  // The watch or the stop request stopped the run (watch_config).
  bool stopped = false;
  // The signal of the stop request that stopped the run (0: none, or not a signal).
  int stop_signal = 0;
};

// Carries out one run with a checked configuration (as parse_options makes it): first checks the
// folders of every file it is to write (output_folders_check); a run without a configured seed
// reads the clock once and prints "Seed: %u\n" on standard error before anything
// else; writes the --params record; seeds the process-wide rand() with the run's seed, reads G then H
// (refusing a G larger than H), builds the carrier, the run's worker pool of search.threads workers and the
// ranked first generation (random, or read from population.initial), runs generations 1 .. n and after every
// (n / frequency)-th writes "<prefix>_<measure>_<P>_<n>_<i>.txt" and appends a block to
// "<prefix>_stats.txt" (none for frequency 0), keeps the history, the progress lines and the time
// limit, polishes the best alignment when asked (with output.polish_closing_line, a line on standard
// error says how the polish ended); then writes "<prefix>_final_stats.txt",
// "<prefix>_final_alignment.txt" and "<prefix>_final_visualize.sif", printing a line naming each,
// and the saved population. Reads no process-wide state: its main-thread draws come from a
// generator of its own (run_random_scope), so two runs with the same configuration, seed and
// thread count write the same bytes, also side by side on two threads of one process. Every
// failure ends the run through zk_quit with its message: the caller catches zk_exit{status}.
run_result driver_run(const run_config& config);

// The same run on networks the caller has already read or built (finished and simple, as the
// readers leave them; G no larger than H): networks.source and networks.target are not read, and
// nothing is printed for them.
run_result driver_run(const run_config& config, const graph& G, const graph& H);

// driver_run with a caller's hooks (the island search of zelka-mpi), which must outlive the call;
// with empty hooks exactly the run above.
run_result driver_run(const run_config& config, const run_hooks& hooks);

}  // namespace zelka
