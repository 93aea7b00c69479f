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

// The arithmetic wraps modulo 2^64, so negative k is fine: k = -1 leaves only the seed term and k
// = -2 subtracts the second constant once. That constant is odd, so different k under one seed
// give different results.
uint64_t chain_seed(uint64_t seed, int32_t k) {
  return seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull * static_cast<uint64_t>(k + 1);
}

// The kept fitness starts at minus infinity so that, until a round has been set aside, a finite
// round best wins the comparison in best() and the empty kept_ is not returned.
chain_scheme::chain_scheme(const search_context& context, const search_settings& settings,
                           const std::vector<int32_t>& start)
    : context_(context), settings_(settings), best_(start), kept_fitness_(-std::numeric_limits<float>::infinity()) {}

const std::vector<int32_t>& chain_scheme::best() const { return best_fitness_ > kept_fitness_ ? best_ : kept_; }

float chain_scheme::best_fitness() const { return std::max(best_fitness_, kept_fitness_); }

// Needs at least one chain. On equal fitness the lowest index is replaced. The reset comes before
// the comparison because it is the chain's current fitness after it that is compared with the
// round's best.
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

// Each chain is flushed before its best is read. The comparison is strict, so on a tie the
// alignment already held stays and no permutation is copied.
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

// best_ is overwritten even when start is worse, so the finished round's best has to be put aside
// first. With round bests of 0.60 and then 0.55, kept_ stays at 0.60 and best() goes on returning
// it.
void chain_scheme::new_round(const std::vector<int32_t>& start, float start_fitness) {
  if (best_fitness_ > kept_fitness_) {
    kept_ = best_;
    kept_fitness_ = best_fitness_;
  }
  best_ = start;
  best_fitness_ = start_fitness;
}

