// The run driver: reads both networks, evolves the population, writes the periodic and final results.
#include "driver/run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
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
#include "cli/error.hpp"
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

// printf into a std::string of whatever length the values need.
[[gnu::format(printf, 1, 2)]] std::string format(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  return text;
}

// The three edge ratios of an alignment: single-precision divisions of its counts, unguarded, so
// a zero denominator gives inf or nan.
struct edge_ratios {
  float ec;
  float ics;
  float s3;
};
edge_ratios ratios_of(const alignment& a) {
  const float conserved = static_cast<float>(a.conserved_edges);
  return {conserved / static_cast<float>(a.domain->edge_count),
          conserved / static_cast<float>(a.induced_edges), conserved / static_cast<float>(a.union_edges)};
}

// The statistics block of one alignment.
std::string statistics_block(int32_t generation, const alignment& a) {
  const edge_ratios r = ratios_of(a);
  return format(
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
  explicit history_file(std::string path) : path_(std::move(path)) {
    file_ = std::fopen(path_.c_str(), "w");
    if (file_ == nullptr) {
      zk_error("Couldn't open history file: %s", path_.c_str());
      zk_quit(1);
    }
    put(std::fputs(
        "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score\n",
        file_));
  }
  ~history_file() {
    if (file_ != nullptr) std::fclose(file_);
  }
  history_file(const history_file&) = delete;
  history_file& operator=(const history_file&) = delete;

  // One row for the population as ranked after `generation`, flushed at once so that the file can
  // be read (or plotted) while the run goes on and a full disk shows at the row that meets it.
  void row(int32_t generation, double elapsed, const population& pop) {
    const alignment& best = *pop.alignments[0];
    const edge_ratios r = ratios_of(best);
    put(std::fprintf(file_, "%d\t%.3f\t%f\t%f\t%f\t%f\t%f\t%f\n", generation, elapsed,
                     static_cast<double>(best.score), mean_score(pop), static_cast<double>(r.ec),
                     static_cast<double>(r.ics), static_cast<double>(r.s3),
                     static_cast<double>(best.node_score)));
    put(std::fflush(file_) == 0 ? 0 : -1);
  }

  void close() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) fail();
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
  std::FILE* file_ = nullptr;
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
    const std::string name = format("member_%0*d.txt", width, k);
    alignment_write(*pop.alignments[k], (std::filesystem::path(folder) / name).string());
    list += name;
    list += '\n';
  }
  const std::string list_path = (std::filesystem::path(folder) / "population.txt").string();
  std::FILE* file = std::fopen(list_path.c_str(), "w");
  if (file == nullptr) {
    zk_error("Couldn't open population list: %s", list_path.c_str());
    zk_quit(1);
  }
  const bool written = std::fwrite(list.data(), 1, list.size(), file) == list.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    zk_error("Couldn't write population list: %s", list_path.c_str());
    zk_quit(1);
  }
  std::fputs(("Population saved to " + list_path + "\n").c_str(), stdout);
}

}  // namespace

std::string progress_duration_text(double seconds) {
  if (!(seconds >= 0.0)) seconds = 0.0;
  if (seconds < 59.95) return format("%.1fs", seconds);
  const double whole = std::round(seconds);
  const double hours = std::floor(whole / 3600.0);
  const double rest = whole - hours * 3600.0;
  const int minutes = static_cast<int>(rest / 60.0);
  const int secs = static_cast<int>(rest - minutes * 60.0);
  if (hours == 0.0) return format("%dm%02ds", minutes, secs);
  return format("%.0fh%02dm%02ds", hours, minutes, secs);
}

void population_save_best_stats(int32_t generation, const population& pop, std::string_view path) {
  const std::string block = statistics_block(generation, *pop.alignments[0]);
  std::fputs(block.c_str(), stdout);

  const std::string name(path);
  const bool fresh = generation == -1 || generation == 0;
  std::FILE* file = std::fopen(name.c_str(), fresh ? "w" : "a");
  if (file == nullptr) {
    std::printf("population_save_best_stats: Couldn't open file: %s\n", name.c_str());
    zk_quit(1);
  }
  // A short write or a failing close (a full disk shows only there) is a failed result file.
  const bool written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::printf("population_save_best_stats: Couldn't write file: %s\n", name.c_str());
    zk_quit(1);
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
  run_simulation(source, target, initial, prefix, measure, size, elite, generations, frequency, alpha,
                 node_file, threads, extras, run_hooks{});
}

void run_simulation(const char* source, const char* target, const char* initial, const char* prefix,
                    int32_t measure, int32_t size, int32_t elite, int32_t generations, int32_t frequency,
                    float alpha, const char* node_file, int32_t threads, const run_extras& extras,
                    const run_hooks& hooks) {
  const run_clock::time_point start = run_clock::now();
  const seed_scope seeding(extras.seed);
  std::srand(run_seed_seconds());

  std::unique_ptr<graph> G = graph_read(source);
  std::unique_ptr<graph> H = graph_read(target);
  if (G->vertex_count > H->vertex_count) {
    zk_error("The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2");
    zk_quit(1);
  }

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
  if (hooks.ready) hooks.ready(*pop, *c, seconds_since(start));
  // Without progress, history or budget the loop below is the plain one: no clock is read.
  const bool watched = extras.progress || history || extras.time_limit;
  const double loop_start = watched ? seconds_since(start) : 0.0;

  // Output after every period-th generation. The command line keeps 0 <= f <= n; a larger f
  // (period 0) is taken as output after every generation rather than a division by zero.
  const int32_t period = frequency > 0 ? std::max<int32_t>(1, generations / frequency) : 0;
  for (int32_t i = 1; i <= generations; ++i) {
    population_step_roulette(*pop, *c, i);
    const bool hook_ends =
        hooks.after_generation && hooks.after_generation(i, *pop, *c, seconds_since(start));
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
      if (!hooks.after_generation && extras.time_limit && elapsed > *extras.time_limit) {
        if (i < generations)
          std::fprintf(stderr, "Time limit reached after generation %d of %d.\n", i, generations);
        break;
      }
    }
    if (hook_ends) break;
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
  if (hooks.before_final) hooks.before_final(*pop, *c, seconds_since(start));

  // The summary holds this run only: the closing line (not printed) and the three result lines.
  zk_finalstr = "ZELKA++ has finished running.\n";

  if (hooks.final_files) {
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
  }

  carrier_delete(std::move(c));
  graph_delete(std::move(G));
  graph_delete(std::move(H));
  population_delete(std::move(pop));
}
