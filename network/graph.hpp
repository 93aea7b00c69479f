// The network record: named vertices in two views and sorted undirected edges.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelka {

// One vertex: a private copy of its name and its 0-based number (-1 only in a lookup key).
struct vertex {
  std::string name;
  int32_t number;
};

// One undirected edge between vertex numbers u and v, in the orientation the reader stored.
struct edge {
  int32_t u;
  int32_t v;
};

// A network. vertex_by_number owns the vertices; vertex_by_name refers to the same objects,
// in descending name order once a reader has finished. edges is in descending (u, v) order.
// The counts always equal the sizes of the arrays in a finished network. A network a reader has
// finished is simple: no edge joins a vertex to itself and no unordered pair is stored twice; the
// last two counts say how many repeated pairs and self-loops of its file were left out.
struct graph {
  std::vector<vertex*> vertex_by_name;
  std::vector<std::unique_ptr<vertex>> vertex_by_number;
  int32_t vertex_count = 0;
  std::vector<edge> edges;
  int32_t edge_count = 0;
  int32_t repeated_edges_dropped = 0;
  int32_t self_loops_dropped = 0;
};

// New vertex with a copy of name. Ends the process with the vertex allocation messages on failure.
std::unique_ptr<vertex> vertex_malloc(std::string_view name, int32_t number);
void vertex_delete(std::unique_ptr<vertex> v);

// New edge (u, v). "Error allocating edge. Not enough memory?" on failure.
std::unique_ptr<edge> edge_malloc(int32_t u, int32_t v);
void edge_delete(std::unique_ptr<edge> e);

// New empty network: no vertices, no edges. "Error allocating graph. Not enough memory?" on failure.
std::unique_ptr<graph> graph_malloc();
// Frees every vertex exactly once, the edges and the record.
void graph_delete(std::unique_ptr<graph> g);

// Resize both vertex views (or the edge array) to n entries and set the count to n. New vertex
// slots are empty; existing entries up to the smaller size are kept. Allocation failure ends the
// process with "Error allocating vertex set by name/number. Not enough memory?" or
// "Error allocating edge set. Not enough memory?".
void graph_vertex_malloc(graph& g, int32_t n);
void graph_vertex_realloc(graph& g, int32_t n);
void graph_edge_malloc(graph& g, int32_t n);
void graph_edge_realloc(graph& g, int32_t n);

// Byte-wise name order (as strcmp): negative, zero or positive.
int vertex_cmp(const vertex& a, const vertex& b);
// Lexicographic (u, v) order: -1, 0 or 1.
int edge_cmp(const edge& a, const edge& b);

// Stable sorts into descending name order and descending edge order; O(n log n).
void graph_sort_vertices(graph& g);
void graph_sort_edges(graph& g);

// Makes the edges of g a simple graph: drops every edge from a vertex to itself and every later
// edge naming an unordered pair already named (in either orientation). The first edge of each
// pair stays, in its stored orientation, and the edges kept stay in their order, so edges without
// repeats or self-loops are left exactly as they were; the vertices are not touched (a vertex
// left without edges stays; an edge with an end outside 0 .. vertex_count-1 is kept as it is
// unless it is a self-loop). Adds the numbers dropped to repeated_edges_dropped and
// self_loops_dropped and returns their sum. O(n + m) time and scratch for n vertices and m edges;
// "Error allocating edge set. Not enough memory?" when the scratch cannot be allocated.
int32_t graph_make_simple(graph& g);

// Binary search of vertex_by_name (finished network): the number of a vertex with exactly this
// name, or -1.
int32_t graph_find_vertex_number(const graph& g, std::string_view name);
// Linear scan of vertex_by_name from its first entry: the first vertex with exactly this name, or -1.
int32_t graph_find_vertex_number_unsorted(const graph& g, std::string_view name);
// The name of vertex number, the network's own storage; an empty name for a number outside 0 .. vertex_count-1.
const std::string& graph_find_vertex_name(const graph& g, int32_t number);
// Binary search of edges for an edge equal to key in key's orientation: its index, or -1.
int32_t graph_find_edge(const graph& g, const edge& key);
// 1 when the network holds {a, b} in either orientation, else 0. scratch holds the last key tried.
int graph_is_edge(const graph& g, int32_t a, int32_t b, edge& scratch);

// Diagnostic printing on standard output.
void edge_print(const edge& e);            // "(%d, %d)\n"
void graph_print_edges(const graph& g);    // every edge in edges order
void vertex_print(const vertex& v);        // "%s, %d\n"
void graph_print_vertices(const graph& g); // every vertex in vertex_by_name order

}  // namespace zelka
