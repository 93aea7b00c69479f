// The run loop: reads both networks, evolves the population, writes the periodic and final results.
#include "driver/run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "alignment/files.hpp"
#include "alignment/scoring_context.hpp"
#include "common/error.hpp"
#include "common/text_output.hpp"
#include "common/worker_pool.hpp"
#include "driver/history.hpp"
#include "driver/progress.hpp"
#include "driver/results.hpp"
#include "network/readers.hpp"
#include "permutation/random.hpp"
#include "population/initial.hpp"
#include "population/step.hpp"
#include "search/polish.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

namespace {

using run_clock = std::chrono::steady_clock;

double seconds_since(run_clock::time_point start) {
  return std::chrono::duration<double>(run_clock::now() - start).count();
}

// Seconds between two progress lines or history rows of the polish: a few per second at most.
constexpr double polish_report_interval = 0.5;

// The polish of the best alignment after `generation`: the parallel search on the run's pool with
// the engine's measured settings, for the configured time or move budget, seeded with the run's
// seed; progress lines and history rows at most every polish_report_interval seconds and one
// history row at its end. The best alignment is scored afresh with space.
void polish_best(alignment& best, const scoring_context& scoring, const search_config& search, bool progress,
                 history_file* history, worker_pool& pool, uint32_t seed, int32_t generation,
                 run_clock::time_point start, compute_aux_space& space) {
  search_settings settings;
  settings.seed = seed;
  if (search.polish_moves) {
    settings.moves = *search.polish_moves;
  } else {
    settings.seconds = search.polish.value_or(0.0);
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
    if (elapsed - reported < polish_report_interval) return;
    reported = elapsed;
    if (history) {
      scored.perm->values = exchange.best();
      alignment_compute(scored, *scoring.settings, space);
      history->search_row(generation, elapsed, scored, *last);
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
  polish(best, scoring, settings, pool, hooks);
  alignment_compute(best, *scoring.settings, space);
  if (history && last) {
    last->best_fitness = best.score;
    history->search_row(generation, seconds_since(start), best, *last);
  }
}

}  // namespace

run_result driver_run(const run_config& config) {
  const run_clock::time_point start = run_clock::now();
  const network_config& networks = config.networks;
  const population_config& members = config.population;
  const search_config& search = config.search;
  const output_config& output = config.output;

  run_result result;
  result.seed = seed_or_clock(search.seed);
  // The run's own main generator: the values srand(seed) would give rand(), shared with no other run.
  const run_random_scope random(result.seed);

  std::unique_ptr<graph> G = graph_read(networks.source);
  std::unique_ptr<graph> H = graph_read(networks.target);
  alignment_networks_check(*G, *H);

  std::unique_ptr<carrier> c = carrier_create(
      *G, *H, search.measure, search.alpha,
      networks.node_file ? std::optional<std::string_view>(*networks.node_file) : std::nullopt);
  const int32_t size = members.size;
  const int32_t threads = search.threads;
  // The run's workers: started with the first parallel phase, reused by every phase and the polish.
  worker_pool pool(threads);
  // The run's scoring context, built once: the networks, the settings and the pair index that the
  // population, the generation step, the polish and the subgraph writer share.
  const std::unique_ptr<scoring_context> scoring = scoring_context_build(*G, *H, *c);
  std::unique_ptr<population> pop =
      members.initial ? population_read(*scoring, size, members.elite, *members.initial, threads, &pool)
                      : population_random(*scoring, size, members.elite, threads, &pool);
  population_local_search_enable(*pop, *c, search.local_search.value_or(0));
  const std::string measure_text = edge_measure_name(c->measure);
  const std::string& base = output.prefix;
  const int32_t generations = search.generations;

  const bool polishing = search.polish_moves.has_value() || search.polish.value_or(0.0) > 0.0;
  std::optional<history_file> history;
  if (output.history) {
    history.emplace(*output.history, polishing);
    history->row(0, seconds_since(start), *pop);
  }
  if (output.save_population) population_folder_create(*output.save_population);
  // Without progress, history or budget the loop below is the plain one: no clock is read.
  const bool watched = output.progress || history || search.time_limit;
  const double loop_start = watched ? seconds_since(start) : 0.0;

  // Output after every period-th generation. The command line keeps 0 <= f <= n; a larger f
  // (period 0) is taken as output after every generation rather than a division by zero.
  const int32_t frequency = output.frequency;
  const int32_t period = frequency > 0 ? std::max<int32_t>(1, generations / frequency) : 0;
  for (int32_t i = 1; i <= generations; ++i) {
    population_step_roulette(*pop, *c, i, result.seed);
    result.generations_run = i;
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
      if (output.progress) print_progress(i, generations, elapsed, loop_start, search.time_limit, *pop);
      if (search.time_limit && elapsed > *search.time_limit) {
        if (i < generations)
          std::fprintf(stderr, "Time limit reached after generation %d of %d.\n", i, generations);
        break;
      }
    }
  }
  if (polishing) {
    polish_best(*pop->alignments[0], *scoring, search, output.progress, history ? &*history : nullptr, pool,
                result.seed, result.generations_run, start, *pop->compute_spaces[0]);
  }
  if (history) history->close();

  // The summary holds this run only: the closing line (not printed) and the three result lines,
  // each printed as plain text (never as a format).
  result.summary = "ZELKA++ has finished running.\n";
  const auto report = [&result](const std::string& line) {
    std::fputs(line.c_str(), stdout);
    result.summary += line;
  };

  const std::string stats_name = base + "_final_stats.txt";
  population_save_best_stats(-1, *pop, stats_name);
  report("Final alignment statistics saved to " + stats_name + "\n");

  const std::string alignment_name = base + "_final_alignment.txt";
  alignment_write(*pop->alignments[0], alignment_name);
  report("Final alignment saved to " + alignment_name + "\n");

  const std::string subgraph_name = base + "_final_visualize.sif";
  alignment_common_subgraph_write(*pop->alignments[0], subgraph_name, *scoring);
  report("Common conserved subgraph saved to " + subgraph_name + "\n");

  if (output.save_population) population_folder_write(*pop, *output.save_population);

  result.best = alignment_measures_of(*pop->alignments[0]);
  result.best_permutation = pop->alignments[0]->perm->values;

  carrier_delete(std::move(c));
  graph_delete(std::move(G));
  graph_delete(std::move(H));
  population_delete(std::move(pop));
  return result;
}

}  // namespace zelka
