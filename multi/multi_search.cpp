// The epoch loop of the multiple search: each epoch one phase of the worker pool, the boundary
// work (best, restarts, temperature, progress) on the calling thread.
#include "multi/multi_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "search/epoch_loop.hpp"
#include "search/restart_scheme.hpp"
#include "search/schedule.hpp"

namespace zelka {

namespace {

using search_clock = std::chrono::steady_clock;

double seconds_between(search_clock::time_point a, search_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

multi_search_result multi_search(const multi_model& model, const multi_alignment& start,
                                 const search_settings& settings, worker_pool& pool,
                                 const multi_search_hooks& hooks) {
  // The clock starts before the chains are built, so the reported times and the budget's wall time
  // include the setup.
  const search_clock::time_point started = search_clock::now();
  const int32_t count = pool.size();
  std::vector<std::unique_ptr<multi_chain>> chains(static_cast<std::size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    chains[static_cast<std::size_t>(k)] = std::make_unique<multi_chain>();
    multi_chain_start(*chains[static_cast<std::size_t>(k)], model, settings.mix, start, chain_seed(settings.seed, k));
  }
  // Read unconditionally, so the pool needs at least one worker.
  multi_chain& first = *chains[0];
  multi_search_result result;
  result.best = start;
  result.fitness = first.current;
  // With a non-finite start fitness, or a picker that has no move to offer, the start is returned
  // with zero epochs and the hook is never called.
  if (!std::isfinite(first.current) || !first.picker.any) return result;

  // The schedule, from the losses of moves sampled at the start.
  search_random schedule_rng(chain_seed(settings.seed, -2));
  // The sampling draws from its own stream, -2, which no chain index k >= 0 shares, and borrows
  // chain 0's state and change scratch; this must happen before the pool runs that chain.
  temperature_schedule schedule(
      multi_sample_losses(first.state, first.picker, schedule_rng, settings.schedule_samples, first.change),
      settings.start_acceptance, settings.end_acceptance, settings.schedule);
  const int32_t groups = restart_groups_of(settings, count);
  const double start_fitness = first.current;

  // The best of this round and of the rounds before it, and the chains' counters of the last epoch.
  multi_alignment best = start;
  double best_fitness = start_fitness;
  multi_alignment kept;
  // Minus infinity marks that no round has been closed yet. While it stands, kept is an empty
  // alignment, and the comparisons below choose best instead.
  double kept_fitness = -std::numeric_limits<double>::infinity();
  std::vector<anneal_counts> epoch_counts(static_cast<std::size_t>(count));
  epoch_budget budget(settings, started);
  epoch_budget::epoch span;
  double t_begin = 0.0;
  double t_end = 0.0;
  const auto stopped = [&settings] {
    return settings.stop != nullptr && settings.stop->load(std::memory_order_relaxed);
  };
  // Worker w touches only chain w and counter entry w. The temperatures and the span are captured
  // by reference, so the calling thread may change them only between two phases.
  const auto run_chain = [&](int32_t w) {
    epoch_counts[static_cast<std::size_t>(w)] =
        multi_chain_run(*chains[static_cast<std::size_t>(w)], t_begin, t_end, budget.by_moves() ? span.moves : 0,
                        span.deadline, settings.stop);
  };
  int32_t epoch = 0;
  search_clock::time_point last_boundary = search_clock::now();
  for (;;) {
    if (stopped() || !budget.next(span)) break;
    if (span.fresh) {
      // A new round: every chain afresh from the start, with no best of its own.
      if (best_fitness > kept_fitness) {
        // The round that just ended is folded into kept before its best is overwritten. On a tie
        // the earlier round's alignment stays.
        kept = best;
        kept_fitness = best_fitness;
      }
      best = start;
      best_fitness = start_fitness;
      for (auto& chain : chains) {
        // Without this, the flush at the next boundary would carry the previous round's best into
        // the new round.
        chain->best_fitness = -std::numeric_limits<double>::infinity();
        chain->at_best = false;
        multi_chain_reset(*chain, start);
      }
      schedule.restart();
    } else if (schedule.tracking() && epoch > 0) {
      // Losses are pooled over all chains, so they share one temperature. Before the first epoch
      // there are none to pool, and a fresh round restarts the schedule instead.
      std::vector<double> recent;
      for (const auto& chain : chains) {
        const std::vector<double> losses = multi_chain_recent_losses(*chain);
        recent.insert(recent.end(), losses.begin(), losses.end());
      }
      schedule.track(std::move(recent));
    }
    t_begin = schedule.at(span.p_begin);
    t_end = schedule.at(span.p_end);
    if (epoch == 0) result.start_temperature = t_begin;
    result.end_temperature = t_end;
    pool.run_each(run_chain);
    ++epoch;
    budget.ran(span);

    // The boundary: every chain waits.
    for (auto& chain : chains) {
      // The flush has to come before chain->best is read. The strict comparison lets the
      // lowest-numbered chain win a tie.
      multi_chain_flush_best(*chain);
      if (chain->best_fitness > best_fitness) {
        best_fitness = chain->best_fitness;
        best = chain->best;
      }
    }
    // The epoch number runs on across rounds: with restart_epochs = 5, restarts fall after epochs
    // 5, 10, 15, wherever the rounds begin. A single chain has nobody to restart from.
    if (count >= 2 && settings.restart_epochs > 0 && epoch % settings.restart_epochs == 0) {
      std::vector<double> current;
      for (const auto& chain : chains) current.push_back(chain->current);
      for (const restart_order& group : restart_orders_of(current, groups, settings.restart_share)) {
        if (group.replaced <= 0) continue;
        // The order comes from the chains' current fitness, but the source is chosen by best
        // fitness, so the whole group is scanned. Starting from the last in order makes it win
        // ties.
        const multi_chain* finder = chains[static_cast<std::size_t>(group.order.back())].get();
        for (int32_t k : group.order)
          if (chains[static_cast<std::size_t>(k)]->best_fitness > finder->best_fitness)
            finder = chains[static_cast<std::size_t>(k)].get();
        // This is a copy because the finder may itself be among the chains reset below. With a
        // single group the source is the best of the whole round.
        const multi_alignment source = groups == 1 ? best : finder->best;
        for (int32_t r = 0; r < group.replaced; ++r)
          multi_chain_reset(*chains[static_cast<std::size_t>(group.order[static_cast<std::size_t>(r)])], source);
      }
    }
    const search_clock::time_point boundary = search_clock::now();
    search_progress progress;
    progress.epoch = epoch;
    progress.elapsed = seconds_between(started, boundary);
    progress.best_fitness = static_cast<float>(std::max(best_fitness, kept_fitness));
    progress.current_fitness = -std::numeric_limits<float>::infinity();
    int64_t epoch_total = 0;
    int64_t epoch_accepted = 0;
    for (int32_t k = 0; k < count; ++k) {
      const multi_chain& chain = *chains[static_cast<std::size_t>(k)];
      // Taken after the restarts, so a chain that was reset counts with the fitness it continues
      // from.
      progress.current_fitness = std::max(progress.current_fitness, static_cast<float>(chain.current));
      progress.mean_fitness += chain.current / count;
      // Acceptance and speed use this epoch's counters, while progress.moves sums the chains'
      // running totals. For example, 300 accepted of 1200 moves gives an acceptance of 0.25.
      epoch_total += epoch_counts[static_cast<std::size_t>(k)].moves;
      epoch_accepted += epoch_counts[static_cast<std::size_t>(k)].accepted;
      progress.moves += chain.counts.moves;
    }
    progress.temperature = t_end;
    progress.acceptance =
        epoch_total > 0 ? static_cast<double>(epoch_accepted) / static_cast<double>(epoch_total) : 0.0;
    const double span_seconds = seconds_between(last_boundary, boundary);
    progress.moves_per_second = span_seconds > 0.0 ? static_cast<double>(epoch_total) / span_seconds : 0.0;
    // Set before the hook runs, so the hook's time lowers the next epoch's moves per second, not
    // this one's.
    last_boundary = boundary;
    if (hooks.epoch) hooks.epoch(progress, best_fitness >= kept_fitness ? best : kept, std::max(best_fitness, kept_fitness));
  }
  // The last round was never folded into kept, so the two are compared once more. If no epoch ran,
  // this is still the start.
  result.best = best_fitness >= kept_fitness ? best : kept;
  result.fitness = std::max(best_fitness, kept_fitness);
  result.epochs = epoch;
  for (const auto& chain : chains) result.moves += chain->counts.moves;
  result.seconds = seconds_between(started, search_clock::now());
  return result;
}

}  // namespace zelka
