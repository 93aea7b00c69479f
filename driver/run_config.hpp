// The configuration of one run: plain records for the input networks, the population, the search
// and the output, filled by the command line (or any other caller) and run by driver_run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/stop_request.hpp"
#include "driver/history.hpp"          // history_row, what a watch is shown
#include "network/table_layout.hpp"    // table_options, how interaction tables are read
#include "search/parallel_search.hpp"  // memetic_settings, the polish of --quality
#include "similarity/carrier.hpp"      // edge_measure, the measure of the run's fitness
#include "similarity/sparse_similarity.hpp"

namespace zelka {

// The input files.
struct network_config {
  std::string source;                    // -G: source network G
  std::string target;                    // -H: target network H (at least as many vertices as G)
  std::optional<std::string> node_file;  // -d: node comparison file (none: no node score)
  // --similarity: a sparse similarity table as the node data, in place of a node comparison file
  // (never both). Its scores feed the node score exactly as the cells of a node comparison file do.
  std::optional<std::string> similarity;
  // --similarity-scale: how the table's scores are brought into 0..1.
  zelka::similarity_scale similarity_scale = zelka::similarity_scale::max;
  // --skip-header: SIF and edge-list networks and the similarity table lose their first line when
  // it is a header (graph_read_options::skip_header, similarity_read_options::skip_header).
  bool skip_header = false;
  // --min-score, --biogrid-names, --experimental-system-type: how interaction tables are read.
  table_options tables;
  // In place of a file, for a library caller: a similarity table already made (scores in 0..1);
  // shared, so copies of the configuration are cheap.
  std::shared_ptr<const sparse_similarity> node_table;
};

// The population of the genetic algorithm.
struct population_config {
  int32_t size = 0;                    // -p: P > 0
  float elite_fraction = 0.5f;         // -e: 0 .. 1, as given
  int32_t elite = 0;                   // E = trunc(float(P) * fraction), at most P (elite_count)
  std::optional<std::string> initial;  // -i: list of alignment files for the first generation
  // --start: an alignment file (plain or .gz, as alignment_read reads it) that takes the place of
  // the worst member of the ranked first generation (population_take_in), so that the search
  // starts from it: it is the first member unless a member of the first generation is better.
  std::optional<std::string> start;
  // The same for a library caller, as a permutation of H's vertex numbers (|V(H)| entries); used
  // when not empty and no start file is given.
  std::vector<int32_t> start_permutation;
  // --resume: a polish state file (driver/search_state.hpp, written by --checkpoint during a
  // polish). Its best alignment takes the place of --start, and the polish goes on from the state:
  // its members (the memetic search's population) and the share of the polish's budget it used,
  // spending the rest of the budget (seconds or moves) as the unbroken run would have.
  std::optional<std::string> resume;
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
  // The time limit the run was given (--time-limit), before a preset divided it between the
  // generations (time_limit) and the polish; what the run's parameter file records. None: the
  // run's limit is time_limit.
  std::optional<double> run_time_limit;
  // --local-search: hill-climbing moves per child after its crossover (none given: 0).
  std::optional<int32_t> local_search;
  // --polish: seconds of simulated annealing of the best alignment after the last generation
  // (none given: no polish), on the run's T workers (search/polish.hpp).
  std::optional<double> polish;
  // --polish-moves: the polish makes this many moves per annealer instead of running for a time,
  // so that its result depends only on the seed and T (implies a polish; wins over --polish).
  std::optional<int64_t> polish_moves;
  // Set by --quality: the polish is the memetic search (quality_memetic), a population of polished
  // alignments bred by the cycle crossover; where its first members share no structure its chains
  // anneal on in restart groups of quality_group_size.
  bool quality_polish = false;
};

// What the run writes besides its final files.
struct output_config {
  std::string prefix;                  // -o: result files are named <prefix>_...
  int32_t frequency = 1;               // -f: periodic output after every (n / f)-th generation; 0: none
  bool progress = false;               // --progress: one line per generation on standard error
  std::optional<std::string> history;  // --history: a tab-separated row per generation
  std::optional<std::string> save_population;  // --save-population: the final ranked members
  // --params: the run's parameter file, written afresh before the networks are read: the settings
  // in the parameter-file format, the further settings of the run, the version, the seed actually
  // used and the command line (write_run_parameters). A file that cannot be written ends the run
  // (status 1) after "Error creating parameter file: %s" or "Error writing parameter file: %s".
  std::optional<std::string> params;
  // --summary-json: written after the final files, the final measures of the best alignment as
  // one JSON object (alignment_measures_json, the values zelka-eval --json gives). "Couldn't open
  // summary file: %s" or "Couldn't write summary file: %s" (zk_error) end the run with status 1.
  std::optional<std::string> summary_json;
  // --checkpoint: every this many seconds (> 0) during the generations and the polish, the best
  // alignment so far is written to "<prefix>_checkpoint_alignment.txt" and its statistics block
  // (generation: the last one run) to "<prefix>_checkpoint_stats.txt", each replacing the previous
  // checkpoint whole. None: no checkpoints. Only with results.
  std::optional<double> checkpoint;
  // For the parameter file: the version and the command line as typed (shell-quoted).
  std::string version;
  std::string command_line;
  // --quality: after the polish a closing line on standard error says how it ended (time limit,
  // move budget, stop request), in place of the generations' "Time limit reached" line.
  bool polish_closing_line = false;
  // The caller has checked the output folders already (output_folders_check): the run does not
  // check them again (zelka-mpi checks them before it names its seed).
  bool folders_checked = false;
  // False for a library caller that takes run_result: no result files, no statistics blocks or
  // result lines on standard output and no time-limit notice (prefix and frequency are unused).
  bool results = true;
};

// The part of a run a watch row comes from.
enum class run_phase { generations, polish };

// A caller that follows the run on the run's own thread (the Python module). Empty by default: the
// run is then exactly the run without it.
struct watch_config {
  // Asked with the history row of generation 0 and of every generation run, right after it, and
  // during the polish every 10 ms with a row of the best alignment polished so far (generation: the
  // last one run; mean_score: nan; the other values from the annealers' counts). A true answer
  // stops the run: no further generation, the polish ends within 1024 moves, and the final results
  // describe the best alignment reached (run_result::stopped is set).
  std::function<bool(run_phase, const history_row&)> poll;
  // A stop request (zelka and zelka-mpi: process_stop_request(), set by the first SIGINT or
  // SIGTERM), which must outlive the run. Once it is set, the run stops as if its time limit had
  // been reached: no generation after the current one, the polish at its next check (within 1024
  // moves per chain), and the final results describe the best alignment so far, scored afresh
  // (run_result::stopped and stop_signal are set). With results, "Stopped by <signal> after
  // generation <g> of <n> (<s> s after the start)." or "Stopped by <signal> during the polish (<s> s
  // after the start)." goes to standard error. A caller with run_hooks applies it itself.
  const stop_request* stop = nullptr;
};

// Everything one run needs. The defaults are those of the command line's options.
struct run_config {
  network_config networks;
  population_config population;
  search_config search;
  output_config output;
  watch_config watch;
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
// 20 hill-climbing moves. The polish is the memetic search (search_config::quality_polish). A
// local search, polish or polish move budget already set in the configuration wins.
run_config memetic_preset(run_config config);
inline constexpr int32_t memetic_local_search = 20;
// The population of --quality when -p is not given.
inline constexpr int32_t memetic_population = 50;
inline constexpr double memetic_polish_seconds = 30.0;
inline constexpr double memetic_polish_share = 1.0;
inline constexpr int32_t quality_group_size = 5;
inline constexpr double quality_consensus_at = 0.6;
// The polish of --quality is the memetic search (search/memetic.hpp) with these settings when it
// pays: on quality_memetic_threads threads or more (its first members then anneal side by side)
// and for at least quality_memetic_seconds of wall time, or a move budget of at least
// quality_memetic_moves per annealer and G protein (source_vertices of G; a negative count: any G,
// as the parameter record asks before the networks are read, when only a time budget decides).
// Other polishes anneal in restart groups, as the memetic search's first members would be too
// short to pay.
memetic_settings quality_memetic();
inline constexpr double quality_memetic_seconds = 30.0;
inline constexpr int32_t quality_memetic_threads = 4;
inline constexpr int64_t quality_memetic_moves = 50000;
bool quality_memetic_pays(const search_config& search, int32_t source_vertices);

}  // namespace zelka
