// zelka-mpi: one rank's part of an island search.
#include "island/island.hpp"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/options.hpp"
#include "common/error.hpp"
#include "common/stop_request.hpp"
#include "driver/history.hpp"
#include "driver/output_folders.hpp"
#include "driver/params.hpp"
#include "driver/progress.hpp"
#include "driver/results.hpp"
#include "driver/run.hpp"
#include "island/hold.hpp"
#include "island/schedule.hpp"
#include "island/seed.hpp"
#include "island/transport.hpp"
#include "population/migrant.hpp"

namespace zelka {

namespace {

// The share of the polish's budget for which the islands keep apart (polish_joined).
constexpr double island_polish_apart = 0.8;

// Thrown out of the run on a rank that passed its checks when another rank did not: the job ends
// with status, and this rank has nothing to print.
struct island_stop {
  int status;
};

// The options zelka-mpi adds to zelka's.
struct island_options {
  migration_rule rule{default_migrate_seconds, std::nullopt};
};

// One rank's island: the hooks by which it takes part in the driver's run.
class island {
 public:
  island(island_world world, const run_config& config, const migration_rule& rule, output_hold* hold,
         bool* voted)
      : world_(world), config_(config), rule_(rule), hold_(hold), voted_(voted) {
    const int32_t frequency = config.output.frequency;
    period_ = frequency > 0 ? std::max<int32_t>(1, config.search.generations / frequency) : 0;
  }

  run_hooks hooks() {
    run_hooks h;
    h.ready = [this](population& pop, const carrier& c, double elapsed) { ready(pop, c, elapsed); };
    h.after_generation = [this](int32_t generation, population& pop, const carrier& c, double elapsed) {
      return after_generation(generation, pop, c, elapsed);
    };
    h.polish_epoch = [this](polish_boundary& b) { return polish_epoch(b); };
    h.stop_agreed = [this] { return stop_agreed_; };
    h.before_final = [this](population& pop, const carrier& c, double elapsed) {
      before_final(pop, c, elapsed);
    };
    return h;
  }

 private:
  // Everything a rank checks alone is done: the history file opens (rank 0), then the vote.
  void ready(population& pop, const carrier& c, double elapsed) {
    if (world_.rank == 0 && config_.output.history) {
      // The columns of zelka's history for the same options: with a polish, its five columns.
      const search_config& s = config_.search;
      history_.emplace(*config_.output.history, s.polish_moves.has_value() || s.polish.value_or(0.0) > 0.0);
    }
    const graph& G = *pop.alignments[0]->domain;
    const graph& H = *pop.alignments[0]->range;
    source_vertices_ = G.vertex_count;
    const vote_outcome vote =
        island_vote(false, 0, {G.vertex_count, G.edge_count, H.vertex_count, H.edge_count});
    *voted_ = true;
    if (!vote.go) throw island_stop{vote.status};
    if (!vote.same_shape) {
      if (world_.rank == 0)
        std::fputs("The ranks read networks of different sizes: every rank must read the same -G and -H.\n",
                   stderr);
      throw island_stop{1};
    }
    if (hold_ != nullptr) hold_->release(true);
    loop_start_ = elapsed;
    const meeting_outcome out = meet(0, pop, c, elapsed);
    if (out.stop_requested)
      agree_on_stop("after generation 0 of " + std::to_string(config_.search.generations), elapsed);
    plan(0, out);
  }

  bool after_generation(int32_t generation, population& pop, const carrier& c, double elapsed) {
    if (stop_agreed_) return true;
    // A rank asked to stop meets at once (the others join it at their next meeting, at once when
    // they were asked too, as srun and mpirun pass a signal on to every rank).
    if (generation < next_meeting_ && !stop_requested()) return false;
    const meeting_outcome out = meet(generation, pop, c, elapsed);
    if (out.stop_requested) {
      agree_on_stop("after generation " + std::to_string(generation) + " of " +
                        std::to_string(config_.search.generations),
                    elapsed);
      return true;
    }
    if (out.stop) {
      // A --quality run names how it ended after its polish instead.
      if (world_.rank == 0 && generation < config_.search.generations && !config_.output.polish_closing_line)
        std::fprintf(stderr, "Time limit reached after generation %d of %d.\n", generation,
                     config_.search.generations);
      return true;
    }
    plan(generation, out);
    return false;
  }

