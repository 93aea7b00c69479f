// Random edge lists for randomized tests of the scoring and the moves, and the counts an
// alignment must get on them.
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

// The counts of an alignment (G vertex i onto perm[i]) taken straight from the networks as sets
// of interactions, each unordered pair once and self-loops left out, as the scoring must count
// them: source = |E(G)|; conserved = G interactions whose images interact in H; induced = H
// interactions between two images; union = the pairs of images that interact in G or in H.
struct set_counts {
  int32_t source = 0;
  int32_t conserved = 0;
  int32_t induced = 0;
  int32_t union_edges = 0;
};

inline std::set<std::pair<int32_t, int32_t>> interaction_set(const edge_list& edges) {
  std::set<std::pair<int32_t, int32_t>> out;
  for (auto [u, v] : edges)
    if (u != v) out.insert({std::min(u, v), std::max(u, v)});
  return out;
}

inline set_counts count_on_interaction_sets(const edge_list& g_edges, const edge_list& h_edges,
                                            const std::vector<int32_t>& perm, int32_t g_vertices) {
  const auto g_set = interaction_set(g_edges);
  const auto h_set = interaction_set(h_edges);
  std::vector<bool> image(perm.size(), false);
  for (int32_t i = 0; i < g_vertices; ++i)
    image[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)])] = true;
  set_counts out;
  out.source = static_cast<int32_t>(g_set.size());
  std::set<std::pair<int32_t, int32_t>> on_image;
  for (auto [x, y] : g_set) {
    const int32_t a = perm[static_cast<std::size_t>(x)];
    const int32_t b = perm[static_cast<std::size_t>(y)];
    const std::pair<int32_t, int32_t> p{std::min(a, b), std::max(a, b)};
    out.conserved += static_cast<int32_t>(h_set.count(p));
    on_image.insert(p);
  }
  for (auto [u, v] : h_set) {
    if (!image[static_cast<std::size_t>(u)] || !image[static_cast<std::size_t>(v)]) continue;
    ++out.induced;
    on_image.insert({u, v});
  }
  out.union_edges = static_cast<int32_t>(on_image.size());
  return out;
}

}  // namespace zt
