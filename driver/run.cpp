// The run loop: reads both networks, evolves the population, writes the periodic and final results.
#include "driver/run.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "alignment/compute.hpp"
#include "alignment/evaluate.hpp"
#include "alignment/files.hpp"
#include "alignment/scoring_context.hpp"
#include "common/error.hpp"
#include "common/stop_request.hpp"
#include "common/text_output.hpp"
#include "common/worker_pool.hpp"
#include "driver/history.hpp"
#include "driver/output_folders.hpp"
#include "driver/params.hpp"
#include "driver/progress.hpp"
#include "driver/results.hpp"
#include "driver/search_state.hpp"
#include "network/readers.hpp"
#include "permutation/random.hpp"
#include "population/initial.hpp"
#include "population/migrant.hpp"
#include "population/step.hpp"
#include "search/polish.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

namespace {

using run_clock = std::chrono::steady_clock;

double seconds_since(run_clock::time_point start) {
  return std::chrono::duration<double>(run_clock::now() - start).count();
}

// The watch of a run (watch_config::poll).
using run_poll = std::function<bool(run_phase, const history_row&)>;

// Seconds between two progress lines or history rows of the polish: a few per second at most.
constexpr double polish_report_interval = 0.5;

// The checkpoints of --checkpoint: every `seconds`, the best alignment so far replaces
// "<prefix>_checkpoint_alignment.txt" and then its statistics block "<prefix>_checkpoint_stats.txt",
// each whole (the result files' writer). The alignment goes first, so that the statistics beside
// it never describe a better alignment than the one a resumed run (--start) starts from.
class checkpoint_writer {
 public:
  checkpoint_writer(const std::string& prefix, double seconds, double now)
      : alignment_name_(prefix + "_checkpoint_alignment.txt"),
        stats_name_(prefix + "_checkpoint_stats.txt"),
        state_name_(prefix + "_checkpoint_state.txt"),
        seconds_(seconds),
        last_(now) {}

  bool due(double elapsed) const { return elapsed - last_ >= seconds_; }

  // Writes the checkpoint of best (scored) after `generation`. "Couldn't open checkpoint file: %s"
  // and "Couldn't write checkpoint file: %s" (zk_error) end the run; the alignment reports as
  // alignment_write does.
  void write(int32_t generation, const alignment& best, double elapsed) {
    last_ = elapsed;
    alignment_write(best, alignment_name_);
    result_text_write(stats_name_, statistics_block(generation, best), "checkpoint file");
  }

  // During the polish, after the alignment and its statistics: the polish's state, from which
  // --resume goes on.
  void write_state(const search_state& state, const alignment& best) {
    result_text_write(state_name_, search_state_text(state, *best.domain, *best.range), "checkpoint file");
  }

