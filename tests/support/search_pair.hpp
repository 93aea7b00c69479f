// A network pair with a known good alignment for the search's tests: H is G renumbered, with extra
// edges and vertices, and a fresh scoring of any permutation.
#pragma once

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "alignment/compute.hpp"
#include "search/search_context.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

namespace zt {

inline bool is_permutation_of_range(std::vector<int32_t> values) {
  std::sort(values.begin(), values.end());
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] != static_cast<int32_t>(i)) return false;
  return true;
}

// A pair with a known good alignment: H is G (vertices renumbered by a random permutation, which
// the identity undoes) with extra edges and extra vertices.
struct search_pair {
  std::unique_ptr<zelka::graph> G;
  std::unique_ptr<zelka::graph> H;
  std::shared_ptr<const zelka::pair_index> index;
  zelka::carrier settings;
  std::unique_ptr<zelka::search_context> context;
  std::vector<int32_t> truth;  // a permutation mapping G vertex i onto its copy in H
  std::vector<int32_t> start;  // a random permutation

  search_pair(int32_t g_vertices, int32_t g_edges, int32_t extra_vertices, int32_t extra_edges,
              int32_t measure, bool node_matrix, uint32_t seed) {
    std::mt19937 rng(seed);
    const edge_list g_edges_list = simple_edges(rng, g_vertices, g_edges);
    const int32_t h_vertices = g_vertices + extra_vertices;
    std::vector<int32_t> relabel(static_cast<std::size_t>(h_vertices));
    std::iota(relabel.begin(), relabel.end(), 0);
    std::shuffle(relabel.begin(), relabel.end(), rng);
    std::set<std::pair<int32_t, int32_t>> h_set;
    edge_list h_edges_list;
    for (const auto& [u, v] : g_edges_list) {
      const int32_t a = relabel[static_cast<std::size_t>(u)];
      const int32_t b = relabel[static_cast<std::size_t>(v)];
      h_set.insert({std::min(a, b), std::max(a, b)});
      h_edges_list.emplace_back(a, b);
    }
    while (static_cast<int32_t>(h_edges_list.size()) < g_edges + extra_edges) {
      const auto a = static_cast<int32_t>(rng() % static_cast<uint32_t>(h_vertices));
      const auto b = static_cast<int32_t>(rng() % static_cast<uint32_t>(h_vertices));
      if (a == b || !h_set.insert({std::min(a, b), std::max(a, b)}).second) continue;
      h_edges_list.emplace_back(a, b);
    }
    G = make_graph(g_vertices, g_edges_list);
    H = make_graph(h_vertices, h_edges_list);
    index = zelka::pair_index_build(*G, *H);
    settings.measure = static_cast<zelka::edge_measure>(measure);
    if (node_matrix) {
      settings.has_node_matrix = 1;
      settings.alpha = 0.5f;
      for (int64_t k = 0; k < int64_t{g_vertices} * h_vertices; ++k)
        settings.node_matrix.push_back(static_cast<float>(rng() % 100) / 100.0f);
    }
    context = zelka::search_context_build(*index, settings);
    truth = relabel;
    start = relabel;
    std::shuffle(start.begin(), start.end(), rng);
  }

  // The fitness of a fresh scoring of perm.
  float score(const std::vector<int32_t>& perm) const {
    zelka::alignment a;
    a.domain = G.get();
    a.range = H.get();
    a.perm = std::make_unique<zelka::permutation>();
    a.perm->values = perm;
    a.perm->degree = static_cast<int32_t>(perm.size());
    auto space = zelka::compute_aux_space_malloc(*G, *H, index);
    zelka::alignment_compute(a, settings, *space);
    return a.score;
  }
};

}  // namespace zt