  // The islands meet during the polish too, at epoch boundaries planned alike on every rank: every
  // K epochs, K = --migrate-generations N, else ceil(--migrate seconds / epoch seconds). With a
  // move budget every rank makes the same epochs, the meetings fall on fixed epochs and the search
  // ends on its own at the same one everywhere. With a wall-time budget the search goes on past
  // its budget until this hook ends it (run_hooks::polish_epoch): the ranks end it together, at
  // the first meeting where some rank has used its budget, and the next meeting is planned no
  // later than the epoch at which the slowest rank's mean epoch reaches the budget of the rank
  // furthest along. A rank never ends its polish on its own, so every rank makes the same meetings.
  // At a meeting past the first island_polish_apart of the budget the island takes in the global
  // best when it is better than its own (the chain with the lowest current fitness continues from
  // it and the restart scheme steers the worse chains of its group to it); rank 0 writes the meeting's history row and, with progress lines, a line.
  bool polish_epoch(polish_boundary& b) {
    const search_progress& progress = b.exchange.progress();
    const bool by_time = b.settings.moves <= 0;
    const double epoch_seconds = b.settings.epoch_seconds;
    const int32_t period =
        rule_.every_generations
            ? *rule_.every_generations
            : static_cast<int32_t>(std::clamp(std::ceil(rule_.every_seconds / epoch_seconds), 1.0, 1e6));
    if (next_polish_meeting_ == 0) {
      next_polish_meeting_ = period;
      if (by_time) next_polish_meeting_ = epochs_within(b.settings.seconds, epoch_seconds, period);
    }
    if (progress.epoch < next_polish_meeting_ && !stop_requested()) return false;
    std::vector<int32_t> perm = b.exchange.best();
    const float own = b.exchange.best_fitness();
    meeting_offer offer;
    offer.fitness = own;
    offer.wants_stop = by_time && progress.elapsed >= b.settings.seconds;
    offer.stop_requested = stop_requested();
    offer.elapsed = progress.elapsed;
    offer.seconds_per_generation = progress.epoch > 0 ? progress.elapsed / progress.epoch : 0.0;
    offer.mean_score = progress.mean_fitness;
    const std::vector<int32_t> own_perm = perm;
    const meeting_outcome out = island_meet(offer, perm, cost_);
    if (b.settings.memetic) {
      // The memetic polish takes other islands' bests in as members, material to breed from: the
      // best of all, and the best of the island before this one on the ring.
      if (out.winner != world_.rank) b.exchange.inject(perm);
      if (world_.size > 2) {
        const std::vector<int32_t> neighbour = island_ring_pass(own_perm, cost_);
        if (neighbour != perm && neighbour != own_perm) b.exchange.inject(neighbour);
      }
    } else if (out.winner != world_.rank && out.fitness > own && polish_joined(b)) {
      b.exchange.inject(perm);
    }
    if (out.final_meeting) {
      // Another rank's last meeting, met early by a rank asked to stop: it is this rank's last too,
      // and its winner goes into the final files.
      final_met_ = true;
      final_take_in_ = out.winner != world_.rank && out.fitness > own;
      if (final_take_in_) final_perm_ = perm;
    }
    if (world_.rank == 0) {
      if (history_) {
        history_row row = history_row_of(b.generation, b.elapsed, b.score(b.exchange.best()), out.mean_score);
        history_->search_row(row, progress);
      }
      if (config_.output.progress)
        std::fprintf(stderr,
                     "meeting %" PRId64 " in the polish after epoch %d  elapsed %s  best %f from island %d\n",
                     cost_.meetings, progress.epoch, progress_duration_text(b.elapsed).c_str(),
                     static_cast<double>(out.fitness), out.winner);
    }
    if (out.stop_requested) {
      // The driver names the stop after the polish (rank 0), in its closing line with --quality.
      stop_agreed_ = true;
      return true;
    }
    if (out.stop) return true;
    int32_t step = period;
    if (by_time) {
      const double left = b.settings.seconds - out.elapsed;
      step = out.seconds_per_generation > 0.0 ? epochs_within(left, out.seconds_per_generation, period) : 1;
    }
    next_polish_meeting_ = progress.epoch + step;
    return false;
  }