 private:
  std::string alignment_name_;
  std::string stats_name_;
  std::string state_name_;
  double seconds_;
  double last_;
};

// The start of --start (a file, or a caller's permutation) in place of the worst member of the
// ranked first generation, ranked among the others. A file is read with alignment_read, whose
// messages end the run.
void population_start_take_in(population& pop, const carrier& c, const population_config& members) {
  std::vector<int32_t> values = members.start_permutation;
  if (members.start) {
    const alignment& first = *pop.alignments[0];
    std::unique_ptr<alignment> start = alignment_calloc(*first.domain, *first.range);
    alignment_read(*start, *members.start);
    values = start->perm->values;
  }
  population_take_in(pop, c, values);
}

// "Stopped by SIGTERM ..." on standard error, when a stop request has stopped the run (signal 0:
// a request without a signal of this process, such as another rank's).
void print_stop_notice(int signal, const std::string& where, double elapsed) {
  std::fprintf(stderr, "Stopped by %s %s (%.2f s after the start).\n",
               signal != 0 ? stop_signal_name(signal) : "a stop request", where.c_str(), elapsed);
}

// The polish of the best alignment after `generation`: the parallel search on the run's pool with
// the engine's measured settings, for the configured time or move budget, seeded with the run's
// seed; progress lines and history rows at most every polish_report_interval seconds and one
// history row at its end. With a watch, the polish is watched from this thread (search/polish.hpp):
// the watch is asked every 10 ms with the row of the best alignment so far (generation: the last
// one run; mean_score: nan), and a true answer sets stopped and ends the polish. The best
// alignment is scored afresh with space.
void polish_run_best(alignment& best, const scoring_context& scoring, const search_config& search,
                     bool progress, history_file* history, worker_pool& pool, uint32_t seed,
                     int32_t generation, run_clock::time_point start, compute_aux_space& space,
                     const run_poll& watch, bool& stopped, const run_hooks& run_hooks_given,
                     const stop_request* stop, checkpoint_writer* checkpoint, const search_state* resumed) {
  search_settings settings;
  std::atomic<bool> hook_stop{false};
  if (run_hooks_given.polish_epoch) {
    settings.stop = &hook_stop;
    settings.past_deadline = true;
  } else if (stop != nullptr) {
    settings.stop = &stop->flag();
  }
  settings.seed = seed;
  // The polish of --quality: restart groups of quality_group_size; with threads and a budget enough
  // for the memetic search (quality_memetic_pays), the memetic search, a population of polished
  // alignments bred by the cycle crossover, whose chains anneal on in those groups where its first
  // members share no structure; with a shorter one, one schedule over the budget whose groups'
  // consensus holds, from quality_consensus_at on, what they agree on (with two groups or more).
  if (search.quality_polish) {
    settings.group_size = quality_group_size;
    if (quality_memetic_pays(search, best.domain->vertex_count)) {
      settings.memetic = quality_memetic();
    } else if (pool.size() >= 2 * quality_group_size) {
      settings.consensus_at = quality_consensus_at;
    }
  }
  if (search.polish_moves) {
    settings.moves = *search.polish_moves;
  } else {
    settings.seconds = search.polish.value_or(0.0);
  }
  if (resumed != nullptr) {
    // The rest of the budget, from the share the resumed polish had used.
    const double left = 1.0 - std::clamp(resumed->share, 0.0, 1.0);
    settings.resumed_share = resumed->share;
    if (settings.memetic) settings.memetic->resumed_members = resumed->members;
    if (search.polish_moves) {
      settings.moves = std::max<int64_t>(1, std::llround(static_cast<double>(settings.moves) * left));
    } else {
      settings.seconds *= left;
    }
  }
  if (progress) {
    if (search.polish_moves) {
      std::fprintf(stderr, "polishing the best alignment for %lld moves per annealer\n",
                   static_cast<long long>(settings.moves));
    } else {
      std::fprintf(stderr, "polishing the best alignment for %s\n",
                   progress_duration_text(settings.seconds).c_str());
    }
  }
  const double polish_start = seconds_since(start);
  // The best alignment so far, scored afresh for the history rows.
  alignment scored;
  scored.domain = best.domain;
  scored.range = best.range;
  scored.perm = std::make_unique<permutation>(*best.perm);
  std::optional<search_progress> last;
  double reported = -polish_report_interval;
  search_hooks hooks;
  hooks.epoch = [&](search_exchange& exchange) {
    const double elapsed = seconds_since(start);
    last = exchange.progress();
    if (checkpoint != nullptr && checkpoint->due(elapsed)) {
      scored.perm->values = exchange.best();
      alignment_compute(scored, *scoring.settings, space);
      checkpoint->write(generation, scored, elapsed);
      checkpoint->write_state(search_state{last->share, exchange.members()}, scored);
    }
    if (elapsed - reported < polish_report_interval) return;
    reported = elapsed;
    if (history) {
      scored.perm->values = exchange.best();
      alignment_compute(scored, *scoring.settings, space);
      history->search_row(history_row_of(generation, elapsed, scored, last->mean_fitness), *last);
    }
    if (progress) {
      std::string left;
      if (search.polish_moves) {
        const double total = static_cast<double>(settings.moves) * pool.size();
        left = text_format("%.0f%%", 100.0 * std::max(0.0, 1.0 - static_cast<double>(last->moves) / total));
      } else {
        left = progress_duration_text(std::max(0.0, settings.seconds - (elapsed - polish_start)));
      }
      print_polish_progress(elapsed, *last, left);
    }
  };
  if (run_hooks_given.polish_epoch) {
    // The caller's hook after the driver's own rows: its scoring shares scored and space.
    const auto own = std::move(hooks.epoch);
    hooks.epoch = [&, own](search_exchange& exchange) {
      own(exchange);
      polish_boundary boundary{exchange, settings, generation, seconds_since(start),
                               [&](const std::vector<int32_t>& perm) -> const alignment& {
                                 scored.perm->values = perm;
                                 scored.computed = 0;
                                 alignment_compute(scored, *scoring.settings, space);
                                 return scored;
                               }};
      if (run_hooks_given.polish_epoch(boundary)) hook_stop.store(true, std::memory_order_relaxed);
    };
  }
  polish_poll poll;
  // The watch's own copy of the best so far and scratch to score it, on this thread; scored again
  // only when the best has changed.
  alignment watched;
  std::unique_ptr<compute_aux_space> watch_space;
  std::optional<float> watched_fitness;
  if (watch) {
    watched.domain = best.domain;
    watched.range = best.range;
    watched.perm = std::make_unique<permutation>(*best.perm);
    watch_space = compute_aux_space_malloc(*scoring.source, *scoring.target, scoring.pairs);
    poll = [&](const zelka::polish_best& b) {
      if (!watched_fitness || *watched_fitness != b.fitness) {
        watched.perm->values = b.perm;
        watched.computed = 0;
        alignment_compute(watched, *scoring.settings, *watch_space);
        watched_fitness = b.fitness;
      }
      const history_row row =
          history_row_of(generation, seconds_since(start), watched, std::numeric_limits<double>::quiet_NaN());
      if (watch(run_phase::polish, row)) stopped = true;
      return stopped;
    };
  }
  polish(best, scoring, settings, pool, hooks, poll);
  alignment_compute(best, *scoring.settings, space);
  if (history) {
    // The closing row, also of a polish stopped before its first epoch boundary: its chains then
    // still held the start alignment, which is the best.
    search_progress end;
    if (last) {
      end = *last;
    } else {
      end.current_fitness = best.score;
      end.mean_fitness = best.score;
    }
    end.best_fitness = best.score;
    history->search_row(history_row_of(generation, seconds_since(start), best, end.mean_fitness), end);
  }
}

// printf "%g" of a number of seconds.
std::string seconds_text(double seconds) { return text_format("%g", seconds); }

// The closing line of a --quality run: how its polish ended (a stop request, the move budget or the
// time limit, and the share a resumed polish began at), after how much polishing and from which
// generation.
void print_polish_closing_line(const search_config& search, bool stopped, int stop_signal,
                               double polish_seconds, int32_t generation, double resumed_share) {
  if (stopped && stop_signal != 0) {
    std::fprintf(stderr, "Polish ended by a stop request (%s) after %s, from generation %d.\n",
                 stop_signal_name(stop_signal), progress_duration_text(polish_seconds).c_str(), generation);
  } else if (stopped) {
    std::fprintf(stderr, "Polish ended by a stop request after %s, from generation %d.\n",
                 progress_duration_text(polish_seconds).c_str(), generation);
  } else if (search.polish_moves) {
    std::fprintf(stderr, "Polish ended: move budget of %lld moves per annealer used, from generation %d.\n",
                 static_cast<long long>(*search.polish_moves), generation);
  } else if (resumed_share > 0.0) {
    std::fprintf(stderr, "Polish ended: time limit of %s s reached (resumed at %.1f%%), from generation %d.\n",
                 seconds_text(search.polish.value_or(0.0)).c_str(), 100.0 * resumed_share, generation);
  } else {
    std::fprintf(stderr, "Polish ended: time limit of %s s reached, from generation %d.\n",
                 seconds_text(search.polish.value_or(0.0)).c_str(), generation);
  }
}

// The settings of a memetic polish as the parameter file records them.
std::string memetic_text(const memetic_settings& m) {
  return text_format("memetic, members %d, first members %g, children %g, child start acceptance %g, "
                     "disputed %g, repairs %g, crossover %s, apart %g from acceptance %g, final repairs %g",
                     m.members, m.first_share, m.child_share, m.child_start_acceptance, m.disputed_share,
                     m.repair_share, m.crossover ? "yes" : "no", m.apart_share, m.apart_start_acceptance,
                     m.final_repair_share);
}

// The parameter file of --params: the settings, the further settings that change the run, and
// the record that repeats it.
void write_run_record(const run_config& config, uint32_t seed) {
  const network_config& networks = config.networks;
  const search_config& search = config.search;
  const output_config& output = config.output;
  zelkaparams p;
  p.source_graph_file = networks.source.c_str();
  p.target_graph_file = networks.target.c_str();
  p.output_file_prefix = output.prefix.c_str();
  p.population_size = config.population.size;
  p.number_of_generations = search.generations;
  p.number_of_threads = search.threads;
  p.initial_population_file = config.population.initial ? config.population.initial->c_str() : nullptr;
  p.fraction_elite = config.population.elite_fraction;
  p.output_frequency = output.frequency;
  p.edge_node_weight = search.alpha;
  p.node_optimizing_measure = networks.node_file ? 1 : 0;
  p.node_matrix_comparison_file = networks.node_file ? networks.node_file->c_str() : nullptr;
  p.node_similarity_file = networks.similarity ? networks.similarity->c_str() : nullptr;
  p.edge_optimizing_measure = static_cast<int32_t>(search.measure);

  run_record record;
  if (networks.similarity)
    record.settings.emplace_back("similarity_scale",
                                 networks.similarity_scale == similarity_scale::max ? "max" : "none");
  record.settings.emplace_back("skip_header", networks.skip_header ? "yes" : "no");
  if (networks.tables.min_score)
    record.settings.emplace_back("min_score", text_format("%g", *networks.tables.min_score));
  if (networks.tables.biogrid_names)
    record.settings.emplace_back("biogrid_names", biogrid_name_text(*networks.tables.biogrid_names));
  if (networks.tables.experimental_system_type)
    record.settings.emplace_back("experimental_system_type", *networks.tables.experimental_system_type);
  // The time limit the run was given; where a preset gave part of it to the polish, the limit the
  // generations kept (0: they stop after the first) follows it.
  const std::optional<double>& run_limit = search.run_time_limit ? search.run_time_limit : search.time_limit;
  record.settings.emplace_back("time_limit", run_limit ? seconds_text(*run_limit) : "none");
  if (run_limit != search.time_limit)
    record.settings.emplace_back("generations_time_limit",
                                 search.time_limit ? seconds_text(*search.time_limit) : "none");
  record.settings.emplace_back("local_search", std::to_string(search.local_search.value_or(0)));
  record.settings.emplace_back("polish", seconds_text(search.polish.value_or(0.0)));
  if (search.polish_moves) record.settings.emplace_back("polish_moves", std::to_string(*search.polish_moves));
  if (search.quality_polish) {
    // The networks are not read yet: a move budget's choice is recorded as its rule.
    std::string engine = quality_memetic_pays(search, -1) ? memetic_text(quality_memetic()) : "restart groups";
    if (search.polish_moves && search.threads >= quality_memetic_threads)
      engine = text_format("%s with %lld moves per G protein or more, else restart groups",
                           memetic_text(quality_memetic()).c_str(), static_cast<long long>(quality_memetic_moves));
    record.settings.emplace_back("polish_search", engine);
  }
  if (output.history) record.settings.emplace_back("history", *output.history);
  if (output.save_population) record.settings.emplace_back("save_population", *output.save_population);
  if (output.summary_json) record.settings.emplace_back("summary_json", *output.summary_json);
  if (output.checkpoint) record.settings.emplace_back("checkpoint", seconds_text(*output.checkpoint));
  if (config.population.start) record.settings.emplace_back("start", *config.population.start);
  if (config.population.resume) record.settings.emplace_back("resume", *config.population.resume);
  record.version = output.version;
  record.seed = seed;
  record.command_line = output.command_line;
  if (write_run_parameters(p, record, *output.params) == 0) zk_quit(1);
}

// The final measures of the best alignment as one JSON object, in the file of --summary-json.
void write_summary(const alignment_measures& best, const std::string& path) {
  result_text_write(path, alignment_measures_json(best), "summary file");
}

// The final statistics, alignment and conserved subgraph of the best alignment, each announced on
// standard output; the summary holds this run only: the closing line (not printed) and the three
// result lines, each printed as plain text (never as a format).
void write_final_results(population& pop, const std::string& base, const scoring_context& scoring,
                         run_result& result) {
  result.summary = "ZELKA++ has finished running.\n";
  const auto report = [&result](const std::string& line) {
    std::fputs(line.c_str(), stdout);
    result.summary += line;
  };

  const std::string stats_name = base + "_final_stats.txt";
  population_save_best_stats(-1, pop, stats_name);
  report("Final alignment statistics saved to " + stats_name + "\n");

  const std::string alignment_name = base + "_final_alignment.txt";
  alignment_write(*pop.alignments[0], alignment_name);
  report("Final alignment saved to " + alignment_name + "\n");

  const std::string subgraph_name = base + "_final_visualize.sif";
  alignment_common_subgraph_write(*pop.alignments[0], subgraph_name, scoring);
  report("Common conserved subgraph saved to " + subgraph_name + "\n");
}

// The configuration with its seed fixed: the configured one, or the clock's seconds, read once
// and printed ("Seed: N" on standard error, unless the run writes no results), so that every
// generator of the run takes it and a good clock-seeded run is repeated with --seed. The run
// record of --params is written here, before the networks are read.
run_config seeded_config(const run_config& config) {
  run_config seeded = config;
  seeded.search.seed = seed_or_clock(config.search.seed);
  if (!config.search.seed && config.output.results) std::fprintf(stderr, "Seed: %u\n", *seeded.search.seed);
  if (config.output.params) write_run_record(config, *seeded.search.seed);
  return seeded;
}

run_result run_on(const run_config& config, const graph& G, const graph& H, run_clock::time_point start,
                  const run_hooks& hooks);

}  // namespace

