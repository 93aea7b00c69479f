// Exact edge counts from a shared pair index: per G vertex, one pass over the H adjacency of its
// image and over its own G adjacency.
#include "alignment/pair_index.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "common/error.hpp"

namespace zelka {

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

constexpr int32_t narrow_limit = 1 << 15;

uint32_t pack(int32_t vertex, int32_t count) {
  return (static_cast<uint32_t>(vertex) << 1) | static_cast<uint32_t>(count > 1);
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

std::shared_ptr<const pair_index> pair_index_build(const graph& G, const graph& H, bool narrow_allowed) {
  if (G.vertex_count >= pair_index_vertex_limit || H.vertex_count >= pair_index_vertex_limit) return nullptr;
  try {
    auto index = std::make_shared<pair_index>();
    index->target_vertices = H.vertex_count;
    index->source_vertices = G.vertex_count;
    index->source_edge_count = G.edge_count;
    index->target_pairs = distinct_pairs(H);
    index->source_pairs = distinct_pairs(G);

    build_adjacency(index->target_pairs, H.vertex_count, index->offsets, index->neighbours,
                    index->neighbour_counts);
    const auto plain = [](const std::vector<pair>& pairs) {
      return std::all_of(pairs.begin(), pairs.end(),
                         [](const pair& p) { return p.count == 1 && p.r != p.c; });
    };
    index->simple = plain(index->target_pairs) && plain(index->source_pairs);
    // Vertex numbers below 2^15 fit the narrow forms, which halve the counting's working set.
    index->narrow = narrow_allowed && H.vertex_count < narrow_limit && G.vertex_count < narrow_limit;
    if (index->narrow) {
      index->narrow_adjacency.reserve(index->neighbours.size());
      for (std::size_t e = 0; e < index->neighbours.size(); ++e)
        index->narrow_adjacency.push_back(
            static_cast<uint16_t>(pack(index->neighbours[e], index->neighbour_counts[e])));
      index->narrow_forward.reserve(index->source_pairs.size());
      for (const pair& p : index->source_pairs)
        index->narrow_forward.push_back(static_cast<uint16_t>(pack(p.c, p.count)));
    } else {
      index->packed_adjacency.reserve(index->neighbours.size());
      for (std::size_t e = 0; e < index->neighbours.size(); ++e)
        index->packed_adjacency.push_back(pack(index->neighbours[e], index->neighbour_counts[e]));
      index->packed_forward.reserve(index->source_pairs.size());
      for (const pair& p : index->source_pairs) index->packed_forward.push_back(pack(p.c, p.count));
    }
    index->source_forward.assign(static_cast<std::size_t>(G.vertex_count) + 1, 0);
    for (const pair& p : index->source_pairs) ++index->source_forward[static_cast<std::size_t>(p.r) + 1];
    for (std::size_t x = 0; x < static_cast<std::size_t>(G.vertex_count); ++x)
      index->source_forward[x + 1] += index->source_forward[x];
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

namespace {

template <typename Entry>
void count_with(const pair_index& index, const Entry* h_adjacency, const Entry* g_pairs,
                const permutation& perm, pair_count_scratch& scratch, int32_t* conserved_out,
                int32_t* union_out) {
  const auto target_vertices = static_cast<std::size_t>(index.target_vertices);
  const int32_t source_vertices = index.source_vertices;
  const int32_t* image = perm.values.data();
  // Owners are epoch + x + 1 for G vertex x, in 31 bits; restart the stamps before they would wrap.
  constexpr uint32_t owner_limit = 0x7fffffffu;
  if (scratch.stamps.size() != target_vertices ||
      scratch.epoch > owner_limit - static_cast<uint32_t>(source_vertices) - 1) {
    scratch.stamps.assign(target_vertices, 0);
    scratch.epoch = 0;
  }
  scratch.marks.assign(target_vertices, 0);
  uint8_t* marks = scratch.marks.data();
  for (int32_t i = 0; i < source_vertices; ++i) marks[image[i]] = 1;
  uint32_t* stamps = scratch.stamps.data();
  const int32_t* h_offsets = index.offsets.data();
  const int32_t* forward = index.source_forward.data();

  int32_t conserved = 0;
  int32_t union_count = 0;
  // The rows of the images are scattered over H's adjacency: ask for them a few vertices ahead.
  constexpr int32_t ahead = 4;
  for (int32_t x = 0; x < source_vertices; ++x) {
    if (x + ahead < source_vertices) __builtin_prefetch(h_adjacency + h_offsets[image[x + ahead]]);
    const int32_t h = image[x];
    const uint32_t owner = scratch.epoch + static_cast<uint32_t>(x) + 1;
    // H pairs {h, z} with z >= h between two images: one union entry each, conserved by
    // themselves when repeated. Every H neighbour of h is stamped for the G pairs below.
    for (int32_t e = h_offsets[h]; e < h_offsets[h + 1]; ++e) {
      const uint32_t entry = h_adjacency[e];
      const auto z = static_cast<int32_t>(entry >> 1);
      const uint32_t repeated = entry & 1u;
      stamps[z] = (owner << 1) | repeated;
      const uint32_t inside = static_cast<uint32_t>(z >= h) & marks[z];
      union_count += static_cast<int32_t>(inside);
      conserved += static_cast<int32_t>(inside & repeated);
    }
    // G pairs {x, y} with y >= x: each lands on a distinct H pair {h, image[y]} between images.
    // Without an H edge there, the pair is a union entry of its own, conserved when the G edge is
    // repeated; on a single H edge it is conserved (repeated H pairs were counted above).
    // Counted without branches: whether a pair is conserved is as good as random.
    for (int32_t e = forward[x]; e < forward[x + 1]; ++e) {
      const uint32_t entry = g_pairs[e];
      const uint32_t stamp = stamps[image[entry >> 1]];
      const uint32_t hit = static_cast<uint32_t>((stamp >> 1) == owner);
      union_count += static_cast<int32_t>(1u - hit);
      conserved += static_cast<int32_t>((hit & ~stamp & 1u) | ((1u - hit) & entry & 1u));
    }
  }
  scratch.epoch += static_cast<uint32_t>(source_vertices) + 1;
  *conserved_out = conserved;
  *union_out = union_count;
}

// The simple path: per G vertex x, its forward G neighbours y are stamped with x's owner at y + 1,
// then every H neighbour z of x's image counts as induced when it is an image, and as conserved
// when its preimage carries x's stamp. Preimages are stored plus 1, so 0 (no preimage) meets the
// slot 0 of the stamps, which is never stamped.
template <typename Entry>
void count_simple_with(const pair_index& index, const Entry* h_adjacency, const Entry* g_pairs,
                       const permutation& perm, Entry* preimages, pair_count_scratch& scratch,
                       int32_t* conserved_out, int32_t* union_out) {
  const auto target_vertices = static_cast<std::size_t>(index.target_vertices);
  const int32_t source_vertices = index.source_vertices;
  const int32_t* image = perm.values.data();
  const auto stamp_slots = static_cast<std::size_t>(source_vertices) + 1;
  if (scratch.source_stamps.size() != stamp_slots ||
      scratch.source_epoch > UINT32_MAX - static_cast<uint32_t>(source_vertices) - 1) {
    scratch.source_stamps.assign(stamp_slots, 0);
    scratch.source_epoch = 0;
  }
  std::fill(preimages, preimages + target_vertices, Entry{0});
  for (int32_t x = 0; x < source_vertices; ++x) preimages[image[x]] = static_cast<Entry>(x + 1);
  // Locals, so that the stores into the stamps cannot be taken to change them.
  uint32_t* __restrict stamps = scratch.source_stamps.data();
  const Entry* __restrict pre = preimages;
  const int32_t* __restrict h_offsets = index.offsets.data();
  const int32_t* __restrict forward = index.source_forward.data();
  const uint32_t epoch = scratch.source_epoch;

  int32_t conserved = 0;
  int32_t inside_twice = 0;
  constexpr int32_t ahead = 4;
  for (int32_t x = 0; x < source_vertices; ++x) {
    if (x + ahead < source_vertices) __builtin_prefetch(h_adjacency + h_offsets[image[x + ahead]]);
    const uint32_t owner = epoch + static_cast<uint32_t>(x) + 1;
    const int32_t g_end = forward[x + 1];
    for (int32_t e = forward[x]; e < g_end; ++e) stamps[(g_pairs[e] >> 1) + 1u] = owner;
    const int32_t h = image[x];
    const int32_t h_end = h_offsets[h + 1];
    // Counted without branches: whether a neighbour is an image, or conserved, is as good as random.
    for (int32_t e = h_offsets[h]; e < h_end; ++e) {
      const uint32_t p = pre[h_adjacency[e] >> 1];
      inside_twice += static_cast<int32_t>(p != 0);
      conserved += static_cast<int32_t>(stamps[p] == owner);
    }
  }
  scratch.source_epoch = epoch + static_cast<uint32_t>(source_vertices) + 1;
  const int32_t induced = inside_twice / 2;
  *conserved_out = conserved;
  *union_out = index.source_edge_count + induced - conserved;
}

}  // namespace

void pair_count_scratch_reserve(pair_count_scratch& scratch, const pair_index& index) {
  const auto target_vertices = static_cast<std::size_t>(index.target_vertices);
  scratch.marks.resize(target_vertices);
  scratch.stamps.assign(target_vertices, 0);
  scratch.epoch = 0;
  if (!index.simple) return;
  if (index.narrow) {
    scratch.preimages.resize(target_vertices);
  } else {
    scratch.wide_preimages.resize(target_vertices);
  }
  scratch.source_stamps.assign(static_cast<std::size_t>(index.source_vertices) + 1, 0);
  scratch.source_epoch = 0;
}

void pair_index_count_general(const pair_index& index, const permutation& perm, pair_count_scratch& scratch,
                              int32_t* conserved_out, int32_t* union_out) {
  if (index.narrow) {
    count_with(index, index.narrow_adjacency.data(), index.narrow_forward.data(), perm, scratch,
               conserved_out, union_out);
  } else {
    count_with(index, index.packed_adjacency.data(), index.packed_forward.data(), perm, scratch,
               conserved_out, union_out);
  }
}

void pair_index_count_simple(const pair_index& index, const permutation& perm, pair_count_scratch& scratch,
                             int32_t* conserved_out, int32_t* union_out) {
  const auto target_vertices = static_cast<std::size_t>(index.target_vertices);
  if (index.narrow) {
    if (scratch.preimages.size() != target_vertices) scratch.preimages.resize(target_vertices);
    count_simple_with(index, index.narrow_adjacency.data(), index.narrow_forward.data(), perm,
                      scratch.preimages.data(), scratch, conserved_out, union_out);
  } else {
    if (scratch.wide_preimages.size() != target_vertices) scratch.wide_preimages.resize(target_vertices);
    count_simple_with(index, index.packed_adjacency.data(), index.packed_forward.data(), perm,
                      scratch.wide_preimages.data(), scratch, conserved_out, union_out);
  }
}

void pair_index_count(const pair_index& index, const permutation& perm, pair_count_scratch& scratch,
                      int32_t* conserved_out, int32_t* union_out) {
  if (index.simple) {
    pair_index_count_simple(index, perm, scratch, conserved_out, union_out);
  } else {
    pair_index_count_general(index, perm, scratch, conserved_out, union_out);
  }
}

}  // namespace zelka
