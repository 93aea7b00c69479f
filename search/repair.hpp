// Repair of what an alignment loses: a region of G around interactions that are not conserved is
// taken off the alignment and placed again by an annealing run of that region alone, everything
// else held; the new placement is kept when the fitness does not fall.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "search/annealer.hpp"

namespace zelka {

// The G interactions (x, y), x < y, that the state does not conserve, in G's pair order.
std::vector<std::pair<int32_t, int32_t>> delta_state_lost_edges(const delta_state& state);

// How a repair picks and places its regions.
// A region grows from the two ends of a lost interaction picked at random: their G neighbours up
// to `depth` steps away, and the G vertices whose images in H could be the ends' true images (H
// vertices next to the images of two or more of an end's G neighbours), at most max_region
// vertices in all. The region then anneals alone for region_moves moves, from the temperature
// that accepts start_acceptance of its worsening moves to the one that accepts end_acceptance.
struct repair_settings {
  int32_t depth = 1;
  int32_t max_region = 48;
  int64_t region_moves = 20000;
  double start_acceptance = 0.2;
  double end_acceptance = 1e-3;
  int32_t samples = 256;  // restricted moves sampled for a region's temperatures
};

// What the repairs of one call did.
struct repair_counts {
  int64_t regions = 0;   // regions annealed
  int64_t improved = 0;  // of which left the fitness higher
  int64_t kept = 0;      // of which kept (not lower)
  int64_t moves = 0;
};

// Repairs regions of chain's alignment one after another until `moves` moves are made (moves > 0)
// or, with moves = 0, until deadline (or *stop, read between regions). Each region's placement is
// kept when the chain's fitness does not fall, else the chain returns to the alignment before it.
// The chain's best is kept up to date. Returns what was done; nothing when nothing is lost.
repair_counts repair_run(annealer& chain, const repair_settings& settings, int64_t moves,
                         std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop = nullptr);

}  // namespace zelka
