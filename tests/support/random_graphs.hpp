// Random edge lists for randomized tests of the scoring and the moves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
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

// Up to `edges` distinct random edges over 0 .. vertices-1 without self-loops (fewer when the
// vertices have fewer pairs), in the random order and orientation drawn: a simple network, where
// vertices that no edge reaches stay isolated.
inline edge_list simple_edges(std::mt19937& rng, int32_t vertices, int32_t edges) {
  edge_list out;
  if (vertices < 2) return out;
  const int64_t pairs = int64_t{vertices} * (vertices - 1) / 2;
  std::set<std::pair<int32_t, int32_t>> seen;
  while (static_cast<int64_t>(out.size()) < std::min<int64_t>(edges, pairs)) {
    const auto u = static_cast<int32_t>(rng() % static_cast<uint32_t>(vertices));
    const auto v = static_cast<int32_t>(rng() % static_cast<uint32_t>(vertices));
    if (u == v || !seen.insert({std::min(u, v), std::max(u, v)}).second) continue;
    out.emplace_back(u, v);
  }
  return out;
}

}  // namespace zt
