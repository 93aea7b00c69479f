// The aligned network: both networks drawn as one, each interaction marked conserved, G only or
// H only, and its GraphML text for Cytoscape and Gephi.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/graph.hpp"

namespace zelka {

enum class interaction_kind { conserved, g_only, h_only };

// "conserved", "G only" or "H only".
const char* interaction_kind_name(interaction_kind kind);

// One node: a G protein with its image (g >= 0), or an H protein nothing maps onto (g = -1).
// g_degree is the degree in G (0 without g), h_degree the degree in H, conserved the number of
// the node's interactions that are conserved, in_lccs whether the node is a protein of the
// largest connected component of the conserved subgraph (alignment_conserved_component).
struct aligned_node {
  int32_t g = -1;
  int32_t h = -1;
  int32_t g_degree = 0;
  int32_t h_degree = 0;
  int32_t conserved = 0;
  bool in_lccs = false;
};

// One interaction between nodes a and b (positions in aligned_network::nodes): a G edge whose
// images are an H edge is conserved, any other G edge is G only, an H edge that is no image of
// a G edge is H only.
struct aligned_edge {
  int32_t a = 0;
  int32_t b = 0;
  interaction_kind kind = interaction_kind::conserved;
};

// Nodes: node i < |V(G)| is G vertex i with its image; then the H vertices nothing maps onto, in
// increasing number. Edges: G's edges in increasing (u, v) order of their stored orientation,
// then the H-only edges in the same order of H's. Every interaction of either network appears
// once: |E(G)| + |E(H)| - conserved edges in all.
struct aligned_network {
  std::vector<aligned_node> nodes;
  std::vector<aligned_edge> edges;
};

// The aligned network of the alignment of G into H whose G vertex g maps onto H vertex perm[g]
// (perm holds at least |V(G)| distinct H vertex numbers). O(|V(H)| + |E(G)| + |E(H)|) time and
// memory. Throws std::bad_alloc when it cannot be allocated.
aligned_network aligned_network_of(const graph& G, const graph& H, const std::vector<int32_t>& perm);

// The label of a node as the conserved-subgraph SIF file writes an aligned pair: "H-name=G-name",
// and the H name alone for an H protein nothing maps onto.
std::string aligned_node_label(const graph& G, const graph& H, const aligned_node& node);

// The aligned network as one undirected GraphML graph (UTF-8). Node ids are the labels of
// aligned_node_label, made unique where names containing "=" would make two alike (a label met
// again gains " #2", " #3", ...). Node attributes: g_protein (the G name; none for an unmatched
// H protein), h_protein, g_degree, h_degree, conserved (int) and in_lccs (boolean); edge
// attribute interaction ("conserved", "G only" or "H only"). Names are escaped for XML; bytes
// that are not UTF-8 and control characters other than tab, which XML cannot hold, are written
// as U+FFFD.
std::string aligned_network_graphml(const graph& G, const graph& H, const aligned_network& network);

// The node ids of aligned_network_graphml, in node order.
std::vector<std::string> aligned_network_ids(const graph& G, const graph& H, const aligned_network& network);

}  // namespace zelka
