// The epoch loop of the multiple search: each epoch one phase of the worker pool, the boundary
// work (best, restarts, temperature, progress) on the calling thread.
#include "multi/multi_search.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace zelka {

namespace {

using search_clock = std::chrono::steady_clock;

double seconds_between(search_clock::time_point a, search_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

uint64_t chain_seed(uint64_t seed, int32_t k) {
  return seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull * static_cast<uint64_t>(k + 1);
}

}  // namespace

multi_search_result multi_search(const multi_model& model, const multi_alignment& start,
                                 const search_settings& settings, worker_pool& pool,
                                 const multi_search_hooks& hooks) {
  const search_clock::time_point started = search_clock::now();
  const int32_t count = pool.size();
  std::vector<std::unique_ptr<multi_chain>> chains(static_cast<std::size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    chains[static_cast<std::size_t>(k)] = std::make_unique<multi_chain>();
    multi_chain_start(*chains[static_cast<std::size_t>(k)], model, settings.mix, start, chain_seed(settings.seed, k));
  }
  multi_chain& first = *chains[0];
  multi_search_result result;
  result.best = start;
  result.fitness = first.current;
  if (!std::isfinite(first.current) || !first.picker.any) return result;

  // The schedule, from the losses of moves sampled at the start.
  search_random schedule_rng(chain_seed(settings.seed, -2));
  const std::vector<double> losses =
      multi_sample_losses(first.state, first.picker, schedule_rng, settings.schedule_samples, first.change);
  double t0 = temperature_for_acceptance(losses, settings.start_acceptance);
  double t1 = temperature_for_acceptance(losses, settings.end_acceptance);
  if (!(t0 > 0.0)) t0 = 1e-6;  // no worsening move was met: any small temperature will do
  if (!(t1 > 0.0) || t1 > t0) t1 = t0 * 1e-3;
  const double a0 = settings.start_acceptance;
  const double a1 = settings.end_acceptance;
  const bool tracking = settings.schedule == search_schedule::tracking;
  std::vector<double> tracked = losses;
  const auto temperature_at = [&](double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    double t = 0.0;
    if (tracking) t = temperature_for_acceptance(tracked, a0 * std::pow(a1 / a0, progress));
    return t > 0.0 && std::isfinite(t) ? t : t0 * std::pow(t1 / t0, progress);
  };

  const bool by_moves = settings.moves > 0;
  const int64_t epoch_moves = std::max<int64_t>(1, settings.epoch_moves);
  const double budget = std::max(0.0, settings.seconds);
  const search_clock::time_point deadline =
      started + std::chrono::duration_cast<search_clock::duration>(std::chrono::duration<double>(budget));
  const bool restarting = settings.scheme != search_scheme::independent && count >= 2;
  const int32_t groups = std::clamp(settings.group_size > 0 ? count / settings.group_size : settings.restart_groups, 1,
                                    count);

  // The best so far and the chains' counters of the last epoch.
  multi_alignment best = start;
  double best_fitness = first.current;
  std::vector<anneal_counts> epoch_counts(static_cast<std::size_t>(count));
  int64_t moves_done = 0;
  int64_t epoch_length = 0;
  double t_begin = 0.0;
  double t_end = 0.0;
  search_clock::time_point epoch_deadline;
  const auto stopped = [&settings] {
    return settings.stop != nullptr && settings.stop->load(std::memory_order_relaxed);
  };
  const auto run_chain = [&](int32_t w) {
    epoch_counts[static_cast<std::size_t>(w)] =
        multi_chain_run(*chains[static_cast<std::size_t>(w)], t_begin, t_end, by_moves ? epoch_length : 0,
                        epoch_deadline, settings.stop);
  };
  int32_t epoch = 0;
  search_clock::time_point last_boundary = search_clock::now();
  for (;;) {
    if (stopped()) break;
    const search_clock::time_point now = search_clock::now();
    double p_begin = 0.0;
    double p_end = 1.0;
    if (by_moves) {
      if (moves_done >= settings.moves) break;
      epoch_length = std::min(epoch_moves, settings.moves - moves_done);
      p_begin = static_cast<double>(moves_done) / static_cast<double>(settings.moves);
      p_end = static_cast<double>(moves_done + epoch_length) / static_cast<double>(settings.moves);
    } else {
      if (now >= deadline) break;
      epoch_deadline = std::min(deadline, now + std::chrono::duration_cast<search_clock::duration>(
                                                    std::chrono::duration<double>(settings.epoch_seconds)));
      p_begin = budget > 0.0 ? seconds_between(started, now) / budget : 1.0;
      p_end = budget > 0.0 ? seconds_between(started, epoch_deadline) / budget : 1.0;
    }
    if (tracking && epoch > 0) {
      tracked.clear();
      for (const auto& chain : chains) {
        const std::vector<double> recent = multi_chain_recent_losses(*chain);
        tracked.insert(tracked.end(), recent.begin(), recent.end());
      }
      if (tracked.empty()) tracked = losses;
    }
    t_begin = temperature_at(p_begin);
    t_end = temperature_at(p_end);
    if (epoch == 0) result.start_temperature = t_begin;
    result.end_temperature = t_end;
    pool.run_each(run_chain);
    ++epoch;
    if (by_moves) moves_done += epoch_length;

    // The boundary: every chain waits.
    for (auto& chain : chains) {
      multi_chain_flush_best(*chain);
      if (chain->best_fitness > best_fitness) {
        best_fitness = chain->best_fitness;
        best = chain->best;
      }
    }
    if (restarting && settings.restart_epochs > 0 && epoch % settings.restart_epochs == 0) {
      for (int32_t g = 0; g < groups; ++g) {
        // The group's chains, worst first (ties by number); the worse share continues from the
        // group's best.
        std::vector<int32_t> order;
        for (int32_t k = g; k < count; k += groups) order.push_back(k);
        std::stable_sort(order.begin(), order.end(), [&chains](int32_t a, int32_t b) {
          return chains[static_cast<std::size_t>(a)]->current < chains[static_cast<std::size_t>(b)]->current;
        });
        const auto size = static_cast<int32_t>(order.size());
        const auto replaced = std::min<int32_t>(
            size - 1, static_cast<int32_t>(std::floor(settings.restart_share * static_cast<double>(size))));
        if (replaced <= 0) continue;
        const multi_chain* finder = chains[static_cast<std::size_t>(order.back())].get();
        for (int32_t k : order)
          if (chains[static_cast<std::size_t>(k)]->best_fitness > finder->best_fitness)
            finder = chains[static_cast<std::size_t>(k)].get();
        const multi_alignment source = groups == 1 ? best : finder->best;
        for (int32_t r = 0; r < replaced; ++r)
          multi_chain_reset(*chains[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])], source);
      }
    }
    const search_clock::time_point boundary = search_clock::now();
    search_progress progress;
    progress.epoch = epoch;
    progress.elapsed = seconds_between(started, boundary);
    progress.best_fitness = static_cast<float>(best_fitness);
    progress.current_fitness = -std::numeric_limits<float>::infinity();
    int64_t epoch_total = 0;
    int64_t epoch_accepted = 0;
    for (int32_t k = 0; k < count; ++k) {
      const multi_chain& chain = *chains[static_cast<std::size_t>(k)];
      progress.current_fitness = std::max(progress.current_fitness, static_cast<float>(chain.current));
      progress.mean_fitness += chain.current / count;
      epoch_total += epoch_counts[static_cast<std::size_t>(k)].moves;
      epoch_accepted += epoch_counts[static_cast<std::size_t>(k)].accepted;
      progress.moves += chain.counts.moves;
    }
    progress.temperature = t_end;
    progress.acceptance =
        epoch_total > 0 ? static_cast<double>(epoch_accepted) / static_cast<double>(epoch_total) : 0.0;
    const double span = seconds_between(last_boundary, boundary);
    progress.moves_per_second = span > 0.0 ? static_cast<double>(epoch_total) / span : 0.0;
    last_boundary = boundary;
    if (hooks.epoch) hooks.epoch(progress, best, best_fitness);
  }
  result.best = best;
  result.fitness = best_fitness;
  result.epochs = epoch;
  for (const auto& chain : chains) result.moves += chain->counts.moves;
  result.seconds = seconds_between(started, search_clock::now());
  return result;
}

}  // namespace zelka
