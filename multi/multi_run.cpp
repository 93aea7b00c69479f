// The zelka-multi run: inputs, the first generation, the genetic algorithm over members of k
// permutations, the polish, and the result files.
#include "multi/multi_run.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "common/error.hpp"
#include "common/text_output.hpp"
#include "common/worker_pool.hpp"
#include "driver/history.hpp"
#include "driver/output_folders.hpp"
#include "driver/params.hpp"
#include "driver/progress.hpp"
#include "driver/results.hpp"
#include "driver/run_config.hpp"
#include "multi/multi_files.hpp"
#include "multi/multi_search.hpp"
#include "multi/multi_star.hpp"
#include "network/table_layout.hpp"
#include "permutation/cycle.hpp"
#include "permutation/random.hpp"

namespace zelka {

namespace {

using run_clock = std::chrono::steady_clock;

// Reads a steady clock, so a change of the system time can't bend a limit or an interval. Each
// caller passes the start taken at the top of multi_run, so the checks and the reading of the
// networks count towards the time limit.
double seconds_since(run_clock::time_point start) {
  return std::chrono::duration<double>(run_clock::now() - start).count();
}

// Turns the 32-bit counts and positions into container indices. x must not be negative: the cast
// would wrap it to a huge index.
std::size_t at(int32_t x) { return static_cast<std::size_t>(x); }

// Seconds between two progress lines or history rows of the polish, as zelka's.
constexpr double polish_report_interval = 0.5;

// One member of the population: k permutations and their fitness.
struct member {
  // slots[i] holds the values of network i's permutation, model.slots of them. Code that replaces
  // this alignment must also renew fitness, since the ranking and the roulette read the stored
  // number and don't check it.
  multi_alignment a;
  double fitness = 0.0;
};

// Higher fitness first; a fitness that is not a number last.
bool ranks_before(const member& x, const member& y) {
  // std::stable_sort needs a strict weak ordering, which a plain > doesn't give once a NaN is
  // present. Here 0.4 against NaN is true, NaN against 0.4 is false, and NaN against NaN is false,
  // so NaN members are equal to each other and sink to the end.
  if (std::isnan(y.fitness)) return !std::isnan(x.fitness);
  return x.fitness > y.fitness;
}

// The run's population, its workers' scratch and the draws of its main thread.
class multi_population {
 public:
  // Keeps references to the model and the pool, so both must outlive the population.
  multi_population(const multi_model& model, worker_pool& pool, uint32_t seed)
      : model_(model), pool_(pool), states_(at(pool.size())), seed_(seed), draws_(seed) {
    // Scratch is indexed by the worker number w that pool_.run hands to a task. Tasks running at
    // the same time on different workers therefore share no state, crossover space or buffer.
    for (int32_t w = 0; w < pool.size(); ++w) {
      spaces_.push_back(tensor_aux_space_malloc(model.slots));
      crosses_.push_back({permutation{}, permutation{}, permutation{}});
    }
  }

  // P random members (the worst replaced by start when given), scored and ranked.
  void first_generation(int32_t size, const multi_alignment* start) {
    // The members are drawn one after another on the main thread and only the scoring is spread
    // over the workers, so the draws don't depend on the number of threads. size must be at least
    // 1, as best() and back() need a member.
    members_.resize(at(size));
    for (member& m : members_) m.a = multi_alignment_random(model_, draws_);
    score(members_, 0);
    rank();
    // The first ranking has put the lowest member, or one whose fitness is NaN, at the back, so
    // that is the one given up. Only position size - 1 is scored again; the second ranking then
    // moves the start to its place.
    if (start != nullptr) {
      members_.back().a = *start;
      score(members_, size - 1);
      rank();
    }
  }

