// A fixed pseudo-random network pair, big enough that runs with different seeds differ.
#pragma once

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "support/support.hpp"

using namespace zelka;

namespace zt {

// Writes into dir, from a fixed generator:
//   g.txt     an edge list of 30 vertices g0 .. g29 (every vertex on an edge, 60 edges)
//   h.sif     a SIF network of 36 vertices: g.txt's edges renamed h0 .. h29, 20 more edges and the
//             vertices h30 .. h35 (all numbered in name order of first appearance)
//   node.txt  a dimensioned 30 x 36 node matrix of values in 0 .. 1
// The vertices are numbered by first appearance; both files name vertex i first on line i.
inline void write_random_pair(const std::filesystem::path& dir) {
  constexpr int source_vertices = 30;
  constexpr int target_vertices = 36;
  std::mt19937 rng(20240611u);
  std::set<std::pair<int, int>> g_edges;
  // A path through every vertex keeps the first-appearance numbering equal to the index.
  for (int i = 0; i + 1 < source_vertices; ++i) g_edges.insert({i, i + 1});
  while (g_edges.size() < 60) {
    const int u = static_cast<int>(rng() % source_vertices);
    const int v = static_cast<int>(rng() % source_vertices);
    if (u != v) g_edges.insert({std::min(u, v), std::max(u, v)});
  }
  std::set<std::pair<int, int>> h_edges = g_edges;
  for (int i = source_vertices - 1; i + 1 < target_vertices; ++i) h_edges.insert({i, i + 1});
  while (h_edges.size() < g_edges.size() + 6 + 20) {
    const int u = static_cast<int>(rng() % target_vertices);
    const int v = static_cast<int>(rng() % target_vertices);
    if (u != v) h_edges.insert({std::min(u, v), std::max(u, v)});
  }
  // One edge line "<p>u<between><p>v"; appended piece by piece.
  auto add_edge = [](std::string& text, char p, const char* between, int u, int v) {
    text += p;
    text += std::to_string(u);
    text += between;
    text += p;
    text += std::to_string(v);
    text += '\n';
  };
  // The path edges come first so that vertex i first appears on line i.
  std::string g_text;
  std::string h_text;
  for (int i = 0; i + 1 < source_vertices; ++i) add_edge(g_text, 'g', " ", i, i + 1);
  for (int i = 0; i + 1 < target_vertices; ++i) add_edge(h_text, 'h', " pp ", i, i + 1);
  for (const auto& [u, v] : g_edges)
    if (v != u + 1) add_edge(g_text, 'g', " ", u, v);
  for (const auto& [u, v] : h_edges)
    if (v != u + 1) add_edge(h_text, 'h', " pp ", u, v);
  write_file(dir / "g.txt", g_text);
  write_file(dir / "h.sif", h_text);

  std::string matrix = std::to_string(source_vertices);
  matrix += ' ';
  matrix += std::to_string(target_vertices);
  matrix += '\n';
  for (int i = 0; i < source_vertices; ++i) {
    for (int j = 0; j < target_vertices; ++j) {
      matrix += std::to_string(static_cast<int>(rng() % 101) / 100.0).substr(0, 4);
      matrix += j + 1 < target_vertices ? ' ' : '\n';
    }
  }
  write_file(dir / "node.txt", matrix);
}

}  // namespace zt
