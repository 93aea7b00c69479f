// The run driver: one whole alignment run, its result files and its statistics block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/run_hooks.hpp"
#include "population/population.hpp"

// Summary of the last run: "ZELKA++ has finished running.\n" and the three result lines.
extern std::string zk_finalstr;

// Carries out one run with validated settings (initial and node_file may be null): reads G then
// H, builds the carrier and the ranked first generation, runs generations 1 .. generations and
// after every (generations / frequency)-th writes "<prefix>_<measure>_<P>_<n>_<i>.txt" and appends
// a block to "<prefix>_stats.txt" (no periodic output for frequency 0); then writes
// "<prefix>_final_stats.txt", "<prefix>_final_alignment.txt" and "<prefix>_final_visualize.sif",
// prints a line naming each and keeps the lines in zk_finalstr. Seeds rand() with
// run_seed_seconds(). Every failure ends the process through zk_quit.
void run_simulation(const char* source, const char* target, const char* initial, const char* prefix,
                    int32_t measure, int32_t size, int32_t elite, int32_t generations, int32_t frequency,
                    float alpha, const char* node_file, int32_t threads);

// What a run does beyond the specified options. The defaults leave every output byte, message
// and status exactly as run_simulation without them.
struct run_extras {
  // Takes the place of the clock's seconds in every seeding of the run (the process-wide srand and
  // each breeding worker's generator); the clock again once the run ends. The worker streams
  // depend on T, so equal seeds give equal results only with equal T.
  std::optional<uint32_t> seed;
  // Seconds (> 0) from the start of run_simulation on the steady clock: the run stops after the
  // first generation that ends past it, then writes its final files as usual. Past the budget
  // before generation n, "Time limit reached after generation %d of %d." goes to standard error.
  std::optional<double> time_limit;
  // One line per generation on standard error:
  // "generation %d/%d  elapsed %s  best %f  mean %f  left %s\n" (mean over the P ranked members,
  // left estimated from n or from the time limit, whichever comes first).
  bool progress = false;
  // A tab-separated file created afresh before generation 1: a header line, then one row for
  // generation 0 (the ranked first generation) and one per generation run, flushed row by row:
  // generation, elapsed seconds ("%.3f"), best score, mean score, best EC, ICS, S3 and node score
  // ("%f", the values of the statistics block). "Couldn't open history file: %s" and "Couldn't
  // write history file: %s" (zk_error) end the run with status 1.
  std::optional<std::string> history;
  // A folder (created with its parents before generation 1) that receives, after the final
  // files, the P ranked members as member_<k>.txt (k zero-padded to the width of P - 1) and
  // population.txt naming them one per line, best first, so that -i <folder>/population.txt
  // resumes the run. Prints "Population saved to %s\n" with the list's path. "Couldn't create
  // population folder: %s", "Couldn't open population list: %s" and "Couldn't write population
  // list: %s" (zk_error) end the run with status 1; the members report as alignment_write does.
  std::optional<std::string> save_population;
  // Hill-climbing attempts per child after its crossover, on its breeding worker (0: none): a
  // random move of the child's mapping is kept when the run's fitness does not drop.
  int32_t local_search = 0;
  // Seconds of simulated annealing on the best alignment after the last generation, on all T
  // threads (0: none); the final files then describe the polished alignment, scored afresh.
  double polish = 0.0;
};

// run_simulation with the extras above and a caller's hooks (which must outlive the call).
void run_simulation(const char* source, const char* target, const char* initial, const char* prefix,
                    int32_t measure, int32_t size, int32_t elite, int32_t generations, int32_t frequency,
                    float alpha, const char* node_file, int32_t threads, const run_extras& extras,
                    const run_hooks& hooks);

// A duration as the progress line shows it: "12.3s" below a minute, "4m05s" below an hour,
// "2h03m07s" from an hour on (rounded to the shown digit); negative or nan as "0.0s".
std::string progress_duration_text(double seconds);

// run_simulation with the extras above; with default extras exactly the run above.
void run_simulation(const char* source, const char* target, const char* initial, const char* prefix,
                    int32_t measure, int32_t size, int32_t elite, int32_t generations, int32_t frequency,
                    float alpha, const char* node_file, int32_t threads, const run_extras& extras);

// Writes the statistics block of the best alignment (position 0, already scored) to standard
// output, then to path (created afresh for generation -1 and 0, appended otherwise). Ends the
// process with "population_save_best_stats: Couldn't open file: %s\n" or "... Couldn't write
// file: %s\n" on standard output when the file cannot be opened, or a write or the close fails.
void population_save_best_stats(int32_t generation, const population& pop, std::string_view path);
// Writes the best alignment to path with alignment_write.
void population_save_best(const population& pop, std::string_view path);
// "EC %p %d: %d\n" per slot on standard output.
void population_print(const population& pop);
