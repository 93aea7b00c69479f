// The run driver: reads both networks, evolves the population, writes the periodic and final results.
#include "driver/run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "alignment/compute.hpp"
#include "alignment/files.hpp"
#include "alignment/search.hpp"
#include "common/error.hpp"
#include "common/text_output.hpp"
#include "network/readers.hpp"
#include "permutation/random.hpp"
#include "population/initial.hpp"
#include "population/step.hpp"
#include "similarity/carrier.hpp"

std::string zk_finalstr;

namespace {

// The measure name of a carrier code; the scoring treats every code but 0 and 1 as S3.
const char* measure_name(int32_t measure) {
  switch (measure) {
    case 0:
      return "EC";
    case 1:
      return "ICS";
    default:
      return "S3";
  }
}

// The statistics block of one alignment.
std::string statistics_block(int32_t generation, const alignment& a) {
  const edge_ratios r = alignment_edge_ratios(a);
  return text_format(
      "generation %d\nscore %f\nnode_score %f\nEC_score %f\nICS_score %f\nS3_score %f\nnode_correctness "
      "%f\n\n",
      generation, static_cast<double>(a.score), static_cast<double>(a.node_score), static_cast<double>(r.ec),
      static_cast<double>(r.ics), static_cast<double>(r.s3),
      static_cast<double>(alignment_node_correctness(a)));
}

// A result line goes to standard output as plain text (never as a format) and into the summary.
void report(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  zk_finalstr += line;
}

using run_clock = std::chrono::steady_clock;

double seconds_since(run_clock::time_point start) {
  return std::chrono::duration<double>(run_clock::now() - start).count();
}

// Fixes the seed of the run's generators while the run lasts; the clock seeds them again after it,
// also when the run ends through zk_quit.
class seed_scope {
 public:
  explicit seed_scope(std::optional<uint32_t> seed) : fixed_(seed.has_value()) {
    if (fixed_) run_seed_set(seed);
  }
  ~seed_scope() {
    if (fixed_) run_seed_set(std::nullopt);
  }
  seed_scope(const seed_scope&) = delete;
  seed_scope& operator=(const seed_scope&) = delete;

 private:
  bool fixed_;
};

// Mean score of the P ranked members, summed in double precision (nan when one of them is nan).
double mean_score(const population& pop) {
  double sum = 0.0;
  for (int32_t k = 0; k < pop.size; ++k) sum += static_cast<double>(pop.alignments[k]->score);
  return sum / static_cast<double>(pop.size);
}

// The history file of a run, closed on every way out; only close() reports a failing close.
class history_file {
 public:
  explicit history_file(std::string path) : path_(std::move(path)), file_(path_) {
    if (!file_.is_open()) {
      zk_error("Couldn't open history file: %s", path_.c_str());
      zk_quit(1);
    }
    put(std::fputs(
        "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score\n",
        file_.get()));
  }

  // One row for the population as ranked after `generation`, flushed at once so that the file can
  // be read (or plotted) while the run goes on and a full disk shows at the row that meets it.
  void row(int32_t generation, double elapsed, const population& pop) {
    const alignment& best = *pop.alignments[0];
    const edge_ratios r = alignment_edge_ratios(best);
    put(std::fprintf(file_.get(), "%d\t%.3f\t%f\t%f\t%f\t%f\t%f\t%f\n", generation, elapsed,
                     static_cast<double>(best.score), mean_score(pop), static_cast<double>(r.ec),
                     static_cast<double>(r.ics), static_cast<double>(r.s3),
                     static_cast<double>(best.node_score)));
    put(std::fflush(file_.get()) == 0 ? 0 : -1);
  }

  void close() {
    if (!file_.close()) fail();
  }

 private:
  void put(int result) {
    if (result < 0) fail();
  }
  [[noreturn]] void fail() {
    zk_error("Couldn't write history file: %s", path_.c_str());
    zk_quit(1);
  }

