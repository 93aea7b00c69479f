// The run loop: reads both networks, evolves the population, writes the periodic and final results.
#include "driver/run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "alignment/evaluate.hpp"
#include "alignment/files.hpp"
#include "alignment/search.hpp"
#include "common/error.hpp"
#include "common/text_output.hpp"
#include "common/worker_pool.hpp"
#include "driver/history.hpp"
#include "driver/params.hpp"
#include "driver/progress.hpp"
#include "driver/results.hpp"
#include "network/readers.hpp"
#include "permutation/random.hpp"
#include "population/initial.hpp"
#include "population/step.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

namespace {

using run_clock = std::chrono::steady_clock;

double seconds_since(run_clock::time_point start) {
  return std::chrono::duration<double>(run_clock::now() - start).count();
}

// printf "%g" of a number of seconds.
std::string seconds_text(double seconds) { return text_format("%g", seconds); }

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
  record.settings.emplace_back("time_limit", search.time_limit ? seconds_text(*search.time_limit) : "none");
  record.settings.emplace_back("local_search", std::to_string(search.local_search.value_or(0)));
  record.settings.emplace_back("polish", seconds_text(search.polish.value_or(0.0)));
  if (output.history) record.settings.emplace_back("history", *output.history);
  if (output.save_population) record.settings.emplace_back("save_population", *output.save_population);
  if (output.summary_json) record.settings.emplace_back("summary_json", *output.summary_json);
  record.version = output.version;
  record.seed = seed;
  record.command_line = output.command_line;
  if (write_run_parameters(p, record, *output.params) == 0) zk_quit(1);
}

// The final measures of the best alignment as one JSON object, in the file of --summary-json.
void write_summary(const alignment_measures& best, const std::string& path) {
  switch (file_write_text(path, alignment_measures_json(best))) {
    case write_status::not_opened:
      zk_error("Couldn't open summary file: %s", path.c_str());
      zk_quit(1);
    case write_status::not_written:
      zk_error("Couldn't write summary file: %s", path.c_str());
      zk_quit(1);
    case write_status::written:
      break;
  }
}

// The watch row of the polish: the best so far by the annealers' counts, after `generation`.
history_row polish_row(int32_t generation, double elapsed, const anneal_best& b, const graph& G,
                       const carrier& c) {
  const auto conserved = static_cast<float>(b.conserved);
  const int32_t induced = b.conserved + b.union_edges - G.edge_count;
  const float node =
      c.has_node_matrix ? static_cast<float>(b.node_sum) / static_cast<float>(G.vertex_count) : 0.0f;
  return {generation,
          elapsed,
          b.fitness,
          std::numeric_limits<double>::quiet_NaN(),
          conserved / static_cast<float>(G.edge_count),
          conserved / static_cast<float>(induced),
          conserved / static_cast<float>(b.union_edges),
          node};
}

// The final statistics, alignment and conserved subgraph of the best alignment, each announced on
// standard output; the summary holds this run only: the closing line (not printed) and the three
// result lines, each printed as plain text (never as a format).
void write_final_results(population& pop, const std::string& base, run_result& result) {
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
  alignment_common_subgraph_write(*pop.alignments[0], subgraph_name, *pop.compute_spaces[0]);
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
  const run_config seeded = seeded_config(config);
  graph_read_options reading;
  reading.skip_header = config.networks.skip_header;
  std::unique_ptr<graph> G = graph_read(config.networks.source, reading);
  std::unique_ptr<graph> H = graph_read(config.networks.target, reading);
  run_result result = run_on(seeded, *G, *H, start, hooks);
  graph_delete(std::move(G));
  graph_delete(std::move(H));
  return result;
}

run_result driver_run(const run_config& config, const graph& G, const graph& H) {
  const run_clock::time_point start = run_clock::now();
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
  std::unique_ptr<population> pop =
      members.initial ? population_read(*c, size, members.elite, G, H, *members.initial, threads, &pool)
                      : population_random(*c, size, members.elite, G, H, threads, &pool);
  population_local_search_enable(*pop, *c, search.local_search.value_or(0));
  const std::string measure_text = edge_measure_name(c->measure);
  const std::string& base = output.prefix;
  const int32_t generations = search.generations;

  std::optional<history_file> history;
  if (output.history) history.emplace(*output.history);
  if (history || poll) {
    const history_row row = history_row_of(0, seconds_since(start), *pop);
    if (history) history->row(row);
    if (poll && poll(run_phase::generations, row)) result.stopped = true;
  }
  if (output.save_population) population_folder_create(*output.save_population);
  if (hooks.ready) hooks.ready(*pop, *c, seconds_since(start));
  // Without progress, history, budget or watch the loop below is the plain one: no clock is read.
  const bool watched = output.progress || history || search.time_limit || poll;
  const double loop_start = watched ? seconds_since(start) : 0.0;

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
      if (!hooks.after_generation && search.time_limit && elapsed > *search.time_limit) {
        if (output.results && i < generations)
          std::fprintf(stderr, "Time limit reached after generation %d of %d.\n", i, generations);
        break;
      }
    }
    if (hook_ends) break;
  }
  if (history) history->close();
  const double polish_seconds = search.polish.value_or(0.0);
  if (!result.stopped && polish_seconds > 0.0 && pop->pairs != nullptr) {
    if (output.progress)
      std::fprintf(stderr, "polishing the best alignment for %s\n",
                   progress_duration_text(polish_seconds).c_str());
    alignment& best = *pop->alignments[0];
    anneal_poll polish_poll;
    if (poll) {
      polish_poll = [&](const anneal_best& b) {
        if (poll(run_phase::polish, polish_row(result.generations_run, seconds_since(start), b, G, *c)))
          result.stopped = true;
        return result.stopped;
      };
    }
    polish(best, *pop->pairs, *c, polish_seconds, pool, result.seed, polish_poll);
    best.computed = 0;
    alignment_compute(best, *c, *pop->compute_spaces[0]);
  }

  if (hooks.before_final) hooks.before_final(*pop, *c, seconds_since(start));

  if (output.results) write_final_results(*pop, output.prefix, result);

  result.best = alignment_measures_of(*pop->alignments[0]);
  if (output.summary_json) write_summary(result.best, *output.summary_json);

  if (output.save_population) population_folder_write(*pop, *output.save_population);

  result.best_permutation = pop->alignments[0]->perm->values;

  carrier_delete(std::move(c));
  population_delete(std::move(pop));
  return result;
}

}  // namespace

}  // namespace zelka
