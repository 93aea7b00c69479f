// The epoch loop: the budget by moves or by wall time, cut into rounds and epochs; each epoch one
// phase of the worker pool, each boundary the scheme's steering, the report and the hooks.
#include "search/epoch_loop.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace zelka {

namespace {

using search_clock = std::chrono::steady_clock;

double seconds_between(search_clock::time_point a, search_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

uint64_t chain_seed(uint64_t seed, int32_t k) {
  return seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull * static_cast<uint64_t>(k + 1);
}

chain_scheme::chain_scheme(const search_context& context, const search_settings& settings,
                           const std::vector<int32_t>& start)
    : context_(context), settings_(settings), best_(start), kept_fitness_(-std::numeric_limits<float>::infinity()) {}

const std::vector<int32_t>& chain_scheme::best() const { return best_fitness_ > kept_fitness_ ? best_ : kept_; }

float chain_scheme::best_fitness() const { return std::max(best_fitness_, kept_fitness_); }

void chain_scheme::inject(const std::vector<int32_t>& perm) {
  std::size_t worst = 0;
  for (std::size_t k = 1; k < chains.size(); ++k)
    if (chains[k]->current < chains[worst]->current) worst = k;
  annealer_reset(*chains[worst], perm);
  if (chains[worst]->current > best_fitness_) {
    best_fitness_ = chains[worst]->current;
    best_ = perm;
  }
}

int32_t chain_scheme::hold(const std::vector<uint8_t>&) { return context_.source_vertices; }

void chain_scheme::gather_best() {
  for (auto& chain : chains) {
    annealer_flush_best(*chain);
    if (chain->best_fitness > best_fitness_) {
      best_fitness_ = chain->best_fitness;
      best_ = annealer_best_permutation(*chain);
    }
  }
}

void chain_scheme::offer_best(const std::vector<int32_t>& perm, float fitness) {
  if (fitness > best_fitness_) {
    best_fitness_ = fitness;
    best_ = perm;
  }
}

void chain_scheme::new_round(const std::vector<int32_t>& start, float start_fitness) {
  if (best_fitness_ > kept_fitness_) {
    kept_ = best_;
    kept_fitness_ = best_fitness_;
  }
  best_ = start;
  best_fitness_ = start_fitness;
}

epoch_budget::epoch_budget(const search_settings& settings, clock::time_point started)
    : settings_(settings),
      started_(started),
      by_moves_(settings.moves > 0),
      epoch_moves_(std::max<int64_t>(1, settings.epoch_moves)),
      budget_(std::max(0.0, settings.seconds)),
      deadline_(started + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(budget_))),
      rounds_(std::max(1, settings.rounds)) {}

// A resumed search goes on from the share its predecessor spent (with one round).
double epoch_budget::whole_share(double own) const {
  const double resumed = rounds_ == 1 ? std::clamp(settings_.resumed_share, 0.0, 1.0) : 0.0;
  return resumed + (1.0 - resumed) * own;
}

// Round r ends at the share (r + 1) / rounds of the budget.
int64_t epoch_budget::round_end_moves(int32_t r) const {
  return settings_.moves / rounds_ * (r + 1) + std::min<int64_t>(settings_.moves % rounds_, r + 1);
}

epoch_budget::clock::time_point epoch_budget::round_end_time(int32_t r) const {
  if (r + 1 >= rounds_) return deadline_;
  return started_ + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(budget_ * (r + 1) / rounds_));
}

// The share of the round used at `moves` of each chain, or at time point `at`; with one round the
// share of the budget.
double epoch_budget::share_of_moves(int64_t moves) const {
  if (rounds_ == 1) return whole_share(static_cast<double>(moves) / static_cast<double>(settings_.moves));
  const int64_t begin = round_ == 0 ? 0 : round_end_moves(round_ - 1);
  const int64_t length = round_end_moves(round_) - begin;
  return length > 0 ? std::clamp(static_cast<double>(moves - begin) / static_cast<double>(length), 0.0, 1.0) : 1.0;
}

double epoch_budget::share_of_time(clock::time_point at) const {
  if (budget_ <= 0.0) return 1.0;
  if (rounds_ == 1) return whole_share(std::min(1.0, seconds_between(started_, at) / budget_));
  const clock::time_point begin = round_ == 0 ? started_ : round_end_time(round_ - 1);
  const double length = seconds_between(begin, round_end_time(round_));
  return length > 0.0 ? std::clamp(seconds_between(begin, at) / length, 0.0, 1.0) : 1.0;
}

bool epoch_budget::next(epoch& e) {
  const clock::time_point now = clock::now();
  e.fresh = false;
  // The next round, when this one is over and the budget is not.
  while (round_ + 1 < rounds_ && (by_moves_ ? moves_done_ >= round_end_moves(round_) && moves_done_ < settings_.moves
                                            : now >= round_end_time(round_) && now < deadline_)) {
    ++round_;
    e.fresh = true;
  }
  if (by_moves_) {
    if (moves_done_ >= settings_.moves) return false;
    e.moves = std::min(epoch_moves_, round_end_moves(round_) - moves_done_);
    e.p_begin = share_of_moves(moves_done_);
    e.p_end = share_of_moves(moves_done_ + e.moves);
    return true;
  }
  const bool past = now >= deadline_;
  if (past && !(settings_.past_deadline && settings_.stop != nullptr)) return false;
  const clock::time_point next =
      now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(settings_.epoch_seconds));
  e.deadline = past ? next : std::min(round_end_time(round_), next);
  e.p_begin = share_of_time(now);
  e.p_end = share_of_time(e.deadline);
  return true;
}

