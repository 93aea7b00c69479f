// Network record operations: construction, ordering, lookups and printing.
#include "network/graph.hpp"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/error.hpp"

namespace zelka {

namespace {

[[noreturn]] void fail(const char* message) {
  zk_error("%s", message);
  zk_quit(1);
}

constexpr const char* vertex_set_message = "Error allocating vertex set by name/number. Not enough memory?";
constexpr const char* edge_set_message = "Error allocating edge set. Not enough memory?";

// Sizes both vertex views to n, keeping what fits; shrinking frees the vertices cut off.
void resize_vertex_views(graph& g, int32_t n) {
  try {
    const auto size = static_cast<std::size_t>(std::max(n, 0));
    g.vertex_by_number.resize(size);
    g.vertex_by_name.resize(size, nullptr);
  } catch (const std::bad_alloc&) {
    fail(vertex_set_message);
  } catch (const std::length_error&) {
    fail(vertex_set_message);
  }
  // A negative size leaves empty arrays, and the count says so.
  g.vertex_count = static_cast<int32_t>(g.vertex_by_name.size());
}

void resize_edges(graph& g, int32_t n) {
  try {
    g.edges.resize(static_cast<std::size_t>(std::max(n, 0)));
  } catch (const std::bad_alloc&) {
    fail(edge_set_message);
  } catch (const std::length_error&) {
    fail(edge_set_message);
  }
  g.edge_count = static_cast<int32_t>(g.edges.size());
}

// Entries that can be looked at: the count, but never more than the arrays hold.
int32_t stored_vertices(const graph& g) {
  return static_cast<int32_t>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(g.vertex_count, 0)), g.vertex_by_name.size()));
}

int32_t stored_edges(const graph& g) {
  return static_cast<int32_t>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(g.edge_count, 0)), g.edges.size()));
}

}  // namespace

std::unique_ptr<vertex> vertex_malloc(std::string_view name, int32_t number) {
  std::unique_ptr<vertex> v;
  try {
    v = std::make_unique<vertex>();
  } catch (const std::bad_alloc&) {
    fail("Error allocating vertex. Not enough memory?");
  }
  try {
    v->name.assign(name);
  } catch (const std::bad_alloc&) {
    fail("Error allocating vertex name. Not enough memory?");
  }
  v->number = number;
  return v;
}

void vertex_delete(std::unique_ptr<vertex> v) { v.reset(); }

std::unique_ptr<edge> edge_malloc(int32_t u, int32_t v) {
  try {
    return std::make_unique<edge>(edge{u, v});
  } catch (const std::bad_alloc&) {
    fail("Error allocating edge. Not enough memory?");
  }
}

void edge_delete(std::unique_ptr<edge> e) { e.reset(); }

std::unique_ptr<graph> graph_malloc() {
  try {
    return std::make_unique<graph>();
  } catch (const std::bad_alloc&) {
    fail("Error allocating graph. Not enough memory?");
  }
}

void graph_delete(std::unique_ptr<graph> g) { g.reset(); }

void graph_vertex_malloc(graph& g, int32_t n) {
  g.vertex_by_number.clear();
  g.vertex_by_name.clear();
  resize_vertex_views(g, n);
}

void graph_vertex_realloc(graph& g, int32_t n) { resize_vertex_views(g, n); }

void graph_edge_malloc(graph& g, int32_t n) {
  g.edges.clear();
  resize_edges(g, n);
}

void graph_edge_realloc(graph& g, int32_t n) { resize_edges(g, n); }