  // One generation: the E best kept, P - E children bred from roulette-selected parents by the
  // cycle crossover of each network's permutation, scored and ranked with them.
  void step(int32_t elite, int32_t generation) {
    // Needs members already ranked, since positions 0 to elite - 1 are the ones kept. With elite
    // at or above the population size there is nothing to breed and the generation leaves the
    // population as it is.
    const auto size = static_cast<int32_t>(members_.size());
    const int32_t children = size - elite;
    if (children <= 0) return;
    std::vector<double> totals(members_.size());
    double total = 0.0;
    // Builds the roulette wheel as running sums. Fitnesses 0.2, 0.5 and NaN give weights 1.2, 1.5
    // and 0, hence totals 1.2, 2.7 and 2.7. A weight that is not finite or not positive adds
    // nothing, since one NaN would spoil each later total.
    for (std::size_t p = 0; p < members_.size(); ++p) {
      const double weight = members_[p].fitness + 1.0;
      total += std::isfinite(weight) && weight > 0.0 ? weight : 0.0;
      totals[p] = total;
    }
    struct parents {
      int32_t first, second;
      uint32_t cross;
    };
    std::vector<parents> chosen(at(children));
    // Finds the first running total greater than x: with totals 1.2, 2.7, 2.7 a draw of 2.0 picks
    // member 1. Member 2 has no width, so the search passes it over. The clamp to size - 1 covers
    // an x that rounding brings up to the full total, and without any usable weight the draw is
    // uniform.
    const auto pick = [&]() {
      if (!(total > 0.0)) return draws_.below(size);
      const double x = draws_.open_fraction() * total;
      const auto it = std::upper_bound(totals.begin(), totals.end(), x);
      return static_cast<int32_t>(std::min<std::ptrdiff_t>(it - totals.begin(), size - 1));
    };
    // Parents and crossover seeds are drawn here, before the parallel part, so they don't depend
    // on which worker breeds which child or in what order.
    for (parents& p : chosen) {
      p.first = pick();
      p.second = pick();
      // A second parent equal to the first is drawn again, but at most 100 times: when one member
      // holds nearly all the weight, another may not come up. The child is then bred from the same
      // member twice.
      for (int redraw = 0; redraw < 100 && p.second == p.first && size > 1; ++redraw) p.second = pick();
      // The upper half of a 64-bit draw, mixed with the generation number, seeds the child's own
      // generator, so workers don't touch draws_.
      p.cross = static_cast<uint32_t>(draws_.next() >> 32) ^ static_cast<uint32_t>(generation);
    }
    // Children go to a separate vector because the workers are still reading members_ as parents,
    // including members that are about to be replaced.
    std::vector<member> bred(at(children));
    pool_.run(children, [&](int32_t c, int32_t w) {
      const parents& p = chosen[at(c)];
      const member& first = members_[at(p.first)];
      const member& second = members_[at(p.second)];
      worker_random rng(p.cross);
      // References into this worker's buffers, reused from child to child so their storage need
      // not be allocated anew each time.
      auto& [f, s, child] = crosses_[at(w)];
      multi_alignment& a = bred[at(c)].a;
      a.slots.resize(first.a.slots.size());
      // Each network is crossed on its own: slots[i] of the child comes from slots[i] of the two
      // parents, never from another network's permutation. The parents are copied into f and s, so
      // the members themselves stay unchanged.
      for (std::size_t i = 0; i < first.a.slots.size(); ++i) {
        f.values = first.a.slots[i];
        s.values = second.a.slots[i];
        f.degree = s.degree = model_.slots;
        child.values.resize(at(model_.slots));
        child.degree = model_.slots;
        tensor(child, f, s, *spaces_[at(w)], rng);
        a.slots[i] = child.values;
      }
      // The state is set up afresh from the child's alignment, so whatever the worker's previous
      // child left in it doesn't count.
      multi_state& state = states_[at(w)];
      multi_state_init(state, model_, a);
      bred[at(c)].fitness = state.fitness;
    });
    // Runs after pool_.run, when no task reads the parents any more. With 10 members and an elite
    // of 4, the 6 children fill positions 4 to 9, and the ranking then mixes them with the elite.
    for (int32_t c = 0; c < children; ++c) members_[at(elite + c)] = std::move(bred[at(c)]);
    rank();
  }

