// The temperature schedule of a search: from the losses of moves sampled at its start, the
// temperature at every share of the schedule, fixed or tracking the losses the chains meet.
#pragma once

#include <vector>

#include "search/annealer.hpp"

namespace zelka {

// How the temperatures follow the budget:
// - sampled: fixed at the start from the losses of moves sampled there, falling geometrically
//   from the temperature that accepts start_acceptance of them to the one that accepts
//   end_acceptance;
// - tracking: the share of worsening moves accepted falls geometrically from start_acceptance to
//   end_acceptance, and at every boundary the temperature is set again to give the share due, from
//   the losses of the worsening moves the chains met last (the landscape changes as the
//   alignment improves: the same temperature accepts less and less).
enum class search_schedule { sampled, tracking };

// The temperatures of one schedule. Built from the losses of moves sampled at the start (positive
// fitness losses; none when no sampled move worsened the fitness).
class temperature_schedule {
 public:
  temperature_schedule(std::vector<double> sampled, double start_acceptance, double end_acceptance,
                       search_schedule kind);

  // The temperature at `share` (0 .. 1, clamped) of the schedule: tracking, the one that accepts
  // the share of worsening moves due there among the losses tracked last; otherwise, or when those
  // give none, the fixed geometric fall between the sampled start and end temperatures.
  double at(double share) const;

  // Tracking: the losses the chains met last take the place of those tracked before (none: the
  // sampled ones). A fixed schedule ignores them.
  void track(std::vector<double> recent);
  bool tracking() const { return kind_ == search_schedule::tracking; }

  // Back to the losses sampled at the start (a new round).
  void restart() { tracked_ = sampled_; }

 private:
  std::vector<double> sampled_;
  std::vector<double> tracked_;
  double start_acceptance_;
  double end_acceptance_;
  search_schedule kind_;
  double t0_ = 0.0;  // the fixed schedule's start and end temperatures
  double t1_ = 0.0;
};

// The losses the chains' recent moves met, chain after chain (annealer_recent_losses).
std::vector<double> chains_recent_losses(const std::vector<const annealer*>& chains);

}  // namespace zelka