search_result run_epochs(const search_context& context, const std::vector<int32_t>& start,
                         const search_settings& settings, worker_pool& pool, const search_hooks& hooks,
                         chain_scheme& scheme) {
  // The clock starts before the chains are built, so their setup counts against a time budget.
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
  // With no comparable fitness or no move to pick, start is returned as it is, before the scheme
  // is started or an epoch runs.
  if (!std::isfinite(first.current) || !first.picker.any) return result;
  scheme.start();

  const bool by_moves = settings.moves > 0;
  // At least one move per epoch, or a setting of zero would keep the loop from advancing.
  const int64_t epoch_moves = std::max<int64_t>(1, settings.epoch_moves);
  const double budget = std::max(0.0, settings.seconds);
  const search_clock::time_point deadline =
      started + std::chrono::duration_cast<search_clock::duration>(std::chrono::duration<double>(budget));

  // The rounds: round r ends at the share (r + 1) / rounds of the budget; the scheme sees the share
  // of the round used.
  const int32_t rounds = std::max(1, settings.rounds);
  int32_t round = 0;
  // The remainder goes to the first rounds, one move each: 10 moves in 3 rounds end at 4, 7 and
  // 10. The last round thus ends exactly at settings.moves.
  const auto round_end_moves = [&](int32_t r) {
    return settings.moves / rounds * (r + 1) + std::min<int64_t>(settings.moves % rounds, r + 1);
  };
  const auto round_end_time = [&](int32_t r) {
    // The last round returns the deadline itself, so rounding in the division cannot put its end
    // elsewhere.
    if (r + 1 >= rounds) return deadline;
    return started + std::chrono::duration_cast<search_clock::duration>(
                         std::chrono::duration<double>(budget * (r + 1) / rounds));
  };
  // The share of the round used at `moves` of each chain, or at time point `at`; with one round the
  // share of the budget.
  // A resumed search goes on from the share its predecessor spent (with one round).
  const double resumed = rounds == 1 ? std::clamp(settings.resumed_share, 0.0, 1.0) : 0.0;
  // With 0.4 already spent, half of this run's own budget maps to 0.4 + 0.6 * 0.5 = 0.7.
  const auto whole_share = [resumed](double own) { return resumed + (1.0 - resumed) * own; };
  const auto round_share_of_moves = [&](int64_t moves) {
    if (rounds == 1) return whole_share(static_cast<double>(moves) / static_cast<double>(settings.moves));
    const int64_t begin = round == 0 ? 0 : round_end_moves(round - 1);
    const int64_t length = round_end_moves(round) - begin;
    // A round can be empty when there are fewer moves than rounds; it counts as fully used instead
    // of dividing by zero.
    return length > 0 ? std::clamp(static_cast<double>(moves - begin) / static_cast<double>(length), 0.0, 1.0)
                      : 1.0;
  };
  const auto round_share_of_time = [&](search_clock::time_point at) {
    if (budget <= 0.0) return 1.0;
    if (rounds == 1) return whole_share(std::min(1.0, seconds_between(started, at) / budget));
    const search_clock::time_point begin = round == 0 ? started : round_end_time(round - 1);
    const double length = seconds_between(begin, round_end_time(round));
    return length > 0.0 ? std::clamp(seconds_between(begin, at) / length, 0.0, 1.0) : 1.0;
  };
  // Saved now because the first chain's current fitness changes as it anneals, while later rounds
  // start again from this value.
  const float start_fitness = first.current;
  const auto count = static_cast<int32_t>(scheme.chains.size());

  std::vector<chain_plan> plans(static_cast<std::size_t>(count));
  int64_t epoch_length = 0;                 // moves of each chain in this epoch (by_moves)
  search_clock::time_point epoch_deadline;  // end of this epoch (by time)
  int64_t moves_done = 0;                   // per chain, by_moves
  // Worker k writes only slot k and the plans are only read during a phase, so the workers need no
  // lock here.
  std::vector<anneal_counts> epoch_counts(static_cast<std::size_t>(count));

  const auto run_chain = [&](int32_t k) {
    annealer& chain = *scheme.chains[static_cast<std::size_t>(k)];
    const chain_plan& plan = plans[static_cast<std::size_t>(k)];
    if (plan.repair) {
      const repair_counts done =
          repair_run(chain, plan.repairs, by_moves ? epoch_length : 0, epoch_deadline, settings.stop);
      // Repairs are reported in the annealer's terms, with kept repairs as accepted moves, so the
      // acceptance below covers both kinds of plan.
      epoch_counts[static_cast<std::size_t>(k)] = anneal_counts{done.moves, done.kept, 0, 0};
      return;
    }
    epoch_counts[static_cast<std::size_t>(k)] = annealer_run(chain, plan.t_begin, plan.t_end,
                                                             by_moves ? epoch_length : 0, epoch_deadline, settings.stop);
  };
  const auto stopped = [&settings] {
    return settings.stop != nullptr && settings.stop->load(std::memory_order_relaxed);
  };

  int32_t epoch = 0;
  search_clock::time_point last_boundary = search_clock::now();
  for (;;) {
    // Plan the epoch.
    if (stopped()) break;
    const search_clock::time_point now = search_clock::now();
    bool fresh = false;  // the first epoch of a round after the first
    // The next round, when this one is over and the budget is not.
    while (round + 1 < rounds && (by_moves ? moves_done >= round_end_moves(round) && moves_done < settings.moves
                                           : now >= round_end_time(round) && now < deadline)) {
      ++round;
      fresh = true;
    }
    if (fresh) scheme.new_round(start, start_fitness);
    double p_begin = 0.0;
    double p_end = 1.0;
    if (by_moves) {
      if (moves_done >= settings.moves) break;
      // An epoch is cut at the end of its round: with 4 moves per epoch and a round of 10, the
      // epochs make 4, 4 and 2.
      epoch_length = std::min(epoch_moves, round_end_moves(round) - moves_done);
      p_begin = round_share_of_moves(moves_done);
      p_end = round_share_of_moves(moves_done + epoch_length);
    } else {
      const bool past = now >= deadline;
      // Going on past the deadline requires a stop flag, because nothing else would end the loop
      // then.
      if (past && !(settings.past_deadline && settings.stop != nullptr)) break;
      const search_clock::time_point next =
          now + std::chrono::duration_cast<search_clock::duration>(std::chrono::duration<double>(settings.epoch_seconds));
      // Past the deadline the round's end lies behind, so the epoch takes its full length; the
      // time shares are capped, which holds the schedule at its end.
      epoch_deadline = past ? next : std::min(round_end_time(round), next);
      p_begin = round_share_of_time(now);
      p_end = round_share_of_time(epoch_deadline);
    }
    scheme.plan(epoch, fresh, p_begin, p_end, plans);

    if (epoch == 0) result.start_temperature = plans[0].t_begin;
    result.end_temperature = plans[0].t_end;
    pool.run_each(run_chain);
    ++epoch;
    if (by_moves) moves_done += epoch_length;

    // The boundary: every chain waits.
    scheme.gather_best();
    scheme.boundary(epoch, p_end, plans);
    const search_clock::time_point boundary = search_clock::now();
    search_progress& progress = scheme.report();
    // The report lives in the scheme, where hooks read it through progress(). It is cleared
    // because the mean and the moves are summed into it below.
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
    progress.share = p_end;
    progress.acceptance =
        epoch_total > 0 ? static_cast<double>(epoch_accepted) / static_cast<double>(epoch_total) : 0.0;
    // The span runs from the previous boundary, so it includes that boundary's hooks and the
    // planning as well as the chains' work.
    const double span = seconds_between(last_boundary, boundary);
    progress.moves_per_second = span > 0.0 ? static_cast<double>(epoch_total) / span : 0.0;
    last_boundary = boundary;
    if (hooks.epoch) {
      hooks.epoch(scheme);
      // The hook may have changed chains through the scheme, for example by inject, so the bests
      // are gathered again. The progress figures were taken before it.
      scheme.gather_best();
    }
    if (hooks.progress) hooks.progress(progress);
  }

  scheme.gather_best();
  // This compares the current round with the kept one, so an earlier round's better alignment is
  // what gets returned.
  result.perm = scheme.best();
  result.fitness = scheme.best_fitness();
  result.epochs = epoch;
  for (const auto& chain : scheme.chains) result.moves += chain->counts.moves;
  result.disputed = scheme.disputed();
  result.seconds = seconds_between(started, search_clock::now());
  return result;
}

}  // namespace zelka