  // Scores members from position `from` on, in parallel.
  void score(std::vector<member>& members, int32_t from) {
    // Members before `from` keep their stored fitness. Each task writes to its own member and its
    // worker's state, so no lock is needed here.
    const auto count = static_cast<int32_t>(members.size()) - from;
    pool_.run(count, [&](int32_t t, int32_t w) {
      member& m = members[at(from + t)];
      multi_state_init(states_[at(w)], model_, m.a);
      m.fitness = states_[at(w)].fitness;
    });
  }

  // The stable sort keeps members of equal fitness in their earlier order: an elite member stays
  // ahead of a child that merely ties with it, and the outcome is the same on each run.
  void rank() { std::stable_sort(members_.begin(), members_.end(), ranks_before); }

  // Holds the best member only after rank(), so each change of fitness elsewhere in the population
  // must be followed by a ranking.
  const member& best() const { return members_[0]; }
  // Overwrites position 0 without ranking again. The order survives because the callers pass a
  // fitness above the current best, or replace a best that is NaN, in which case the members
  // behind it are NaN too.
  void set_best(const multi_alignment& a, double fitness) {
    members_[0].a = a;
    members_[0].fitness = fitness;
  }
  // One member with a NaN fitness makes the whole mean NaN, although the ranking and the roulette
  // cope with such a member.
  double mean() const {
    double sum = 0.0;
    for (const member& m : members_) sum += m.fitness;
    return sum / static_cast<double>(members_.size());
  }

 private:
  const multi_model& model_;
  worker_pool& pool_;
  std::vector<member> members_;
  std::vector<multi_state> states_;
  std::vector<std::unique_ptr<tensor_aux_space>> spaces_;
  std::vector<std::tuple<permutation, permutation, permutation>> crosses_;
  uint32_t seed_;
  search_random draws_;
};

// The history row of a scored alignment's measures.
history_row row_of(int32_t generation, double elapsed, const multi_measures& m, double mean) {
  // The values are given by position and must follow the order of history_row's fields. mean is
  // the population's during the generations and the annealers' during the polish.
  return {generation, elapsed, m.score, mean, m.ec, m.ics, m.s3, m.node_score};
}

// "Stopped by SIGTERM ..." on standard error, as zelka says it.
void print_stop_notice(int signal, const std::string& where, double elapsed) {
  // A signal of 0 marks a request that didn't come from a signal, such as one made by the caller's
  // poll.
  std::fprintf(stderr, "Stopped by %s %s (%.2f s after the start).\n",
               signal != 0 ? stop_signal_name(signal) : "a stop request", where.c_str(), elapsed);
}

// The result files' writer of a run: the alignment, then its statistics, each whole.
class multi_writer {
 public:
  // Stores references and a pointer, not copies: the model, the configuration and the reference
  // rows must live as long as the writer. A null truth means that no reference was given.
  multi_writer(const multi_model& model, const multi_config& config, const multi_file_rows* truth)
      : model_(model), config_(config), truth_(truth) {}

  multi_measures measures(const multi_alignment& a) const {
    multi_measures m = multi_measures_of(model_, a);
    if (truth_ != nullptr) multi_truth_add(m, model_, a, truth_->place);
    return m;
  }

  void write(const std::string& alignment_name, const std::string& stats_name, const multi_alignment& a,
             const multi_measures& m, const char* what) const {
    result_text_write(alignment_name, multi_alignment_text(model_, config_.networks, a), what);
    result_text_write(stats_name, multi_measures_text(m), what);
  }