void epoch_budget::ran(const epoch& e) {
  if (by_moves_) moves_done_ += e.moves;
}

search_result run_epochs(const search_context& context, const std::vector<int32_t>& start,
                         const search_settings& settings, worker_pool& pool, const search_hooks& hooks,
                         chain_scheme& scheme) {
  const search_clock::time_point started = search_clock::now();
  const int32_t threads = pool.size();
  scheme.chains.resize(static_cast<std::size_t>(threads));
  for (int32_t k = 0; k < threads; ++k) {
    scheme.chains[static_cast<std::size_t>(k)] = std::make_unique<annealer>();
    annealer_start(*scheme.chains[static_cast<std::size_t>(k)], context, settings.mix, start,
                   chain_seed(settings.seed, k));
  }
  annealer& first = *scheme.chains[0];
  search_result result;
  result.perm = start;
  result.fitness = first.current;
  scheme.set_best(start, first.current);
  if (!std::isfinite(first.current) || !first.picker.any) return result;
  scheme.start();

  const float start_fitness = first.current;
  const auto count = static_cast<int32_t>(scheme.chains.size());

  std::vector<chain_plan> plans(static_cast<std::size_t>(count));
  epoch_budget budget(settings, started);
  const bool by_moves = budget.by_moves();
  epoch_budget::epoch epoch_span;  // this epoch
  std::vector<anneal_counts> epoch_counts(static_cast<std::size_t>(count));

  const auto run_chain = [&](int32_t k) {
    annealer& chain = *scheme.chains[static_cast<std::size_t>(k)];
    const chain_plan& plan = plans[static_cast<std::size_t>(k)];
    if (plan.repair) {
      const repair_counts done =
          repair_run(chain, plan.repairs, by_moves ? epoch_span.moves : 0, epoch_span.deadline, settings.stop);
      epoch_counts[static_cast<std::size_t>(k)] = anneal_counts{done.moves, done.kept, 0, 0};
      return;
    }
    epoch_counts[static_cast<std::size_t>(k)] =
        annealer_run(chain, plan.t_begin, plan.t_end, by_moves ? epoch_span.moves : 0, epoch_span.deadline, settings.stop);
  };
  const auto stopped = [&settings] {
    return settings.stop != nullptr && settings.stop->load(std::memory_order_relaxed);
  };

  int32_t epoch = 0;
  search_clock::time_point last_boundary = search_clock::now();
  for (;;) {
    // Plan the epoch.
    if (stopped() || !budget.next(epoch_span)) break;
    if (epoch_span.fresh) scheme.new_round(start, start_fitness);
    scheme.plan(epoch, epoch_span.fresh, epoch_span.p_begin, epoch_span.p_end, plans);

    if (epoch == 0) result.start_temperature = plans[0].t_begin;
    result.end_temperature = plans[0].t_end;
    pool.run_each(run_chain);
    ++epoch;
    budget.ran(epoch_span);

    // The boundary: every chain waits.
    scheme.gather_best();
    scheme.boundary(epoch, epoch_span.p_end, plans);
    const search_clock::time_point boundary = search_clock::now();
    search_progress& progress = scheme.report();
    progress = search_progress{};
    progress.epoch = epoch;
    progress.elapsed = seconds_between(started, boundary);
    progress.best_fitness = scheme.best_fitness();
    progress.current_fitness = scheme.chains[0]->current;
    int64_t epoch_total = 0;
    int64_t epoch_accepted = 0;
    for (int32_t k = 0; k < count; ++k) {
      const annealer& chain = *scheme.chains[static_cast<std::size_t>(k)];
      progress.current_fitness = std::max(progress.current_fitness, chain.current);
      progress.mean_fitness += static_cast<double>(chain.current) / count;
      epoch_total += epoch_counts[static_cast<std::size_t>(k)].moves;
      epoch_accepted += epoch_counts[static_cast<std::size_t>(k)].accepted;
      progress.moves += chain.counts.moves;
    }
    progress.temperature = plans[0].t_end;
    progress.share = epoch_span.p_end;
    progress.acceptance =
        epoch_total > 0 ? static_cast<double>(epoch_accepted) / static_cast<double>(epoch_total) : 0.0;
    const double span = seconds_between(last_boundary, boundary);
    progress.moves_per_second = span > 0.0 ? static_cast<double>(epoch_total) / span : 0.0;
    last_boundary = boundary;
    if (hooks.epoch) {
      hooks.epoch(scheme);
      scheme.gather_best();
    }
    if (hooks.progress) hooks.progress(progress);
  }

  scheme.gather_best();
  result.perm = scheme.best();
  result.fitness = scheme.best_fitness();
  result.epochs = epoch;
  for (const auto& chain : scheme.chains) result.moves += chain->counts.moves;
  result.disputed = scheme.disputed();
  result.seconds = seconds_between(started, search_clock::now());
  return result;
}

}  // namespace zelka
