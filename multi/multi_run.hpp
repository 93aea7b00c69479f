// One zelka-multi run from its configuration to its result files: the networks read and checked,
// the first generation of random members (k permutations each), the generations of the genetic
// algorithm with the cycle crossover per network, the annealing polish of the best member, and the
// multiple alignment with its statistics and, on request, every induced pair.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/stop_request.hpp"
#include "multi/multi_alignment.hpp"
#include "multi/multi_inputs.hpp"
#include "network/table_layout.hpp"

namespace zelka {

// Everything one run needs; the defaults are those of the command line.
struct multi_config {
  // The inputs.
  std::vector<std::string> networks;          // N1 ... Nk (k >= 2, each once)
  std::vector<multi_table_file> tables;       // --similarity I J TABLE
  std::vector<multi_similarity> node_tables;  // a library caller's tables, already made (scores in 0..1)
  similarity_scale scale = similarity_scale::max;  // --similarity-scale
  bool skip_header = false;                   // --skip-header: of the networks and the tables
  table_options network_tables;               // --min-score, --biogrid-names, --experimental-system-type
  int32_t slots = 0;                          // --slots (0: the largest network's size)
  // The fitness.
  edge_measure measure = edge_measure::s3;  // -m
  float alpha = 1.0f;                       // -a: with tables, the weight of the edge measure
  // The genetic algorithm: P members, E elite, n generations (-p, -e, -n).
  int32_t population = 0;
  float elite_fraction = 0.5f;
  int32_t elite = 0;
  int32_t generations = 0;
  int32_t threads = 1;              // -t
  std::optional<uint32_t> seed;     // --seed (none: the clock's seconds, printed "Seed: N")
  // --time-limit: the generations stop after the first that ends past it (seconds since the start).
  std::optional<double> time_limit;
  std::optional<double> run_time_limit;  // as given, before --quality gave it to the polish
  std::optional<double> polish;          // --polish SECONDS of annealing of the best member
  std::optional<int64_t> polish_moves;   // --polish-moves N per chain instead (reproducible)
  bool quality = false;                  // --quality: restart groups in the polish, a closing line
  // The output.
  std::string prefix;                       // -o
  bool progress = false;                    // --progress lines on standard error
  std::optional<std::string> history;       // --history FILE
  std::optional<std::string> params;        // --params FILE
  std::optional<double> checkpoint;         // --checkpoint SECONDS
  std::optional<std::string> start;         // --start FILE: a multiple alignment to start from
  std::optional<std::string> truth;         // --truth FILE: a reference multiple alignment
  bool pairs = false;                       // --pairs: every induced pair's alignment file
  std::string version;
  std::string command_line;
  // A stop request (the first SIGINT or SIGTERM): the run then ends at its next check with the
  // best so far written out. Not owned.
  const stop_request* stop = nullptr;
  // False for a library caller: no files and nothing printed besides the networks' notes.
  bool results = true;
  // A library caller's watch, asked on the run's thread after the first generation, after every
  // generation and at every epoch boundary of the polish: true stops the run as a stop request
  // does (multi_result::stopped), with the best so far.
  std::function<bool()> poll;
};

struct multi_result {
  uint32_t seed = 0;
  int32_t generations_run = 0;
  multi_alignment best;
  multi_measures measures;  // of best, with the reference's node correctness when given
  bool stopped = false;
  int stop_signal = 0;
};

// The --quality preset: P = multi_quality_population when none is given, one generation, and with a
// time limit the whole of it for the polish (without one, a polish of 30 s); a polish or move
// budget given wins. The polish starts with the star start (multi_star_share of its budget) and
// keeps restart groups of quality_group_size chains.
multi_config multi_quality_preset(multi_config config);
inline constexpr int32_t multi_quality_population = 50;
// The share of a --quality polish that goes to the star start (multi_star): every network aligned
// with the hub by zelka's pairwise search, an equal part each, before the multiple polish.
inline constexpr double multi_star_share = 0.5;
// The share of worsening moves the multiple polish accepts at its start after the star start (as
// the memetic search's chains that anneal on from a member): the polish then mends what the
// composed pairs get wrong instead of melting the star start and building every slot again.
inline constexpr double multi_star_polish_acceptance = 0.01;

// Carries out one run with a checked configuration (as the command line makes it): checks the
// output folders (output_folders_check) and the inputs (multi_inputs_check); without a seed reads
// the clock once and prints "Seed: %u\n" on standard error; writes the --params record; reads the
// networks (each announced on standard output), the tables and the reference; scores P random
// members (the worst replaced by --start's alignment, multi_alignment_of_rows) and runs the
// generations, each keeping the E best and breeding P - E children of roulette-selected parents
// (weights fitness + 1) by the cycle crossover of every network's permutation; polishes the best
// member when asked; then writes "<prefix>_multi_alignment.tsv" and "<prefix>_multi_stats.txt"
// (and with pairs every "<prefix>_pair_S_T_alignment.txt"), each announced on standard output with
// the summary of the measures. History rows, progress lines, checkpoints
// ("<prefix>_multi_checkpoint_alignment.tsv" and "<prefix>_multi_checkpoint_stats.txt") and the
// stop request as in zelka. Every failure ends through zk_quit with its message.
multi_result multi_run(const multi_config& config);

// The same run on networks the caller has read (finished and simple, as the readers leave them;
// config.networks name them in messages and the file's header); nothing is read for them.
multi_result multi_run(const multi_config& config, const std::vector<const graph*>& networks);

}  // namespace zelka
