// Exact edge counts from a shared pair index: one pass over H's distinct pairs with image marks,
// and one adjacency lookup per distinct G pair.
#include "alignment/pair_index.hpp"

#include <algorithm>
#include <new>

#include "cli/error.hpp"

namespace {

using pair = pair_index::pair;

bool pair_less(const pair& a, const pair& b) { return a.r != b.r ? a.r < b.r : a.c < b.c; }

// Sorted distinct unordered pairs of a network's edges with their multiplicities.
std::vector<pair> distinct_pairs(const graph& g) {
  std::vector<pair> all;
  all.reserve(static_cast<std::size_t>(g.edge_count));
  for (int32_t k = 0; k < g.edge_count; ++k) {
    const edge& e = g.edges[k];
    all.push_back(e.u <= e.v ? pair{e.u, e.v, 1} : pair{e.v, e.u, 1});
  }
  std::sort(all.begin(), all.end(), pair_less);
  std::vector<pair> out;
  for (const pair& p : all) {
    if (!out.empty() && out.back().r == p.r && out.back().c == p.c) {
      ++out.back().count;
    } else {
      out.push_back(p);
    }
  }
  return out;
}

// Both directions of every distinct pair (a self-loop once), sorted: rows of increasing neighbours.
void build_adjacency(const std::vector<pair>& pairs, int32_t vertices, std::vector<int32_t>& offsets,
                     std::vector<int32_t>& neighbours, std::vector<int32_t>& counts) {
  std::vector<pair> directed;
  directed.reserve(2 * pairs.size());
  for (const pair& p : pairs) {
    directed.push_back(p);
    if (p.c != p.r) directed.push_back(pair{p.c, p.r, p.count});
  }
  std::sort(directed.begin(), directed.end(), pair_less);
  const auto n = static_cast<std::size_t>(vertices);
  offsets.assign(n + 1, 0);
  for (const pair& p : directed) ++offsets[static_cast<std::size_t>(p.r) + 1];
  for (std::size_t v = 0; v < n; ++v) offsets[v + 1] += offsets[v];
  neighbours.clear();
  counts.clear();
  neighbours.reserve(directed.size());
  counts.reserve(directed.size());
  for (const pair& p : directed) {
    neighbours.push_back(p.c);
    counts.push_back(p.count);
  }
}

int32_t row_lookup(const std::vector<int32_t>& offsets, const std::vector<int32_t>& neighbours,
                   const std::vector<int32_t>& counts, int32_t r, int32_t c) {
  const int32_t* first = neighbours.data() + offsets[static_cast<std::size_t>(r)];
  const int32_t* last = neighbours.data() + offsets[static_cast<std::size_t>(r) + 1];
  const int32_t* it = std::lower_bound(first, last, c);
  if (it == last || *it != c) return 0;
  return counts[static_cast<std::size_t>(it - neighbours.data())];
}

}  // namespace

std::shared_ptr<const pair_index> pair_index_build(const graph& G, const graph& H) {
  try {
    auto index = std::make_shared<pair_index>();
    index->target_vertices = H.vertex_count;
    index->source_vertices = G.vertex_count;
    index->source_edge_count = G.edge_count;
    index->target_pairs = distinct_pairs(H);
    index->source_pairs = distinct_pairs(G);

    build_adjacency(index->target_pairs, H.vertex_count, index->offsets, index->neighbours,
                    index->neighbour_counts);
    build_adjacency(index->source_pairs, G.vertex_count, index->source_offsets, index->source_neighbours,
                    index->source_neighbour_counts);
    return index;
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
}

int32_t pair_index_target_count(const pair_index& index, int32_t r, int32_t c) {
  return row_lookup(index.offsets, index.neighbours, index.neighbour_counts, r, c);
}

int32_t pair_index_source_count(const pair_index& index, int32_t x, int32_t y) {
  return row_lookup(index.source_offsets, index.source_neighbours, index.source_neighbour_counts, x, y);
}

void pair_index_count(const pair_index& index, const permutation& perm, std::vector<uint8_t>& marks,
                      int32_t* conserved_out, int32_t* union_out) {
  const int32_t* image = perm.values.data();
  marks.assign(static_cast<std::size_t>(index.target_vertices), 0);
  for (int32_t i = 0; i < index.source_vertices; ++i) marks[image[i]] = 1;

  int32_t conserved = 0;
  int32_t union_count = 0;
  // H pairs between two images: each is one union entry, conserved by itself when repeated.
  for (const pair& p : index.target_pairs) {
    if (marks[p.r] & marks[p.c]) {
      ++union_count;
      conserved += p.count > 1;
    }
  }
  // Each distinct G pair lands on a distinct H pair (the mapping is injective).
  for (const pair& p : index.source_pairs) {
    int32_t r = image[p.r];
    int32_t c = image[p.c];
    if (r > c) std::swap(r, c);
    const int32_t h = pair_index_target_count(index, r, c);
    if (h == 0) {
      ++union_count;
      conserved += p.count > 1;
    } else if (h == 1) {
      ++conserved;  // already in the union; one H edge plus at least one G edge
    }
  }
  *conserved_out = conserved;
  *union_out = union_count;
}