  // Whether the islands' polishes have reached the share of their budget from which an island
  // takes in the best of all: before it every island anneals in basins of its own (the meetings
  // only compare), so that R islands search R times the basins of one; after it the best basin
  // gets every island's chains. By epochs with a move budget, so that a seeded job repeats.
  static bool polish_joined(const polish_boundary& b) {
    const search_settings& s = b.settings;
    const search_progress& progress = b.exchange.progress();
    if (s.moves > 0)
      return static_cast<double>(progress.epoch) * static_cast<double>(s.epoch_moves) >=
             island_polish_apart * static_cast<double>(s.moves);
    return progress.elapsed >= island_polish_apart * s.seconds;
  }

  // Epochs of `per` seconds that cover `seconds`: at least 1, at most period.
  static int32_t epochs_within(double seconds, double per, int32_t period) {
    if (!(seconds > 0.0) || !(per > 0.0)) return 1;
    return static_cast<int32_t>(std::clamp(std::ceil(seconds / per), 1.0, static_cast<double>(period)));
  }

  // The last meeting: every island's best after its search (polish included) is offered, the
  // winner's is taken in, so rank 0's final files describe the best over all ranks. Rank 0 then
  // reports each island's own best and what the meetings cost.
  void before_final(population& pop, const carrier& c, double elapsed) {
    const double own_best = static_cast<double>(pop.alignments[0]->score);
    if (history_) history_->close();
    history_.reset();
    if (final_met_) {
      // The last meeting has been held already (a stop request met another rank's last meeting).
      if (final_take_in_) population_take_in(pop, c, final_perm_);
    } else {
      std::vector<int32_t> perm = pop.alignments[0]->perm->values;
      meeting_offer offer;
      offer.fitness = pop.alignments[0]->score;
      offer.wants_stop = true;
      offer.stop_requested = stop_requested();
      offer.final_meeting = true;
      offer.elapsed = elapsed;
      const meeting_outcome out = island_meet(offer, perm, cost_);
      if (out.winner != world_.rank) population_take_in(pop, c, perm);
    }
    const std::vector<double> islands =
        island_gather({own_best, cost_.reduce_seconds, cost_.broadcast_seconds, elapsed});
    if (world_.rank != 0) return;
    const double per_meeting = cost_.meetings > 0 ? static_cast<double>(cost_.bytes) / cost_.meetings : 0.0;
    std::printf("Islands: %d, meetings: %" PRId64 ", bytes per meeting: %.0f\n", world_.size, cost_.meetings,
                per_meeting);
    for (int r = 0; r < world_.size; ++r) {
      const double* v = &islands[4 * static_cast<std::size_t>(r)];
      const double talking = v[1] + v[2];
      std::printf("Island %d: best %f, meetings %.3fs of %.3fs (%.2f%%): reduction %.3fs, broadcast %.3fs\n",
                  r, v[0], talking, v[3], v[3] > 0.0 ? 100.0 * talking / v[3] : 0.0, v[1], v[2]);
    }
  }