  std::string path_;
  output_file file_;
};

// The progress line of one generation. The time left is the mean time of the generations run so
// far times the generations still to come, or the time left of the budget when that is shorter.
void print_progress(int32_t generation, int32_t generations, double elapsed, double loop_start,
                    std::optional<double> time_limit, const population& pop) {
  const double per_generation = (elapsed - loop_start) / static_cast<double>(generation);
  double left = per_generation * static_cast<double>(generations - generation);
  if (time_limit) left = std::min(left, std::max(0.0, *time_limit - elapsed));
  std::fprintf(stderr, "generation %d/%d  elapsed %s  best %f  mean %f  left %s\n", generation, generations,
               progress_duration_text(elapsed).c_str(), static_cast<double>(pop.alignments[0]->score),
               mean_score(pop), progress_duration_text(left).c_str());
}

// Creates the population folder with its parents (before the first generation, so that a folder
// that cannot be made ends the run before the work rather than after it).
void population_folder_create(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) {
    zk_error("Couldn't create population folder: %s", folder.c_str());
    zk_quit(1);
  }
}

// Writes the P ranked members into folder as member_<k>.txt and names them, best first, in
// folder/population.txt, the list format that population_read reads back.
void population_folder_write(const population& pop, const std::string& folder) {
  const int width = static_cast<int>(std::to_string(pop.size - 1).size());
  std::string list;
  for (int32_t k = 0; k < pop.size; ++k) {
    const std::string name = text_format("member_%0*d.txt", width, k);
    alignment_write(*pop.alignments[k], (std::filesystem::path(folder) / name).string());
    list += name;
    list += '\n';
  }
  const std::string list_path = (std::filesystem::path(folder) / "population.txt").string();
  switch (file_write_text(list_path, list)) {
    case write_status::not_opened:
      zk_error("Couldn't open population list: %s", list_path.c_str());
      zk_quit(1);
    case write_status::not_written:
      zk_error("Couldn't write population list: %s", list_path.c_str());
      zk_quit(1);
    case write_status::written:
      break;
  }
  std::fputs(("Population saved to " + list_path + "\n").c_str(), stdout);
}

}  // namespace

std::string progress_duration_text(double seconds) {
  if (!(seconds >= 0.0)) seconds = 0.0;
  if (seconds < 59.95) return text_format("%.1fs", seconds);
  const double whole = std::round(seconds);
  const double hours = std::floor(whole / 3600.0);
  const double rest = whole - hours * 3600.0;
  const int minutes = static_cast<int>(rest / 60.0);
  const int secs = static_cast<int>(rest - minutes * 60.0);
  if (hours == 0.0) return text_format("%dm%02ds", minutes, secs);
  return text_format("%.0fh%02dm%02ds", hours, minutes, secs);
}

void population_save_best_stats(int32_t generation, const population& pop, std::string_view path) {
  const std::string block = statistics_block(generation, *pop.alignments[0]);
  std::fputs(block.c_str(), stdout);

  const std::string name(path);
  const bool fresh = generation == -1 || generation == 0;
  // A short write or a failing close (a full disk shows only there) is a failed result file.
  switch (file_write_text(name, block, fresh ? "w" : "a")) {
    case write_status::not_opened:
      std::printf("population_save_best_stats: Couldn't open file: %s\n", name.c_str());
      zk_quit(1);
    case write_status::not_written:
      std::printf("population_save_best_stats: Couldn't write file: %s\n", name.c_str());
      zk_quit(1);
    case write_status::written:
      break;
  }
}

void population_save_best(const population& pop, std::string_view path) {
  alignment_write(*pop.alignments[0], path);
}

void population_print(const population& pop) {
  for (size_t i = 0; i < pop.alignments.size(); ++i) {
    const alignment* a = pop.alignments[i].get();
    std::printf("EC %p %d: %d\n", static_cast<const void*>(a), static_cast<int>(i),
                a != nullptr ? a->conserved_edges : 0);
  }
}

void run_simulation(const char* source, const char* target, const char* initial, const char* prefix,
                    int32_t measure, int32_t size, int32_t elite, int32_t generations, int32_t frequency,
                    float alpha, const char* node_file, int32_t threads) {
  run_simulation(source, target, initial, prefix, measure, size, elite, generations, frequency, alpha,
                 node_file, threads, run_extras{});
}

