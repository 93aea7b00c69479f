// Random edge lists for randomized tests of the scoring and the moves.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace zt {

using edge_list = std::vector<std::pair<int32_t, int32_t>>;

// `edges` random edges over 0 .. vertices-1, with about one self-loop in twelve and repeated
// pairs in both orientations (each edge is repeated reversed one time in six and as drawn one
// time in nine), as interaction files exported from databases often have them.
inline edge_list messy_edges(std::mt19937& rng, int32_t vertices, int32_t edges) {
  edge_list out;
  if (vertices <= 0) return out;
  for (int32_t k = 0; k < edges; ++k) {
    const auto u = static_cast<int32_t>(rng() % static_cast<uint32_t>(vertices));
    const auto v = rng() % 12 == 0 ? u : static_cast<int32_t>(rng() % static_cast<uint32_t>(vertices));
    out.emplace_back(u, v);
    if (rng() % 6 == 0) out.emplace_back(v, u);
    if (rng() % 9 == 0) out.emplace_back(u, v);
  }
  return out;
}

}  // namespace zt