  // One meeting after `generation`: the ranks agree on the best alignment and every other island
  // takes it in; rank 0 writes the history row (best and mean over all ranks) and, with progress
  // lines, a line of its own.
  meeting_outcome meet(int32_t generation, population& pop, const carrier& c, double elapsed) {
    const alignment& best = *pop.alignments[0];
    std::vector<int32_t> perm = best.perm->values;
    meeting_offer offer;
    offer.fitness = best.score;
    offer.wants_stop =
        island_wants_stop(generation, config_.search.generations, config_.search.time_limit, elapsed);
    offer.stop_requested = stop_requested();
    offer.elapsed = elapsed;
    offer.seconds_per_generation = generation > 0 ? (elapsed - loop_start_) / generation : 0.0;
    offer.mean_score = population_mean_score(pop);
    const meeting_outcome out = island_meet(offer, perm, cost_);
    if (out.winner != world_.rank) population_take_in(pop, c, perm);
    // Another rank's last meeting, met early by a rank asked to stop: this rank's last too.
    if (out.final_meeting) final_met_ = true;
    if (world_.rank == 0) {
      if (history_) {
        history_row row = history_row_of(generation, elapsed, pop);
        row.mean_score = out.mean_score;
        history_->row(row);
      }
      if (config_.output.progress)
        std::fprintf(stderr, "meeting %" PRId64 " after generation %d  elapsed %s  best %f from island %d\n",
                     cost_.meetings, generation, progress_duration_text(elapsed).c_str(),
                     static_cast<double>(out.fitness), out.winner);
    }
    return out;
  }

  // A rank's stop request (its first SIGINT or SIGTERM) goes to the next meeting; a stop that some
  // rank requested ends the generations and the polish on every rank at that meeting, and rank 0
  // writes the final files of the best over all islands (before_final).
  bool stop_requested() const { return config_.watch.stop != nullptr && config_.watch.stop->requested(); }

  void agree_on_stop(const std::string& where, double elapsed) {
    stop_agreed_ = true;
    if (world_.rank != 0) return;
    const int signal = config_.watch.stop != nullptr ? config_.watch.stop->signal() : 0;
    std::fprintf(stderr, "Stopped by %s %s (%.2f s after the start).\n",
                 signal != 0 ? stop_signal_name(signal) : "a stop request on another rank", where.c_str(),
                 elapsed);
  }

  void plan(int32_t generation, const meeting_outcome& out) {
    next_meeting_ = island_next_meeting(rule_, config_.search.generations, period_, config_.search.time_limit,
                                        {generation, out.elapsed, out.seconds_per_generation});
  }

  island_world world_;
  run_config config_;
  migration_rule rule_;
  output_hold* hold_;
  bool* voted_;
  int32_t period_ = 0;
  int32_t next_meeting_ = 0;
  int32_t next_polish_meeting_ = 0;  // the epoch of the polish's next meeting (0: none planned yet)
  std::size_t source_vertices_ = 0;  // |V(G)|, read at the vote
  bool stop_agreed_ = false;         // the ranks agreed at a meeting to stop on a stop request
  bool final_met_ = false;           // this rank's last meeting is behind it
  bool final_take_in_ = false;       // ... and its winner, final_perm_, is still to be taken in
  std::vector<int32_t> final_perm_;
  double loop_start_ = 0.0;
  migration_cost cost_;
  std::optional<history_file> history_;
};

// A whole number of generations, > 0, as plain decimal digits.
std::optional<int32_t> positive_count(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno != 0 || value <= 0 || value > INT32_MAX || *text == '+' ||
      *text == '-' || *text == ' ')
    return std::nullopt;
  return static_cast<int32_t>(value);
}

// A number of seconds, finite and > 0.
std::optional<double> positive_seconds(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (*text == '\0' || *end != '\0' || errno != 0 || !std::isfinite(value) || !(value > 0.0))
    return std::nullopt;
  return value;
}

option_dialect island_dialect(island_options& options) {
  option_dialect d;
  d.program = "zelka-mpi";
  d.extra = {
      extra_long_option{"migrate", true, "SECONDS",
                        "zelka-mpi: the islands meet about every SECONDS (> 0)\n"
                        "of wall time to take in the best alignment of all\n"
                        "(default 10)",
                        [&options](const char* value) {
                          const std::optional<double> seconds = positive_seconds(value);
                          if (seconds) options.rule.every_seconds = *seconds;
                          return seconds.has_value();
                        }},
      extra_long_option{"migrate-generations", true, "N",
                        "zelka-mpi: the islands meet after every N-th (> 0)\n"
                        "generation instead, so that a seeded job repeats\n"
                        "exactly",
                        [&options](const char* value) {
                          const std::optional<int32_t> count = positive_count(value);
                          if (count) options.rule.every_generations = *count;
                          return count.has_value();
                        }},
  };
  return d;
}

// A completed run whose statistics and result lines could not all be written to standard output
// has not done what it reports: it ends with status 1.
int checked_output(int status) {
  // Standard output is written line by line, so a write that failed did so before this flush,
  // which then has nothing left to write: the reason is the errno that failure left.
  const int earlier = errno;
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int reason = errno != 0 ? errno : earlier;
    std::fprintf(stderr, "Error writing standard output: %s\n",
                 reason != 0 ? std::strerror(reason) : "write failed");
    return 1;
  }
  return status;
}