void run_simulation(const char* source, const char* target, const char* initial, const char* prefix,
                    int32_t measure, int32_t size, int32_t elite, int32_t generations, int32_t frequency,
                    float alpha, const char* node_file, int32_t threads, const run_extras& extras) {
  const run_clock::time_point start = run_clock::now();
  const seed_scope seeding(extras.seed);
  std::srand(run_seed_seconds());

  std::unique_ptr<graph> G = graph_read(source);
  std::unique_ptr<graph> H = graph_read(target);
  alignment_networks_check(*G, *H);

  std::unique_ptr<carrier> c =
      carrier_create(*G, *H, measure, alpha,
                     node_file != nullptr ? std::optional<std::string_view>(node_file) : std::nullopt);
  std::unique_ptr<population> pop = initial != nullptr
                                        ? population_read(*c, size, elite, *G, *H, initial, threads)
                                        : population_random(*c, size, elite, *G, *H, threads);
  population_local_search_enable(*pop, *c, extras.local_search);
  const std::string measure_text = measure_name(c->measure);
  const std::string base = prefix;

  std::optional<history_file> history;
  if (extras.history) {
    history.emplace(*extras.history);
    history->row(0, seconds_since(start), *pop);
  }
  if (extras.save_population) population_folder_create(*extras.save_population);
  // Without progress, history or budget the loop below is the plain one: no clock is read.
  const bool watched = extras.progress || history || extras.time_limit;
  const double loop_start = watched ? seconds_since(start) : 0.0;

  // Output after every period-th generation. The command line keeps 0 <= f <= n; a larger f
  // (period 0) is taken as output after every generation rather than a division by zero.
  const int32_t period = frequency > 0 ? std::max<int32_t>(1, generations / frequency) : 0;
  for (int32_t i = 1; i <= generations; ++i) {
    population_step_roulette(*pop, *c, i);
    if (period != 0 && i % period == 0) {
      const std::string name = base + "_" + measure_text + "_" + std::to_string(size) + "_" +
                               std::to_string(generations) + "_" + std::to_string(i) + ".txt";
      alignment_write(*pop->alignments[0], name);
      population_save_best_stats(i, *pop, base + "_stats.txt");
    }
    if (watched) {
      // One reading of the clock serves the history row, the progress line and the budget.
      const double elapsed = seconds_since(start);
      if (history) history->row(i, elapsed, *pop);
      if (extras.progress) print_progress(i, generations, elapsed, loop_start, extras.time_limit, *pop);
      if (extras.time_limit && elapsed > *extras.time_limit) {
        if (i < generations)
          std::fprintf(stderr, "Time limit reached after generation %d of %d.\n", i, generations);
        break;
      }
    }
  }
  if (history) history->close();
  if (extras.polish > 0.0 && pop->compute_spaces[0]->pairs != nullptr) {
    if (extras.progress)
      std::fprintf(stderr, "polishing the best alignment for %s\n",
                   progress_duration_text(extras.polish).c_str());
    alignment& best = *pop->alignments[0];
    polish(best, *pop->compute_spaces[0]->pairs, *c, extras.polish, threads, run_seed_seconds());
    best.computed = 0;
    alignment_compute(best, *c, *pop->compute_spaces[0]);
  }

  // The summary holds this run only: the closing line (not printed) and the three result lines.
  zk_finalstr = "ZELKA++ has finished running.\n";

  const std::string stats_name = base + "_final_stats.txt";
  population_save_best_stats(-1, *pop, stats_name);
  report("Final alignment statistics saved to " + stats_name + "\n");

  const std::string alignment_name = base + "_final_alignment.txt";
  alignment_write(*pop->alignments[0], alignment_name);
  report("Final alignment saved to " + alignment_name + "\n");

  const std::string subgraph_name = base + "_final_visualize.sif";
  alignment_common_subgraph_write(*pop->alignments[0], subgraph_name, *pop->compute_spaces[0]);
  report("Common conserved subgraph saved to " + subgraph_name + "\n");

  if (extras.save_population) population_folder_write(*pop, *extras.save_population);

  carrier_delete(std::move(c));
  graph_delete(std::move(G));
  graph_delete(std::move(H));
  population_delete(std::move(pop));
}
