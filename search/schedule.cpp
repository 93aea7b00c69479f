// The temperature schedule: the fixed geometric fall between the sampled start and end
// temperatures, and the tracking schedule's temperature for the share of worsening moves due.
#include "search/schedule.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelka {

temperature_schedule::temperature_schedule(std::vector<double> sampled, double start_acceptance,
                                           double end_acceptance, search_schedule kind)
    : sampled_(std::move(sampled)),
      tracked_(sampled_),
      start_acceptance_(start_acceptance),
      end_acceptance_(end_acceptance),
      kind_(kind) {
  t0_ = temperature_for_acceptance(sampled_, start_acceptance);
  t1_ = temperature_for_acceptance(sampled_, end_acceptance);
  if (!(t0_ > 0.0)) t0_ = 1e-6;  // no worsening move was met: any small temperature will do
  if (!(t1_ > 0.0) || t1_ > t0_) t1_ = t0_ * 1e-3;
}

double temperature_schedule::at(double share) const {
  const double p = std::clamp(share, 0.0, 1.0);
  if (kind_ == search_schedule::tracking) {
    const double acceptance = start_acceptance_ * std::pow(end_acceptance_ / start_acceptance_, p);
    const double t = temperature_for_acceptance(tracked_, acceptance);
    if (t > 0.0 && std::isfinite(t)) return t;
  }
  return t0_ * std::pow(t1_ / t0_, p);
}

void temperature_schedule::track(std::vector<double> recent) {
  if (kind_ != search_schedule::tracking) return;
  tracked_ = recent.empty() ? sampled_ : std::move(recent);
}

std::vector<double> chains_recent_losses(const std::vector<const annealer*>& chains) {
  std::vector<double> losses;
  for (const annealer* chain : chains) {
    const std::vector<double> recent = annealer_recent_losses(*chain);
    losses.insert(losses.end(), recent.begin(), recent.end());
  }
  return losses;
}

}  // namespace zelka
