// The largest connected component of the conserved subgraph: conserved edges found by marking each
// image's H neighbours, components by a breadth-first walk over them.
#include "alignment/conserved_component.hpp"

#include <algorithm>
#include <cstddef>

namespace zelka {

namespace {

std::size_t to_size(int32_t i) { return static_cast<std::size_t>(i); }

// Adjacency lists of n vertices in one array: the neighbours of v are
// target[start[v] .. start[v + 1]).
struct adjacency {
  std::vector<std::size_t> start;
  std::vector<int32_t> target;
};

// Both directions of every (u, v) of edges, counting sort by u: O(n + m).
adjacency adjacency_of(int32_t n, const std::vector<edge>& edges) {
  adjacency a;
  a.start.assign(to_size(n) + 1, 0);
  for (const edge& e : edges) {
    ++a.start[to_size(e.u) + 1];
    ++a.start[to_size(e.v) + 1];
  }
  for (std::size_t v = 1; v < a.start.size(); ++v) a.start[v] += a.start[v - 1];
  a.target.resize(a.start.back());
  std::vector<std::size_t> fill(a.start.begin(), a.start.end() - 1);
  for (const edge& e : edges) {
    a.target[fill[to_size(e.u)]++] = e.v;
    a.target[fill[to_size(e.v)]++] = e.u;
  }
  return a;
}

// The largest component, and with members its G vertices in increasing order.
conserved_component largest_component(const graph& G, const graph& H, const std::vector<int32_t>& image,
                                      std::vector<int32_t>* members) {
  // The conserved edges of G: for each G vertex u, the H neighbours of its image are marked with
  // u, and a G neighbour v > u whose image is marked is a conserved edge {u, v}. Each H adjacency
  // list is walked once, as images are distinct.
  const adjacency g_adjacency = adjacency_of(G.vertex_count, G.edges);
  const adjacency h_adjacency = adjacency_of(H.vertex_count, H.edges);
  std::vector<int32_t> mark(to_size(H.vertex_count), -1);
  std::vector<edge> conserved;
  for (int32_t u = 0; u < G.vertex_count; ++u) {
    const int32_t hu = image[to_size(u)];
    for (std::size_t k = h_adjacency.start[to_size(hu)]; k < h_adjacency.start[to_size(hu) + 1]; ++k)
      mark[to_size(h_adjacency.target[k])] = u;
    for (std::size_t k = g_adjacency.start[to_size(u)]; k < g_adjacency.start[to_size(u) + 1]; ++k) {
      const int32_t v = g_adjacency.target[k];
      if (v > u && mark[to_size(image[to_size(v)])] == u) conserved.push_back({u, v});
    }
  }

  // Components of the conserved edges, each walked once breadth first; a component's interactions
  // are half the degrees of its proteins.
  const adjacency c = adjacency_of(G.vertex_count, conserved);
  std::vector<char> seen(to_size(G.vertex_count), 0);
  std::vector<int32_t> queue;
  queue.reserve(to_size(G.vertex_count));
  conserved_component best;
  for (int32_t s = 0; s < G.vertex_count; ++s) {
    if (seen[to_size(s)] != 0 || c.start[to_size(s)] == c.start[to_size(s) + 1]) continue;
    queue.clear();
    queue.push_back(s);
    seen[to_size(s)] = 1;
    std::size_t degrees = 0;
    for (std::size_t next = 0; next < queue.size(); ++next) {
      const int32_t v = queue[next];
      degrees += c.start[to_size(v) + 1] - c.start[to_size(v)];
      for (std::size_t k = c.start[to_size(v)]; k < c.start[to_size(v) + 1]; ++k) {
        const int32_t w = c.target[k];
        if (seen[to_size(w)] == 0) {
          seen[to_size(w)] = 1;
          queue.push_back(w);
        }
      }
    }
    const conserved_component found{static_cast<int32_t>(queue.size()), static_cast<int32_t>(degrees / 2)};
    if (found.proteins > best.proteins ||
        (found.proteins == best.proteins && found.interactions > best.interactions)) {
      best = found;
      if (members != nullptr) *members = queue;
    }
  }
  if (members != nullptr) std::sort(members->begin(), members->end());
  return best;
}

}  // namespace

conserved_component alignment_conserved_component(const graph& G, const graph& H,
                                                  const std::vector<int32_t>& image) {
  return largest_component(G, H, image, nullptr);
}

std::vector<int32_t> alignment_conserved_component_vertices(const graph& G, const graph& H,
                                                            const std::vector<int32_t>& image) {
  std::vector<int32_t> members;
  largest_component(G, H, image, &members);
  return members;
}

}  // namespace zelka
