// The epoch loop of the parallel search: each epoch one phase of the worker pool (chain k on worker
// k), the boundary work between two epochs (best alignment, scheme, hooks, progress) on the calling
// thread.
#include "search/parallel_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>

#include "permutation/cycle.hpp"
#include "permutation/random.hpp"

namespace zelka {

namespace {

using search_clock = std::chrono::steady_clock;

double seconds_between(search_clock::time_point a, search_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// One epoch's instructions for one chain.
struct chain_plan {
  double t_begin = 0.0;
  double t_end = 0.0;
};

// The state shared by the chains and the coordinator; the pool's phases order every access.
class search_run final : public search_exchange {
 public:
  search_run(const search_context& context, const std::vector<int32_t>& start,
             const search_settings& settings)
      : context_(context), settings_(settings), best_(start) {}

  // The best of every round so far.
  const std::vector<int32_t>& best() const override {
    return best_fitness_ > kept_fitness_ ? best_ : kept_;
  }
  const search_progress& progress() const override { return progress_; }
  search_progress& report() { return progress_; }
  float best_fitness() const override { return std::max(best_fitness_, kept_fitness_); }
  void inject(const std::vector<int32_t>& perm) override {
    std::size_t worst = 0;
    for (std::size_t k = 1; k < chains.size(); ++k)
      if (chains[k]->current < chains[worst]->current) worst = k;
    annealer_reset(*chains[worst], perm);
    if (chains[worst]->current > best_fitness_) {
      best_fitness_ = chains[worst]->current;
      best_ = perm;
    }
  }

  int32_t hold(const std::vector<uint8_t>& disputed) override {
    gather_best();
    return hold_agreed(0, &disputed);
  }
  void release() override { release_all(); }

  // Takes the chains' bests into the run's best.
  void gather_best() {
    for (auto& chain : chains) {
      annealer_flush_best(*chain);
      if (chain->best_fitness > best_fitness_) {
        best_fitness_ = chain->best_fitness;
        best_ = annealer_best_permutation(*chain);
      }
    }
  }

  void set_best(float fitness) { best_fitness_ = fitness; }

  // A new round: the best of the rounds so far is kept aside, and every chain starts afresh from
  // start (fitness start_fitness), with no best of its own, so that the round's restarts and
  // consensus know only what this round found.
  void new_round(const std::vector<int32_t>& start, float start_fitness) {
    if (best_fitness_ > kept_fitness_) {
      kept_ = best_;
      kept_fitness_ = best_fitness_;
    }
    best_ = start;
    best_fitness_ = start_fitness;
    restarts_done_ = 0;
    release_all();
    for (auto& chain : chains) {
      chain->best_fitness = -std::numeric_limits<float>::infinity();
      chain->at_best = false;
      annealer_reset(*chain, start);
    }
  }

  // The scheme's work at the boundary after epoch number `epoch` (1-based), which ends the share
  // `progress` of the budget.
  void steer(int32_t epoch, double progress, const std::vector<chain_plan>& plans) {
    const auto count = static_cast<int32_t>(chains.size());
    if (count < 2) return;
    switch (settings_.scheme) {
      case search_scheme::independent:
        return;
      case search_scheme::tempering: {
        // Neighbouring temperatures, even pairs after odd epochs and odd pairs after even ones.
        for (int32_t k = epoch % 2; k + 1 < count; k += 2) {
          annealer& cold = *chains[static_cast<std::size_t>(k)];
          annealer& hot = *chains[static_cast<std::size_t>(k) + 1];
          const double t_cold = plans[static_cast<std::size_t>(k)].t_end;
          const double t_hot = plans[static_cast<std::size_t>(k) + 1].t_end;
          const double exponent = (static_cast<double>(hot.current) - static_cast<double>(cold.current)) *
                                  (1.0 / t_cold - 1.0 / t_hot);
          if (exponent >= 0.0 || coordinator_.open_fraction() < std::exp(exponent))
            std::swap(chains[static_cast<std::size_t>(k)], chains[static_cast<std::size_t>(k) + 1]);
        }
        return;
      }
      case search_scheme::restart:
      case search_scheme::crossover: {
        if (settings_.restarts > 0) {
          // The restart due at this boundary: the number of shares k / restarts passed so far.
          const auto due = static_cast<int32_t>(
              std::min(static_cast<double>(settings_.restarts - 1),
                       std::floor(progress * static_cast<double>(settings_.restarts) + 1e-9)));
          if (due <= restarts_done_) return;
          restarts_done_ = due;
        } else if (settings_.restart_epochs <= 0 || epoch % settings_.restart_epochs != 0) {
          return;
        }
        const int32_t groups = settings_.scheme == search_scheme::restart ? restart_groups() : 1;
        for (int32_t g = 0; g < groups; ++g) {
          // The group's chains g, g + groups, ..., worst first; ties by chain number, so the order
          // is the same on every run.
          std::vector<int32_t> order;
          for (int32_t k = g; k < count; k += groups) order.push_back(k);
          std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
            return chains[static_cast<std::size_t>(a)]->current <
                   chains[static_cast<std::size_t>(b)]->current;
          });
          const auto size = static_cast<int32_t>(order.size());
          const auto replaced = std::min<int32_t>(
              size - 1,
              static_cast<int32_t>(std::floor(settings_.restart_share * static_cast<double>(size))));
          if (replaced <= 0) continue;
          if (settings_.scheme == search_scheme::crossover) {
            for (int32_t r = 0; r < replaced; ++r)
              cross_into(*chains[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])], order,
                         replaced);
            continue;
          }
          // The alignment the replaced chains continue from: the best found so far (by the run, or
          // with several groups by the group), or the best chain's current one.
          const annealer& leader = *chains[static_cast<std::size_t>(order.back())];
          std::vector<int32_t> source;
          if (!settings_.restart_from_best) {
            source = leader.state.image;
          } else if (groups == 1) {
            source = best_;
          } else {
            const annealer* finder = &leader;
            for (int32_t k : order)
              if (chains[static_cast<std::size_t>(k)]->best_fitness > finder->best_fitness)
                finder = chains[static_cast<std::size_t>(k)].get();
            source = annealer_best_permutation(*finder);
          }
          for (int32_t r = 0; r < replaced; ++r)
            annealer_reset(*chains[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])], source);
        }
        return;
      }
    }
  }

  void seed_coordinator(uint64_t seed) { coordinator_ = search_random(seed); }

  // The consensus: compares the best alignments of the groups (of the chains with one group, or
  // with a scheme without groups), marks the G vertices they disagree on (and their G neighbours up
  // to radius steps away) as the only ones to move, and sets every chain on the best alignment
  // found so far (with consensus_anneals_again false: on its own group's best). With given flags
  // (|V(G)| of them) those vertices move instead, every chain from the best so far. Nothing is held
  // when every vertex is disputed or fewer than two are (a single one may move when H has vertices
  // outside the image). Returns the number of vertices that move. The chains' bests must be
  // flushed (gather_best).
  int32_t hold_agreed(int32_t radius, const std::vector<uint8_t>* given = nullptr) {
    const auto count = static_cast<int32_t>(chains.size());
    const int32_t n = context_.source_vertices;
    int32_t groups = settings_.scheme == search_scheme::restart ? restart_groups() : count;
    if (groups == 1) groups = count;
    std::vector<const annealer*> sources;
    for (int32_t g = 0; g < groups; ++g) {
      const annealer* finder = chains[static_cast<std::size_t>(g)].get();
      for (int32_t k = g + groups; k < count; k += groups)
        if (chains[static_cast<std::size_t>(k)]->best_fitness > finder->best_fitness)
          finder = chains[static_cast<std::size_t>(k)].get();
      sources.push_back(finder);
    }
    if (given == nullptr) given = settings_.consensus_given;
    if (given != nullptr) sources.clear();  // the given flags decide
    movable_flag_ = given != nullptr ? *given : std::vector<uint8_t>();
    movable_flag_.resize(static_cast<std::size_t>(n), 0);
    for (int32_t i = 0; i < n && !sources.empty(); ++i) {
      const int32_t h = sources[0]->best[static_cast<std::size_t>(i)];
      for (const annealer* other : sources)
        if (other->best[static_cast<std::size_t>(i)] != h) movable_flag_[static_cast<std::size_t>(i)] = 1;
    }
    const pair_index& index = *context_.index;
    for (int32_t step = 0; step < radius; ++step) {
      std::vector<uint8_t> grown = movable_flag_;
      for (int32_t i = 0; i < n; ++i) {
        if (movable_flag_[static_cast<std::size_t>(i)] == 0) continue;
        for (int32_t e = index.source_offsets[i]; e < index.source_offsets[i + 1]; ++e)
          grown[static_cast<std::size_t>(index.source_neighbours[static_cast<std::size_t>(e)])] = 1;
      }
      movable_flag_.swap(grown);
    }
    movable_.clear();
    for (int32_t i = 0; i < n; ++i)
      if (movable_flag_[static_cast<std::size_t>(i)] != 0) movable_.push_back(i);
    const auto moving = static_cast<int32_t>(movable_.size());
    const bool held = moving < n && (moving >= 2 || (moving == 1 && context_.target_vertices > n));
    for (int32_t k = 0; k < count; ++k) {
      annealer* chain = chains[static_cast<std::size_t>(k)].get();
      if (settings_.consensus_anneals_again || sources.empty()) {
        annealer_reset(*chain, best_);
      } else {
        // Each chain from its own group's best, so that the groups stay apart.
        annealer_reset(*chain, annealer_best_permutation(*sources[static_cast<std::size_t>(k % groups)]));
      }
    }
    point_pickers(held);
    return held ? moving : n;
  }

  // Every vertex moves again.
  void release_all() { point_pickers(false); }

  // Whether only the disputed vertices move.
  bool holding() const { return !chains.empty() && chains[0]->picker.movable != nullptr; }

  std::vector<std::unique_ptr<annealer>> chains;

 private:
  // The chain continues from a cycle crossover of the best alignment and one of the kept chains
  // (those after the first `replaced` of order).
  void cross_into(annealer& chain, const std::vector<int32_t>& order, int32_t replaced) {
    const int32_t n = context_.target_vertices;
    if (space_ == nullptr) {
      space_ = tensor_aux_space_malloc(n);
      first_ = permutation_calloc(n);
      second_ = permutation_calloc(n);
      child_ = permutation_calloc(n);
    }
    const auto kept = static_cast<int32_t>(order.size()) - replaced;
    const annealer& other = *chains[static_cast<std::size_t>(
        order[static_cast<std::size_t>(replaced + coordinator_.below(kept))])];
    first_->values = best_;
    second_->values = other.state.image;
    worker_random draws(static_cast<uint32_t>(coordinator_.next() >> 33));
    tensor(*child_, *first_, *second_, *space_, draws);
    annealer_reset(chain, child_->values);
  }

  const search_context& context_;
  const search_settings& settings_;
  int32_t restarts_done_ = 0;  // restarts > 0: the restarts made so far
  std::vector<int32_t> best_;  // of this round
  float best_fitness_ = 0.0f;
  std::vector<int32_t> kept_;  // the best of the earlier rounds
  float kept_fitness_ = -std::numeric_limits<float>::infinity();
  search_progress progress_;
  search_random coordinator_;
  std::unique_ptr<tensor_aux_space> space_;
  std::unique_ptr<permutation> first_, second_, child_;
  // The restart scheme's groups of the chains: one per group_size chains, or restart_groups.
  int32_t restart_groups() const {
    const auto count = static_cast<int32_t>(chains.size());
    const int32_t groups = settings_.group_size > 0 ? count / settings_.group_size : settings_.restart_groups;
    return std::clamp(groups, 1, count);
  }

  // Every chain's picker moves only the consensus's movable vertices (held) or every vertex.
  void point_pickers(bool held) {
    for (auto& chain : chains) {
      chain->picker.movable = held ? movable_.data() : nullptr;
      chain->picker.movable_flag = held ? movable_flag_.data() : nullptr;
      chain->picker.movable_count = held ? static_cast<int32_t>(movable_.size()) : 0;
    }
  }

  std::vector<int32_t> movable_;       // the consensus: the G vertices that move
  std::vector<uint8_t> movable_flag_;  // and a flag per G vertex
};