run_result driver_run(const run_config& config) { return driver_run(config, run_hooks{}); }

run_result driver_run(const run_config& config, const run_hooks& hooks) {
  const run_clock::time_point start = run_clock::now();
  if (!config.output.folders_checked) output_folders_check(config);
  const run_config seeded = seeded_config(config);
  graph_read_options reading;
  reading.skip_header = config.networks.skip_header;
  reading.tables = config.networks.tables;
  std::unique_ptr<graph> G = graph_read(config.networks.source, reading);
  std::unique_ptr<graph> H = graph_read(config.networks.target, reading);
  run_result result = run_on(seeded, *G, *H, start, hooks);
  graph_delete(std::move(G));
  graph_delete(std::move(H));
  return result;
}

run_result driver_run(const run_config& config, const graph& G, const graph& H) {
  const run_clock::time_point start = run_clock::now();
  if (!config.output.folders_checked) output_folders_check(config);
  return run_on(seeded_config(config), G, H, start, run_hooks{});
}

namespace {

run_result run_on(const run_config& config, const graph& G, const graph& H, run_clock::time_point start,
                  const run_hooks& hooks) {
  const network_config& networks = config.networks;
  const population_config& members = config.population;
  const search_config& search = config.search;
  const output_config& output = config.output;
  const auto& poll = config.watch.poll;
  // The stop request the driver applies itself: with hooks, the caller applies it.
  const stop_request* stop = config.watch.stop != nullptr && !hooks.after_generation && !hooks.polish_epoch
                                 ? config.watch.stop
                                 : nullptr;

  run_result result;
  result.seed = *search.seed;
  // The run's own main generator: the values srand(seed) would give rand(), shared with no other run.
  const run_random_scope random(result.seed);

  alignment_networks_check(G, H);

  node_data_source node_data;
  node_data.matrix_file = networks.node_file;
  node_data.similarity_file = networks.similarity;
  node_data.similarity.scale = networks.similarity_scale;
  node_data.similarity.skip_header = networks.skip_header;
  std::unique_ptr<carrier> c = carrier_create(G, H, search.measure, search.alpha, node_data);
  if (networks.node_table) {
    c->has_node_matrix = 1;
    c->sparse_node_data = true;
    c->node_table = *networks.node_table;
  }
  const int32_t size = members.size;
  const int32_t threads = search.threads;
  // The run's workers: started with the first parallel phase, reused by every phase and the polish.
  worker_pool pool(threads);
  // The run's scoring context, built once: the networks, the settings and the pair index that the
  // population, the generation step, the polish and the subgraph writer share.
  const std::unique_ptr<scoring_context> scoring = scoring_context_build(G, H, *c);
  std::unique_ptr<population> pop =
      members.initial ? population_read(*scoring, size, members.elite, *members.initial, threads, &pool)
                      : population_random(*scoring, size, members.elite, threads, &pool);
  if (members.start || !members.start_permutation.empty()) population_start_take_in(*pop, *c, members);
  // A resumed run: the state's best alignment takes the place of --start.
  std::optional<search_state> resumed;
  if (members.resume) {
    resumed = search_state_read(*members.resume, G, H);
    population_take_in(*pop, *c, resumed->members.front());
  }
  population_local_search_enable(*pop, *c, search.local_search.value_or(0));
  const std::string measure_text = edge_measure_name(c->measure);
  const std::string& base = output.prefix;
  const int32_t generations = search.generations;

  const bool polishing = search.polish_moves.has_value() || search.polish.value_or(0.0) > 0.0;
  std::optional<history_file> history;
  if (output.history) history.emplace(*output.history, polishing);
  if (history || poll) {
    const history_row row = history_row_of(0, seconds_since(start), *pop);
    if (history) history->row(row);
    if (poll && poll(run_phase::generations, row)) result.stopped = true;
  }
  if (output.save_population) population_folder_create(*output.save_population);
  if (hooks.ready) hooks.ready(*pop, *c, seconds_since(start));
  std::optional<checkpoint_writer> checkpoint;
  if (output.results && output.checkpoint) checkpoint.emplace(base, *output.checkpoint, seconds_since(start));
  // Without progress, history, budget, watch or checkpoints the loop below is the plain one: no
  // clock is read.
  const bool watched = output.progress || history || search.time_limit || poll || checkpoint;
  const double loop_start = watched ? seconds_since(start) : 0.0;
  // A stop request ends the generations after generation `done` (0: before the first, for a stop
  // requested while the networks were read): true, with the notice, once one has been made.
  const auto stop_now = [&](int32_t done) {
    if (stop == nullptr || !stop->requested()) return false;
    result.stopped = true;
    result.stop_signal = stop->signal();
    if (output.results)
      print_stop_notice(result.stop_signal, text_format("after generation %d of %d", done, generations),
                        seconds_since(start));
    return true;
  };
  if (generations > 0) stop_now(0);

  // Output after every period-th generation. The command line keeps 0 <= f <= n; a larger f
  // (period 0) is taken as output after every generation rather than a division by zero.
  const int32_t frequency = output.frequency;
  const int32_t period = frequency > 0 ? std::max<int32_t>(1, generations / frequency) : 0;
  for (int32_t i = 1; i <= generations && !result.stopped; ++i) {
    population_step_roulette(*pop, *c, i, result.seed);
    result.generations_run = i;
    const bool hook_ends =
        hooks.after_generation && hooks.after_generation(i, *pop, *c, seconds_since(start));
    if (output.results && period != 0 && i % period == 0) {
      const std::string name = base + "_" + measure_text + "_" + std::to_string(size) + "_" +
                               std::to_string(generations) + "_" + std::to_string(i) + ".txt";
      alignment_write(*pop->alignments[0], name);
      population_save_best_stats(i, *pop, base + "_stats.txt");
    }
    if (watched) {
      // One reading of the clock serves the history row, the progress line and the budget.
      const double elapsed = seconds_since(start);
      if (history || poll) {
        const history_row row = history_row_of(i, elapsed, *pop);
        if (history) history->row(row);
        if (poll && poll(run_phase::generations, row)) result.stopped = true;
      }
      if (output.progress) print_progress(i, generations, elapsed, loop_start, search.time_limit, *pop);
      if (result.stopped) break;
      if (checkpoint && checkpoint->due(elapsed)) checkpoint->write(i, *pop->alignments[0], elapsed);
      if (!hooks.after_generation && search.time_limit && elapsed > *search.time_limit) {
        // With the closing line of the polish, that line says how the run ended.
        if (output.results && i < generations && !(output.polish_closing_line && polishing))
          std::fprintf(stderr, "Time limit reached after generation %d of %d.\n", i, generations);
        break;
      }
    }
    if (hook_ends) break;
    if (stop_now(i)) break;
  }
  if (hooks.stop_agreed && hooks.stop_agreed()) result.stopped = true;
  if (polishing && !result.stopped) {
    const double polish_start = seconds_since(start);
    polish_run_best(*pop->alignments[0], *scoring, search, output.progress, history ? &*history : nullptr,
                    pool, result.seed, result.generations_run, start, *pop->compute_spaces[0], poll,
                    result.stopped, hooks, stop, checkpoint ? &*checkpoint : nullptr,
                    resumed ? &*resumed : nullptr);
    // A stop request that ended the polish: the driver's own, or one the ranks agreed on.
    bool requested = false;
    if (!result.stopped && stop != nullptr && stop->requested()) requested = true;
    if (!result.stopped && hooks.stop_agreed && hooks.stop_agreed()) requested = true;
    if (requested) {
      result.stopped = true;
      result.stop_signal = config.watch.stop != nullptr ? config.watch.stop->signal() : 0;
    }
    if (output.results && output.polish_closing_line) {
      print_polish_closing_line(search, result.stopped, result.stop_signal,
                                seconds_since(start) - polish_start, result.generations_run,
                                resumed ? resumed->share : 0.0);
    } else if (output.results && requested) {
      print_stop_notice(result.stop_signal, "during the polish", seconds_since(start));
    }
  }
  if (history) history->close();

  if (hooks.before_final) hooks.before_final(*pop, *c, seconds_since(start));

  if (output.results) write_final_results(*pop, output.prefix, *scoring, result);

  result.best = alignment_measures_with_lccs(*pop->alignments[0]);
  if (output.summary_json) write_summary(result.best, *output.summary_json);

  if (output.save_population) population_folder_write(*pop, *output.save_population);

  result.best_permutation = pop->alignments[0]->perm->values;

  carrier_delete(std::move(c));
  population_delete(std::move(pop));
  return result;
}

}  // namespace

}  // namespace zelka