 private:
  const multi_model& model_;
  const multi_config& config_;
  const multi_file_rows* truth_;
};

// The lines of the measures that stand for the whole alignment (the file has every pair's too).
std::string summary_of(const multi_measures& m) {
  // Cuts the text at the first "pair_", so the lines for the whole alignment must stand before the
  // pair lines. Without such a line the text is returned entire.
  std::string text = multi_measures_text(m);
  const std::size_t pairs = text.find("pair_");
  return pairs == std::string::npos ? text : text.substr(0, pairs);
}

// The parameter block has room for two graphs, so it takes the first two networks, while the
// complete list goes into the "networks" setting. The pointers in p refer to strings of config,
// which outlives the call.
void write_record(const multi_config& config, uint32_t seed) {
  zelkaparams p;
  p.source_graph_file = config.networks[0].c_str();
  p.target_graph_file = config.networks[1].c_str();
  p.output_file_prefix = config.prefix.c_str();
  p.population_size = config.population;
  p.number_of_generations = config.generations;
  p.number_of_threads = config.threads;
  p.fraction_elite = config.elite_fraction;
  p.output_frequency = 0;
  p.edge_node_weight = config.alpha;
  p.edge_optimizing_measure = static_cast<int32_t>(config.measure);
  run_record record;
  std::vector<const char*> words;
  for (const std::string& n : config.networks) words.push_back(n.c_str());
  record.settings.emplace_back("networks", shell_command_line(static_cast<int>(words.size()), words.data()));
  record.settings.emplace_back("slots", config.slots > 0 ? std::to_string(config.slots) : "largest");
  // Network numbers are 0-based inside the program and 1-based for the user: first 0 and second 2
  // are recorded as "1 3" followed by the path.
  for (const multi_table_file& t : config.tables)
    record.settings.emplace_back("similarity", text_format("%d %d %s", t.first + 1, t.second + 1, t.path.c_str()));
  record.settings.emplace_back("skip_header", config.skip_header ? "yes" : "no");
  const table_options& tables = config.network_tables;
  if (tables.min_score) record.settings.emplace_back("min_score", text_format("%g", *tables.min_score));
  if (tables.biogrid_names) record.settings.emplace_back("biogrid_names", biogrid_name_text(*tables.biogrid_names));
  if (tables.experimental_system_type)
    record.settings.emplace_back("experimental_system_type", *tables.experimental_system_type);
  // Prefers the limit as the user gave it, since multi_quality_preset sets time_limit to 0 when it
  // hands the time to the polish, and the record would then show 0.
  const std::optional<double>& limit = config.run_time_limit ? config.run_time_limit : config.time_limit;
  record.settings.emplace_back("time_limit", limit ? text_format("%g", *limit) : "none");
  record.settings.emplace_back("polish", text_format("%g", config.polish.value_or(0.0)));
  if (config.polish_moves) record.settings.emplace_back("polish_moves", std::to_string(*config.polish_moves));
  record.settings.emplace_back("quality", config.quality ? "yes" : "no");
  if (config.history) record.settings.emplace_back("history", *config.history);
  if (config.checkpoint) record.settings.emplace_back("checkpoint", text_format("%g", *config.checkpoint));
  if (config.start) record.settings.emplace_back("start", *config.start);
  if (config.truth) record.settings.emplace_back("truth", *config.truth);
  record.version = config.version;
  record.seed = seed;
  record.command_line = config.command_line;
  // A return of 0 means that the record could not be written, which ends the run. config.params is
  // dereferenced without a test because prepare calls this only when it is set.
  if (write_run_parameters(p, record, *config.params) == 0) zk_quit(1);
}

// Declared ahead because both multi_run overloads call it before its definition in the later
// unnamed namespace, which is the same namespace within this source file.
multi_result run_on(const multi_config& config, const std::vector<const graph*>& networks, uint32_t seed,
                    run_clock::time_point start);

}  // namespace

// Works on its own copy and fills in just what the user left open; a population, polish or move
// budget already given is kept.
multi_config multi_quality_preset(multi_config config) {
  config.quality = true;
  if (config.population <= 0) config.population = multi_quality_population;
  if (!config.polish && !config.polish_moves) {
    // A limit of 60 becomes a polish of 60 seconds and a time_limit of 0. The loop in run_on tests
    // the limit after a generation, so one generation still runs and then elapsed > 0 ends the
    // loop.
    if (config.time_limit) {
      config.polish = *config.time_limit;
      config.time_limit = 0.0;
    } else {
      config.polish = memetic_polish_seconds;
    }
  }
  return config;
}

namespace {

// The checks and the seed before anything is read.
uint32_t prepare(const multi_config& config) {
  // The output folders are checked before the costly work, so a run that could not save its result
  // ends at once.
  if (config.results) {
    run_config folders;
    folders.output.prefix = config.prefix;
    folders.output.history = config.history;
    folders.output.params = config.params;
    folders.output.results = true;
    output_folders_check(folders, "_multi_alignment.tsv");
  }
  multi_inputs_check(config.networks, config.tables);
  // The seed is settled once and passed on. The printed line, the parameter record and the search
  // thus agree, and a run seeded by the clock can be repeated with the printed number.
  const uint32_t seed = seed_or_clock(config.seed);
  if (!config.seed && config.results) std::fprintf(stderr, "Seed: %u\n", seed);
  if (config.params) write_record(config, seed);
  return seed;
}

}  // namespace

// The clock starts before the checks. `read` owns the graphs while run_on gets plain pointers to
// them, so it has to stay alive until run_on returns.
multi_result multi_run(const multi_config& config) {
  const run_clock::time_point start = run_clock::now();
  const uint32_t seed = prepare(config);
  graph_read_options reading;
  reading.skip_header = config.skip_header;
  reading.tables = config.network_tables;
  const std::vector<std::unique_ptr<graph>> read = multi_networks_read(config.networks, reading, config.slots);
  return run_on(config, multi_views(read), seed, start);
}

// Networks from a caller haven't passed through multi_networks_read, so the refusals for missing
// interactions and too few slots are called for here.
multi_result multi_run(const multi_config& config, const std::vector<const graph*>& networks) {
  const run_clock::time_point start = run_clock::now();
  const uint32_t seed = prepare(config);
  multi_networks_check(networks, config.networks, config.slots);
  return run_on(config, networks, seed, start);
}

namespace {

// Builds the model, evolves the population, polishes its best member and writes the result. The
// best alignment stays in pop throughout: each stage starts from pop.best() and replaces it only
// by a better one, so a stop at any check still leaves a complete alignment to return.
multi_result run_on(const multi_config& config, const std::vector<const graph*>& networks, uint32_t seed,
                    run_clock::time_point start) {
  multi_result result;
  result.seed = seed;
  std::vector<multi_similarity> tables = multi_tables_read(config.tables, networks, config.scale, config.skip_header);
  tables.insert(tables.end(), config.node_tables.begin(), config.node_tables.end());
  const int32_t slots = config.slots > 0 ? config.slots : multi_default_slots(networks);
  const std::unique_ptr<multi_model> model = multi_model_build(networks, slots, config.measure, config.alpha, tables);
  std::optional<multi_file_rows> truth;
  if (config.truth) truth = multi_file_read(*config.truth, networks, config.networks);
  std::optional<multi_alignment> start_alignment;
  // Read after the model is built, because turning the file's rows into permutations needs the
  // model.
  if (config.start) {
    const multi_file_rows rows = multi_file_read(*config.start, networks, config.networks);
    start_alignment = multi_alignment_of_rows(*model, rows, *config.start, config.networks);
  }
  const multi_writer writer(*model, config, truth ? &*truth : nullptr);
  const stop_request* stop = config.stop;
  worker_pool pool(config.threads);
  multi_population pop(*model, pool, seed);
  pop.first_generation(config.population, start_alignment ? &*start_alignment : nullptr);

  // A polish of 0 seconds without a move budget counts as no polish. The history file is told this
  // when it is opened, before the first row.
  const bool polishing = config.polish_moves.has_value() || config.polish.value_or(0.0) > 0.0;
  std::optional<history_file> history;
  if (config.history) {
    history.emplace(*config.history, polishing);
    history->row(row_of(0, seconds_since(start), writer.measures(pop.best().a), pop.mean()));
  }
  // The checkpoints: every `checkpoint` seconds the best so far, the alignment first.
  const std::string checkpoint_alignment = config.prefix + "_multi_checkpoint_alignment.tsv";
  const std::string checkpoint_stats = config.prefix + "_multi_checkpoint_stats.txt";
  // Counted from the end of the first generation, not from the start of the run, so a long reading
  // phase doesn't make a checkpoint due at once.
  double last_checkpoint = seconds_since(start);
  const auto checkpoint_due = [&](double elapsed) {
    return config.results && config.checkpoint && elapsed - last_checkpoint >= *config.checkpoint;
  };
  // The interval restarts at the time passed in, before the files are written, so the time spent
  // writing counts towards the next one.
  const auto write_checkpoint = [&](const multi_alignment& a, double elapsed) {
    last_checkpoint = elapsed;
    writer.write(checkpoint_alignment, checkpoint_stats, a, writer.measures(a), "checkpoint file");
  };
  // A poll that asks to stop sets the run's own request, which the polish reads as well.
  stop_request polled;
  if (config.poll && stop == nullptr) stop = &polled;
  // Once the poll has asked for a stop it is not called again; the request stays set for the later
  // checks.
  const auto asked = [&] {
    if (config.poll && !polled.requested() && config.poll()) polled.set();
    return stop != nullptr && stop->requested();
  };
  // Also records the stop in result, which the loop condition and the test before the polish read.
  // `done` serves only the notice.
  const auto stop_now = [&](int32_t done) {
    if (!asked()) return false;
    result.stopped = true;
    result.stop_signal = stop->signal();
    if (config.results)
      print_stop_notice(result.stop_signal, text_format("after generation %d of %d", done, config.generations),
                        seconds_since(start));
    return true;
  };
  // Catches a stop that came during reading or the first generation. result.stopped then skips
  // both the loop and the polish.
  if (config.generations > 0) stop_now(0);
  const double loop_start = seconds_since(start);
  for (int32_t g = 1; g <= config.generations && !result.stopped; ++g) {
    pop.step(config.elite, g);
    result.generations_run = g;
    const double elapsed = seconds_since(start);
    if (history) history->row(row_of(g, elapsed, writer.measures(pop.best().a), pop.mean()));
    if (config.progress) {
      // The mean time per generation times the generations left: 10 seconds for 4 of 10
      // generations gives 10 / 4 * 6 = 15. With a time limit of 20 and 12 seconds elapsed, the
      // estimate drops to 8.
      double left = (elapsed - loop_start) / g * (config.generations - g);
      if (config.time_limit) left = std::min(left, std::max(0.0, *config.time_limit - elapsed));
      std::fprintf(stderr, "generation %d/%d  elapsed %s  best %f  mean %f  left %s\n", g, config.generations,
                   progress_duration_text(elapsed).c_str(), pop.best().fitness, pop.mean(),
                   progress_duration_text(left).c_str());
    }
    if (checkpoint_due(elapsed)) write_checkpoint(pop.best().a, elapsed);
    // Tested after the history row and the checkpoint, so the last generation is recorded too. A
    // generation is not cut short, and the limit may be overrun by part of one. With quality and a
    // polish to follow, the notice is left out, as the run goes on.
    if (config.time_limit && elapsed > *config.time_limit) {
      if (config.results && g < config.generations && !(config.quality && polishing))
        std::fprintf(stderr, "Time limit reached after generation %d of %d.\n", g, config.generations);
      break;
    }
    if (stop_now(g)) break;
  }

  if (polishing && !result.stopped) {
    search_settings settings;
    settings.seed = seed;
    if (stop != nullptr) settings.stop = &stop->flag();
    if (config.quality) settings.group_size = quality_group_size;
    // A move budget wins over seconds when both are given.
    if (config.polish_moves) {
      settings.moves = *config.polish_moves;
    } else {
      settings.seconds = *config.polish;
    }
    if (config.progress) {
      if (config.polish_moves) {
        std::fprintf(stderr, "polishing the best alignment for %lld moves per annealer\n",
                     static_cast<long long>(settings.moves));
      } else {
        std::fprintf(stderr, "polishing the best alignment for %s\n", progress_duration_text(settings.seconds).c_str());
      }
    }
    const double polish_start = seconds_since(start);
    if (config.quality && model->count() >= 2) {
      // The star start: the share multi_star_share of the budget aligns every network with the
      // hub with the pairwise search, each pair an equal part, as zelka's --quality polish.
      search_settings star = settings;
      // The hub is paired with count - 1 other networks. For 5 networks and a share of 0.5 each
      // pair gets 0.5 / 4 = 0.125: of a 40-second polish that is 5 seconds each, 20 in all,
      // leaving 20 for the multiple polish.
      const double part = multi_star_share / static_cast<double>(model->count() - 1);
      if (config.polish_moves) {
        // Both budgets are held at 1 or more. With 5 networks, a budget of 1 move gives 0.125, cut
        // to 0 and raised to 1; the remainder 1 - 4 = -3 is raised to 1 as well.
        star.moves = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(settings.moves) * part));
        settings.moves = std::max<int64_t>(1, settings.moves - star.moves * (model->count() - 1));
      } else {
        star.seconds = settings.seconds * part;
        settings.seconds -= star.seconds * (model->count() - 1);
      }
      // Asks for at least two full groups of annealers.
      if (pool.size() >= 2 * quality_group_size) star.consensus_at = quality_consensus_at;
      // Looked up here for the progress lines, which name the hub beside each network.
      const int32_t hub = multi_star_hub(*model);
      const multi_alignment star_start = multi_star(
          *model, pop.best().a, star, pool, [&](int32_t network, const search_result& found) {
            if (config.progress)
              std::fprintf(stderr, "star  elapsed %s  %s with %s  fitness %f\n",
                           progress_duration_text(seconds_since(start)).c_str(), config.networks[at(network)].c_str(),
                           config.networks[at(hub)].c_str(), static_cast<double>(found.fitness));
          },
          [&] { asked(); });
      // The star's pairwise fitnesses can't be compared with a member's, so the composed alignment
      // is scored as a whole before it competes with the best. A best of NaN gives way in any
      // case, since a comparison with NaN is false.
      multi_state scored;
      multi_state_init(scored, *model, star_start);
      if (scored.fitness > pop.best().fitness || std::isnan(pop.best().fitness)) pop.set_best(star_start, scored.fitness);
      settings.start_acceptance = multi_star_polish_acceptance;
    }
    // One interval below zero, so the first epoch is reported whatever the elapsed time.
    double reported = -polish_report_interval;
    std::optional<search_progress> last;
    multi_search_hooks hooks;
    // The poll, `last` and the checkpoint come before the early return, so they happen at each
    // epoch boundary and not just when a report is due.
    hooks.epoch = [&](const search_progress& progress, const multi_alignment& best, double) {
      asked();
      const double elapsed = seconds_since(start);
      last = progress;
      if (checkpoint_due(elapsed)) write_checkpoint(best, elapsed);
      if (elapsed - reported < polish_report_interval) return;
      reported = elapsed;
      if (history)
        history->search_row(row_of(result.generations_run, elapsed, writer.measures(best), progress.mean_fitness),
                            progress);
      if (config.progress) {
        std::string left;
        if (config.polish_moves) {
          // The budget is per annealer, so it is multiplied by the pool's size: 1000 moves on 4
          // workers make 4000, and after 1000 of them 75% is left.
          const double total = static_cast<double>(settings.moves) * pool.size();
          left = text_format("%.0f%%", 100.0 * std::max(0.0, 1.0 - static_cast<double>(progress.moves) / total));
        } else {
          left = progress_duration_text(std::max(0.0, settings.seconds - (elapsed - polish_start)));
        }
        print_polish_progress(elapsed, progress, left);
      }
    };
    const multi_search_result polished = multi_search(*model, pop.best().a, settings, pool, hooks);
    // The polished alignment is taken only when it beats the best, so the polish can't lower the
    // result.
    if (polished.fitness > pop.best().fitness || std::isnan(pop.best().fitness))
      pop.set_best(polished.best, polished.fitness);
    // Read after the search, so a stop during the star start or the polish is recorded as well.
    // Unlike a stop among the generations, it still gets the closing history row.
    const bool requested = stop != nullptr && stop->requested();
    if (requested) {
      result.stopped = true;
      result.stop_signal = stop->signal();
    }
    if (history) {
      // The closing row repeats the last epoch's progress with the final best fitness. If no epoch
      // was reported, the current and mean fitness are filled from the best member in place of the
      // defaults.
      search_progress end = last.value_or(search_progress{});
      if (!last) end.current_fitness = end.mean_fitness = static_cast<float>(pop.best().fitness);
      end.best_fitness = static_cast<float>(pop.best().fitness);
      history->search_row(row_of(result.generations_run, seconds_since(start), writer.measures(pop.best().a),
                                 end.mean_fitness),
                          end);
    }
    // The request is tested before the budgets, because a stopped polish has not used its budget
    // up. *config.polish may be read in the last case: polishing without a move budget implies
    // that it is set.
    if (config.results && config.quality) {
      const std::string spent = progress_duration_text(seconds_since(start) - polish_start);
      if (requested && result.stop_signal != 0) {
        std::fprintf(stderr, "Polish ended by a stop request (%s) after %s, from generation %d.\n",
                     stop_signal_name(result.stop_signal), spent.c_str(), result.generations_run);
      } else if (requested) {
        std::fprintf(stderr, "Polish ended by a stop request after %s, from generation %d.\n", spent.c_str(),
                     result.generations_run);
      } else if (config.polish_moves) {
        std::fprintf(stderr, "Polish ended: move budget of %lld moves per annealer used, from generation %d.\n",
                     static_cast<long long>(*config.polish_moves), result.generations_run);
      } else {
        std::fprintf(stderr, "Polish ended: time limit of %g s reached, from generation %d.\n", *config.polish,
                     result.generations_run);
      }
    } else if (config.results && requested) {
      print_stop_notice(result.stop_signal, "during the polish", seconds_since(start));
    }
  }
  if (history) history->close();

  // The measures are computed anew from the final alignment, so the returned result and the files
  // describe the same one, with or without a polish.
  result.best = pop.best().a;
  result.measures = writer.measures(result.best);
  if (config.results) {
    const std::string alignment_name = config.prefix + "_multi_alignment.tsv";
    const std::string stats_name = config.prefix + "_multi_stats.txt";
    std::fputs(summary_of(result.measures).c_str(), stdout);
    std::fputc('\n', stdout);
    writer.write(alignment_name, stats_name, result.best, result.measures, "result file");
    std::printf("Multiple alignment saved to %s\n", alignment_name.c_str());
    std::printf("Statistics saved to %s\n", stats_name.c_str());
    if (config.pairs) {
      // model->pairs and measures.pairs are read with the same index, the name from one and the
      // text from the other, so both must keep the same order. Four networks give 6 files.
      for (std::size_t p = 0; p < model->pairs.size(); ++p) {
        const std::string name = multi_pair_file_name(config.prefix, result.measures.pairs[p]);
        result_text_write(name, multi_pair_alignment_text(*model, result.best, model->pairs[p]), "result file");
        std::printf("Pair alignment saved to %s\n", name.c_str());
      }
    }
  }
  return result;
}

}  // namespace

}  // namespace zelka