uint64_t chain_seed(uint64_t seed, int32_t k) {
  return seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull * static_cast<uint64_t>(k + 1);
}

}  // namespace

search_result parallel_search(const search_context& context, const std::vector<int32_t>& start,
                              const search_settings& settings, const search_hooks& hooks) {
  worker_pool pool(std::max(1, settings.threads));
  return parallel_search(context, start, settings, pool, hooks);
}

search_result parallel_search(const search_context& context, const std::vector<int32_t>& start,
                              const search_settings& settings, worker_pool& pool, const search_hooks& hooks) {
  const search_clock::time_point started = search_clock::now();
  const int32_t threads = pool.size();
  const int32_t per_worker = std::max(1, settings.chains_per_worker);
  const int32_t chain_count = threads * per_worker;
  search_run run(context, start, settings);
  run.seed_coordinator(chain_seed(settings.seed, -1) ^ 0xD1B54A32D192ED03ull);
  run.chains.resize(static_cast<std::size_t>(chain_count));
  for (int32_t k = 0; k < chain_count; ++k) {
    run.chains[static_cast<std::size_t>(k)] = std::make_unique<annealer>();
    annealer_start(*run.chains[static_cast<std::size_t>(k)], context, settings.mix, start,
                   chain_seed(settings.seed, k));
  }
  annealer& first = *run.chains[0];
  search_result result;
  result.perm = start;
  result.fitness = first.current;
  run.set_best(first.current);
  if (!std::isfinite(first.current) || !first.picker.any) return result;

  // The schedule, from the losses of moves sampled at the start.
  search_random schedule_rng(chain_seed(settings.seed, -2));
  const std::vector<double> losses =
      sample_losses(first.state, first.picker, schedule_rng, settings.schedule_samples);
  double t0 = temperature_for_acceptance(losses, settings.start_acceptance);
  double t1 = temperature_for_acceptance(losses, settings.end_acceptance);
  if (!(t0 > 0.0)) t0 = 1e-6;  // no worsening move was met: any small temperature will do
  if (!(t1 > 0.0) || t1 > t0) t1 = t0 * 1e-3;
  // The fixed schedule's temperature at a share of the budget used.
  const auto fixed_temperature = [t0, t1](double progress) {
    return t0 * std::pow(t1 / t0, std::clamp(progress, 0.0, 1.0));
  };
  // The tracking schedule's share of worsening moves to accept.
  const double a0 = settings.start_acceptance;
  const double a1 = settings.end_acceptance;
  const auto acceptance_at = [a0, a1](double progress) {
    return a0 * std::pow(a1 / a0, std::clamp(progress, 0.0, 1.0));
  };
  const bool tracking = settings.schedule == search_schedule::tracking;
  const bool by_edge = settings.schedule == search_schedule::edge;
  std::vector<double> tracked_losses = losses;
  double edge_unit = delta_state_edge_unit(first.state);
  // The base temperature (the coldest chain's) at a share of the budget.
  const auto temperature_at = [&](double progress) {
    double t = 0.0;
    if (tracking) t = temperature_for_acceptance(tracked_losses, acceptance_at(progress));
    if (by_edge) t = edge_unit / -std::log(acceptance_at(progress));
    return t > 0.0 && std::isfinite(t) ? t : fixed_temperature(progress);
  };
  const double ladder = settings.scheme == search_scheme::tempering ? std::max(1.0, settings.ladder) : 1.0;
  // The consensus's phases: the schedule's share at a share of the budget.
  const bool consensus = settings.consensus_at > 0.0 && settings.consensus_at < 1.0;
  const double consensus_at = settings.consensus_at;
  const double release_at = std::clamp(settings.release_at, consensus_at, 1.0);
  const double reheat_to = std::clamp(settings.reheat_to, 0.0, 1.0);
  bool consensus_taken = false;
  bool released = false;
  const auto schedule_share = [&](double progress) {
    if (!consensus || !settings.consensus_anneals_again) return progress;
    if (!consensus_taken) return std::min(1.0, progress / consensus_at);
    if (progress >= release_at) return 1.0;
    return reheat_to + (1.0 - reheat_to) * (progress - consensus_at) / (release_at - consensus_at);
  };

  const bool by_moves = settings.moves > 0;
  const int64_t epoch_moves = std::max<int64_t>(1, settings.epoch_moves);
  const double budget = std::max(0.0, settings.seconds);
  const search_clock::time_point deadline =
      started + std::chrono::duration_cast<search_clock::duration>(std::chrono::duration<double>(budget));

  // The rounds: round r ends at the share (r + 1) / rounds of the budget; the schedule, the scheme
  // and the consensus see the share of the round used.
  const int32_t rounds = std::max(1, settings.rounds);
  int32_t round = 0;
  const auto round_end_moves = [&](int32_t r) {
    return settings.moves / rounds * (r + 1) + std::min<int64_t>(settings.moves % rounds, r + 1);
  };
  const auto round_end_time = [&](int32_t r) {
    if (r + 1 >= rounds) return deadline;
    return started + std::chrono::duration_cast<search_clock::duration>(
                         std::chrono::duration<double>(budget * (r + 1) / rounds));
  };
  // The share of the round used at `moves` of each chain, or at time point `at`; with one round the
  // share of the budget, computed as it always was.
  const auto round_share_of_moves = [&](int64_t moves) {
    if (rounds == 1) return static_cast<double>(moves) / static_cast<double>(settings.moves);
    const int64_t begin = round == 0 ? 0 : round_end_moves(round - 1);
    const int64_t length = round_end_moves(round) - begin;
    return length > 0 ? std::clamp(static_cast<double>(moves - begin) / static_cast<double>(length), 0.0, 1.0)
                      : 1.0;
  };
  const auto round_share_of_time = [&](search_clock::time_point at) {
    if (budget <= 0.0) return 1.0;
    if (rounds == 1) return std::min(1.0, seconds_between(started, at) / budget);
    const search_clock::time_point begin = round == 0 ? started : round_end_time(round - 1);
    const double length = seconds_between(begin, round_end_time(round));
    return length > 0.0 ? std::clamp(seconds_between(begin, at) / length, 0.0, 1.0) : 1.0;
  };
  const float start_fitness = first.current;

  std::vector<chain_plan> plans(static_cast<std::size_t>(chain_count));
  int64_t epoch_length = 0;                 // moves of each chain in this epoch (by_moves)
  search_clock::time_point epoch_begin;     // start of this epoch (by time)
  search_clock::time_point epoch_deadline;  // end of this epoch (by time)
  int64_t moves_done = 0;                   // per chain, by_moves
  std::vector<anneal_counts> epoch_counts(static_cast<std::size_t>(chain_count));

  // Worker w runs chains w, w + threads, ...; by time each until the end of its share of the epoch.
  const auto run_chain = [&](int32_t w) {
    for (int32_t j = 0; j < per_worker; ++j) {
      const int32_t k = w + j * threads;
      const chain_plan& plan = plans[static_cast<std::size_t>(k)];
      search_clock::time_point until = epoch_deadline;
      if (!by_moves && j + 1 < per_worker)
        until = epoch_begin + (epoch_deadline - epoch_begin) * (j + 1) / per_worker;
      epoch_counts[static_cast<std::size_t>(k)] = annealer_run(
          *run.chains[static_cast<std::size_t>(k)], plan.t_begin, plan.t_end, by_moves ? epoch_length : 0, until,
          settings.stop);
    }
  };

  const auto count = static_cast<int32_t>(run.chains.size());
  const auto stopped = [&settings] {
    return settings.stop != nullptr && settings.stop->load(std::memory_order_relaxed);
  };

  int32_t epoch = 0;
  search_clock::time_point last_boundary = search_clock::now();
  {
    for (;;) {
      // Plan the epoch.
      if (stopped()) break;
      const search_clock::time_point now = search_clock::now();
      bool fresh = false;  // the first epoch of a round after the first
      // The next round, when this one is over and the budget is not.
      while (round + 1 < rounds &&
             (by_moves ? moves_done >= round_end_moves(round) && moves_done < settings.moves
                       : now >= round_end_time(round) && now < deadline)) {
        ++round;
        fresh = true;
      }
      if (fresh) {
        run.new_round(start, start_fitness);
        consensus_taken = false;
        released = false;
        tracked_losses = losses;
      }
      double p_begin = 0.0;
      double p_end = 1.0;
      if (by_moves) {
        if (moves_done >= settings.moves) break;
        epoch_length = std::min(epoch_moves, round_end_moves(round) - moves_done);
        p_begin = round_share_of_moves(moves_done);
        p_end = round_share_of_moves(moves_done + epoch_length);
      } else {
        const bool past = now >= deadline;
        if (past && !(settings.past_deadline && settings.stop != nullptr)) break;
        const search_clock::time_point next =
            now + std::chrono::duration_cast<search_clock::duration>(
                      std::chrono::duration<double>(settings.epoch_seconds));
        epoch_begin = now;
        epoch_deadline = past ? next : std::min(round_end_time(round), next);
        p_begin = round_share_of_time(now);
        p_end = round_share_of_time(epoch_deadline);
      }
      if (tracking && epoch > 0 && !fresh && !run.holding()) {
        // The losses the chains met last; with tempering those of the coldest chain only. While
        // only the disputed vertices move, the losses of the last epoch before the hold stay: the
        // moves of a few vertices lose other amounts than those of all, and the temperature is
        // the whole alignment's.
        tracked_losses.clear();
        const int32_t sources = settings.scheme == search_scheme::tempering ? 1 : count;
        for (int32_t k = 0; k < sources; ++k) {
          const std::vector<double> recent = annealer_recent_losses(*run.chains[static_cast<std::size_t>(k)]);
          tracked_losses.insert(tracked_losses.end(), recent.begin(), recent.end());
        }
        if (tracked_losses.empty()) tracked_losses = losses;
      }
      if (by_edge && epoch > 0) {
        // The unit at the counts of the best current chain (the coldest with tempering).
        std::size_t lead = 0;
        if (settings.scheme != search_scheme::tempering) {
          for (std::size_t k = 1; k < run.chains.size(); ++k)
            if (run.chains[k]->current > run.chains[lead]->current) lead = k;
        }
        edge_unit = delta_state_edge_unit(run.chains[lead]->state);
      }
      const double base_begin = temperature_at(schedule_share(p_begin));
      const double base_end = temperature_at(schedule_share(p_end));
      double factor = 1.0;
      for (int32_t k = 0; k < count; ++k) {
        plans[static_cast<std::size_t>(k)] = {base_begin * factor, base_end * factor};
        factor *= ladder;
      }

      if (epoch == 0) result.start_temperature = plans[0].t_begin;
      result.end_temperature = plans[0].t_end;
      pool.run_each(run_chain);
      ++epoch;
      if (by_moves) moves_done += epoch_length;

      // The boundary: every chain waits.
      run.gather_best();
      run.steer(epoch, p_end, plans);
      if (consensus && !consensus_taken && p_end >= consensus_at) {
        result.disputed = run.hold_agreed(std::max(0, settings.consensus_radius));
        consensus_taken = true;
      }
      if (consensus_taken && !released && p_end >= release_at) {
        run.release_all();
        released = true;
      }
      const search_clock::time_point boundary = search_clock::now();
      search_progress& progress = run.report();
      progress = search_progress{};
      progress.epoch = epoch;
      progress.elapsed = seconds_between(started, boundary);
      progress.best_fitness = run.best_fitness();
      progress.current_fitness = run.chains[0]->current;
      int64_t epoch_total = 0;
      int64_t epoch_accepted = 0;
      for (int32_t k = 0; k < count; ++k) {
        progress.current_fitness =
            std::max(progress.current_fitness, run.chains[static_cast<std::size_t>(k)]->current);
        progress.mean_fitness +=
            static_cast<double>(run.chains[static_cast<std::size_t>(k)]->current) / count;
        epoch_total += epoch_counts[static_cast<std::size_t>(k)].moves;
        epoch_accepted += epoch_counts[static_cast<std::size_t>(k)].accepted;
        progress.moves += run.chains[static_cast<std::size_t>(k)]->counts.moves;
      }
      progress.temperature = plans[0].t_end;
      progress.acceptance =
          epoch_total > 0 ? static_cast<double>(epoch_accepted) / static_cast<double>(epoch_total) : 0.0;
      const double span = seconds_between(last_boundary, boundary);
      progress.moves_per_second = span > 0.0 ? static_cast<double>(epoch_total) / span : 0.0;
      last_boundary = boundary;
      if (hooks.epoch) {
        hooks.epoch(run);
        run.gather_best();
      }
      if (hooks.progress) hooks.progress(progress);
    }
  }

  run.gather_best();
  result.perm = run.best();
  result.fitness = run.best_fitness();
  result.epochs = epoch;
  for (const auto& chain : run.chains) result.moves += chain->counts.moves;
  result.seconds = seconds_between(started, search_clock::now());
  return result;
}

}  // namespace zelka
