// One stretch of Metropolis moves for any annealing chain (the pairwise annealer, the multiple
// chain of zelka-multi): the temperature's geometric fall over the stretch by moves or by the
// clock, the acceptance rule, the ring of recent losses, the lazily kept best and the counters.
// The chain's own parts (picking a move, its fitness after it, making it) come from a walker.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "search/annealer.hpp"

namespace zelka {

// Worsening moves this many temperatures deep are never accepted (probability below 1e-13), so
// no random draw is spent on them.
inline constexpr double metropolis_hopeless_depth = 30.0;

// The stretch of annealer_run for a chain whose walker w, with its move type Move and fitness type
// Fitness (float for the pairwise annealer, double for the multiple chain), gives:
//   bool w.pick(Move&)             a move, false when none exists (the stretch ends);
//   Fitness w.after(const Move&)   the fitness after the move, without making it;
//   Fitness w.make(const Move&, Fitness after)   makes the move just evaluated; the new fitness;
//   void w.leave_best()            keeps the state as the best before a worse move is made.
// current, best_fitness and at_best are the chain's; losses its ring of recent_loss_capacity
// entries with loss_count of them written. Returns the stretch's counts (the caller adds them).
template <class Move, class Fitness, class Walker>
inline anneal_counts metropolis_stretch(Walker& w, search_random& rng, Fitness& current, Fitness& best_fitness,
                                        bool& at_best, double* losses, int64_t& loss_count, double t_begin,
                                        double t_end, int64_t moves, std::chrono::steady_clock::time_point deadline,
                                        const std::atomic<bool>* stop) {
  using clock = std::chrono::steady_clock;
  const bool by_time = moves == 0;
  const clock::time_point start = by_time ? clock::now() : clock::time_point{};
  const double span =
      by_time ? std::chrono::duration<double>(deadline - start).count() : static_cast<double>(moves);
  const double log_ratio = std::log(t_end / t_begin);
  anneal_counts c;
  Fitness now_fitness = current;
  int64_t ring = loss_count;
  int64_t done = 0;
  bool stuck = false;
  while (!stuck) {
    double progress;
    int64_t block = 1024;
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    if (by_time) {
      const clock::time_point now = clock::now();
      if (now >= deadline || span <= 0.0) break;
      progress = std::chrono::duration<double>(now - start).count() / span;
    } else {
      if (done >= moves) break;
      progress = static_cast<double>(done) / span;
      block = std::min<int64_t>(block, moves - done);
    }
    const double temperature = t_begin * std::exp(log_ratio * progress);
    const double hopeless = -metropolis_hopeless_depth * temperature;
    for (int64_t k = 0; k < block; ++k) {
      Move move;
      if (!w.pick(move)) {
        stuck = true;
        break;
      }
      const Fitness next = w.after(move);
      const double delta = static_cast<double>(next) - static_cast<double>(now_fitness);
      bool accept = delta >= 0.0;  // NaN (no edges to measure by) is never accepted
      if (delta < 0.0) {
        ++c.worsening;
        losses[ring++ & (recent_loss_capacity - 1)] = -delta;
        accept = delta > hopeless && delta > temperature * fast_log(rng.open_fraction());
        c.worsening_accepted += accept;
      }
      if (accept) {
        if (at_best && next < now_fitness) {
          w.leave_best();
          at_best = false;
        }
        now_fitness = w.make(move, next);
        ++c.accepted;
        if (now_fitness > best_fitness) {
          best_fitness = now_fitness;
          at_best = true;
        }
      }
    }
    done += block;
    c.moves += block;
  }
  if (stuck) c.moves = done;
  current = now_fitness;
  loss_count = ring;
  return c;
}

// Adds a stretch's counts to a chain's.
inline void anneal_counts_add(anneal_counts& total, const anneal_counts& c) {
  total.moves += c.moves;
  total.accepted += c.accepted;
  total.worsening += c.worsening;
  total.worsening_accepted += c.worsening_accepted;
}

}  // namespace zelka