int vertex_cmp(const vertex& a, const vertex& b) {
  // std::string compares bytes as unsigned values, a proper prefix first: the strcmp order.
  const int c = a.name.compare(b.name);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int edge_cmp(const edge& a, const edge& b) {
  if (a.u != b.u) return a.u > b.u ? 1 : -1;
  if (a.v != b.v) return a.v > b.v ? 1 : -1;
  return 0;
}

void graph_sort_vertices(graph& g) {
  const int32_t n = stored_vertices(g);
  if (n < 2) return;
  // Stable and descending: equal names keep their reading order, as an insertion sort would.
  std::stable_sort(g.vertex_by_name.begin(), g.vertex_by_name.begin() + n,
                   [](const vertex* a, const vertex* b) { return vertex_cmp(*a, *b) > 0; });
}

void graph_sort_edges(graph& g) {
  const int32_t m = stored_edges(g);
  if (m < 2) return;
  std::stable_sort(g.edges.begin(), g.edges.begin() + m,
                   [](const edge& a, const edge& b) { return edge_cmp(a, b) > 0; });
}

int32_t graph_make_simple(graph& g) {
  const int32_t m = stored_edges(g);
  const auto n = static_cast<std::size_t>(std::max(g.vertex_count, 0));
  auto in_network = [n](int32_t x) { return x >= 0 && static_cast<std::size_t>(x) < n; };
  // The edges that are no self-loops, bucketed by their smaller end in their order (a counting
  // sort); within a bucket the first edge reaching a larger end is that pair's first occurrence,
  // and last[end] says which bucket reached it last. O(n + m), no comparison sort.
  std::vector<int32_t> bucket_end;
  std::vector<int32_t> order;
  std::vector<int32_t> last;
  std::vector<uint8_t> kept;
  try {
    bucket_end.assign(n + 1, 0);
    order.resize(static_cast<std::size_t>(m));
    last.assign(n, -1);
    kept.assign(static_cast<std::size_t>(m), 1);
  } catch (const std::bad_alloc&) {
    fail(edge_set_message);
  } catch (const std::length_error&) {
    fail(edge_set_message);
  }
  int32_t self_loops = 0;
  for (int32_t k = 0; k < m; ++k) {
    const edge& e = g.edges[static_cast<std::size_t>(k)];
    if (e.u == e.v) {
      kept[static_cast<std::size_t>(k)] = 0;
      ++self_loops;
    } else if (in_network(e.u) && in_network(e.v)) {
      ++bucket_end[static_cast<std::size_t>(std::min(e.u, e.v)) + 1];
    }
  }
  for (std::size_t x = 0; x < n; ++x) bucket_end[x + 1] += bucket_end[x];
  // Placing edge k at the front of its bucket's free room moves that bucket's start up; once every
  // edge is placed, bucket_end[x] is where bucket x ends.
  for (int32_t k = 0; k < m; ++k) {
    const edge& e = g.edges[static_cast<std::size_t>(k)];
    if (e.u == e.v || !in_network(e.u) || !in_network(e.v)) continue;
    order[static_cast<std::size_t>(bucket_end[static_cast<std::size_t>(std::min(e.u, e.v))]++)] = k;
  }
  int32_t repeats = 0;
  int32_t begin = 0;
  for (std::size_t x = 0; x < n; ++x) {
    const int32_t end = bucket_end[x];
    for (int32_t p = begin; p < end; ++p) {
      const int32_t k = order[static_cast<std::size_t>(p)];
      const edge& e = g.edges[static_cast<std::size_t>(k)];
      int32_t& reached = last[static_cast<std::size_t>(std::max(e.u, e.v))];
      if (reached == static_cast<int32_t>(x)) {
        kept[static_cast<std::size_t>(k)] = 0;
        ++repeats;
      } else {
        reached = static_cast<int32_t>(x);
      }
    }
    begin = end;
  }
  if (repeats + self_loops > 0) {
    std::size_t out = 0;
    for (int32_t k = 0; k < m; ++k) {
      if (kept[static_cast<std::size_t>(k)] != 0) g.edges[out++] = g.edges[static_cast<std::size_t>(k)];
    }
    // Only entries are cut: shrinking a vector never allocates.
    g.edges.erase(g.edges.begin() + static_cast<std::ptrdiff_t>(out), g.edges.begin() + m);
    g.edge_count = static_cast<int32_t>(out);
  }
  g.repeated_edges_dropped += repeats;
  g.self_loops_dropped += self_loops;
  return repeats + self_loops;
}

int32_t graph_find_vertex_number(const graph& g, std::string_view name) {
  int32_t lo = 0;
  int32_t hi = stored_vertices(g) - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = std::string_view(g.vertex_by_name[mid]->name).compare(name);
    if (c > 0) {
      lo = mid + 1;
    } else if (c < 0) {
      hi = mid - 1;
    } else {
      return g.vertex_by_name[mid]->number;
    }
  }
  return -1;
}

int32_t graph_find_vertex_number_unsorted(const graph& g, std::string_view name) {
  // Slots a builder has made room for but not yet filled are passed over.
  const int32_t n = stored_vertices(g);
  for (int32_t i = 0; i < n; ++i) {
    const vertex* v = g.vertex_by_name[i];
    if (v != nullptr && v->name == name) return v->number;
  }
  return -1;
}

const std::string& graph_find_vertex_name(const graph& g, int32_t number) {
  // A number outside the network (or an unfilled slot) has no name; the empty name keeps a
  // writer from reading past the array.
  static const std::string no_name;
  if (number < 0 || static_cast<std::size_t>(number) >= g.vertex_by_number.size() ||
      number >= g.vertex_count || g.vertex_by_number[number] == nullptr) {
    return no_name;
  }
  return g.vertex_by_number[number]->name;
}

int32_t graph_find_edge(const graph& g, const edge& key) {
  int32_t lo = 0;
  int32_t hi = stored_edges(g) - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = edge_cmp(g.edges[mid], key);
    if (c > 0) {
      lo = mid + 1;
    } else if (c < 0) {
      hi = mid - 1;
    } else {
      return mid;
    }
  }
  return -1;
}

int graph_is_edge(const graph& g, int32_t a, int32_t b, edge& scratch) {
  scratch = edge{a, b};
  if (graph_find_edge(g, scratch) >= 0) return 1;
  scratch = edge{b, a};
  return graph_find_edge(g, scratch) >= 0 ? 1 : 0;
}

void edge_print(const edge& e) { std::printf("(%d, %d)\n", e.u, e.v); }

void graph_print_edges(const graph& g) {
  const int32_t m = stored_edges(g);
  for (int32_t i = 0; i < m; ++i) edge_print(g.edges[i]);
}

void vertex_print(const vertex& v) { std::printf("%s, %d\n", v.name.c_str(), v.number); }

void graph_print_vertices(const graph& g) {
  const int32_t n = stored_vertices(g);
  for (int32_t i = 0; i < n; ++i) {
    if (g.vertex_by_name[i] != nullptr) vertex_print(*g.vertex_by_name[i]);
  }
}

}  // namespace zelka