// A rank that stops before the ranks have talked (a refusal, a failed read, --help): the vote
// names the one rank that reports; rank 0 has printed its own output already, another reporting
// rank prints what it held of its standard error. Every rank ends with the vote's status.
int stop_before_vote(const island_world& w, std::optional<output_hold>& hold, int status) {
  const vote_outcome vote = island_vote(true, status, {});
  if (hold) {
    const std::string held = hold->held_error();
    hold->release(true);
    if (vote.reporter == w.rank) std::fputs(held.c_str(), stderr);
  }
  if (w.rank == 0 && vote.status == 0) return checked_output(0);
  return vote.status;
}

}  // namespace

int island_main(int argc, char** argv) {
  // Line by line also into a file or a pipe, as zelka writes it: a log of both streams keeps the
  // order of events.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  island_mpi mpi(&argc, &argv);
  const island_world w = island_world_get();
  std::optional<output_hold> hold;
  if (w.rank != 0) hold.emplace();
  bool voted = false;
  try {
    island_options options;
    option_outcome outcome = parse_options(argc, argv, island_dialect(options));
    if (const int* status = std::get_if<int>(&outcome)) return stop_before_vote(w, hold, *status);
    run_config config = std::get<run_config>(outcome);
    config.output.command_line = shell_command_line(argc, argv);
    // Every rank checks the folders before anything else, so that a missing one is said once (by
    // the lowest failing rank) and before the seed line.
    output_folders_check(config);
    config.output.folders_checked = true;
    // One seed for the job, as zelka reads the clock once and names the seed it took.
    const uint32_t job_seed = config.search.seed.value_or(static_cast<uint32_t>(std::time(nullptr)));
    if (!config.search.seed && w.rank == 0) std::fprintf(stderr, "Seed: %u\n", job_seed);
    config.search.seed = island_seed(job_seed, w.rank);
    // The first SIGINT or SIGTERM (as srun and mpirun pass them on to every rank) stops the job
    // at the ranks' next meeting; a second ends the rank at once with 128 + signal.
    stop_signals_install();
    config.watch.stop = &process_stop_request();

    island me(w, config, options.rule, hold ? &*hold : nullptr, &voted);
    // The driver writes the periodic files, progress lines, the run record and the summary on rank
    // 0 only; the island writes the history (best and mean over all ranks) itself.
    run_config local = config;
    local.output.history.reset();
    if (w.rank != 0) {
      local.output.results = false;
      local.output.frequency = 0;
      local.output.progress = false;
      local.output.save_population.reset();
      local.output.params.reset();
      local.output.summary_json.reset();
      local.output.checkpoint.reset();
    }
    driver_run(local, me.hooks());
  } catch (const island_stop& stop) {
    return stop.status;
  } catch (const zk_exit& e) {
    if (!voted) return stop_before_vote(w, hold, e.status);
    std::fflush(stdout);
    std::fflush(stderr);
    island_abort(e.status);
  }
  return w.rank == 0 ? checked_output(0) : 0;
}

}  // namespace zelka
