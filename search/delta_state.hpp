// Exact fitness changes of local moves without applying them: a permutation with its inverse, the
// number of image neighbours of every H vertex and the edge counts, kept up to date as moves are
// accepted. Counts are those of simple networks (search_context::simple).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alignment/fitness.hpp"
#include "search/search_context.hpp"

namespace zelka {

// image: the permutation (degree |V(H)|); entry i < |V(G)| is the image of G vertex i, the rest
// are the H vertices outside the image. position: its inverse. inside[h]: the H neighbours of h
// that are images (for every H vertex h, image or not). conserved: G edges mapped onto H edges;
// induced: H edges between two images; node_sum: the node matrix cells of the mapped pairs, summed
// in double precision (0 without a matrix).
struct delta_state {
  const search_context* context = nullptr;
  std::vector<int32_t> image;
  std::vector<int32_t> position;
  std::vector<int32_t> inside;
  int32_t conserved = 0;
  int32_t induced = 0;
  double node_sum = 0.0;
  // Scratch of the marked kernel (delta_kernel::marked_rows): two arrays of |V(H)| stamps and the
  // last stamp given. Contents carry no meaning between moves.
  std::vector<uint32_t> marks[2];
  uint32_t mark_epoch = 0;
};

// How the annealer tests H adjacency in its moves (the changes are the same either way):
// - matrix: the target_adjacency of the context (the bit matrix, or the hashed set);
// - marks: the H neighbours of the move's two H vertices stamped into the state's mark arrays, in
//   O(deg_H) per move, all in arrays of |V(H)| entries.
enum class search_kernel { matrix, marks };

// Bit matrices up to this size stay in a core's cache well enough to be the faster kernel
// (measured by bench/search/moves_bench: a 0.7 MB matrix beats the marks by about a tenth, a
// 10 MB one loses to them by half).
inline constexpr std::size_t matrix_kernel_limit = std::size_t{2} << 20;

// The faster kernel for the context: the matrix while it is a bit matrix within
// matrix_kernel_limit bytes, the marks otherwise.
search_kernel search_kernel_choose(const search_context& context);

// The change of the counts one move would make.
struct move_change {
  int32_t conserved = 0;
  int32_t induced = 0;
  double node = 0.0;
};

// Sets state to perm (|V(H)| values, a permutation) and counts it from scratch in
// O(|V(H)| + |E(G)| + |E(H)|). Reuses the state's storage.
void delta_state_init(delta_state& state, const search_context& context, const std::vector<int32_t>& perm);

// The fitness of the state's counts (fitness_from_counts, the node mean from node_sum).
float delta_state_fitness(const delta_state& state);

// The fitness gained by one more conserved edge at the state's counts (the image unchanged): the
// unit in which a loss of interactions is felt, and so the scale of the annealing temperature.
double delta_state_edge_unit(const delta_state& state);

// Sums the node cells again from the image, dropping the rounding the deltas have gathered.
void delta_state_refresh_node_sum(delta_state& state);

// The change of moving position i (< |V(G)|) onto position j (!= i, < |V(H)|) without making it:
// a swap of two images when j < |V(G)| in O(deg_G(i) + deg_G(j)), otherwise a move of i onto the
// unused H vertex image[j] in O(deg_G(i)).
move_change delta_of(const delta_state& state, int32_t i, int32_t j);

// Makes the move (i, j) whose change delta_of returned: O(1) for a swap, O(deg_H) of the two H
// vertices for a move onto an unused vertex.
void delta_apply(delta_state& state, int32_t i, int32_t j, const move_change& change);

// The fitness the state would have after a move with this change.
inline float delta_fitness_after(const delta_state& s, const move_change& change) {
  const search_context& cx = *s.context;
  const int32_t conserved = s.conserved + change.conserved;
  const int32_t induced = s.induced + change.induced;
  const float node_score = cx.settings->has_node_matrix != 0 ? static_cast<float>(s.node_sum + change.node) /
                                                                   static_cast<float>(cx.source_vertices)
                                                             : 0.0f;
  return fitness_from_counts(*cx.settings, conserved, induced, cx.source_edges + induced - conserved,
                             cx.source_edges, node_score)
      .score;
}

// The kernels of delta_of, for callers that pick the adjacency form once (Adjacency is
// dense_rows or hashed_rows below).
namespace delta_kernel {

// Rows of the bit matrix: the H vertices of a move are fixed, so each test is one bit of one row.
struct dense_rows {
  const uint64_t* bits;
  std::size_t words_per_row;
  explicit dense_rows(const target_adjacency& a) : bits(a.bits.data()), words_per_row(a.words_per_row) {}
  const uint64_t* row(int32_t r) const { return bits + static_cast<std::size_t>(r) * words_per_row; }
  static int32_t test(const uint64_t* row, int32_t c) {
    return static_cast<int32_t>((row[static_cast<uint32_t>(c) >> 6] >> (static_cast<uint32_t>(c) & 63u)) &
                                1u);
  }
};

// The hashed form: a row is its vertex number.
struct hashed_rows {
  const target_adjacency* adjacency;
  explicit hashed_rows(const target_adjacency& a) : adjacency(&a) {}
  struct row_ref {
    const target_adjacency* adjacency;
    int32_t r;
  };
  row_ref row(int32_t r) const { return {adjacency, r}; }
  static int32_t test(const row_ref& row, int32_t c) {
    return static_cast<int32_t>(target_adjacent(*row.adjacency, row.r, c));
  }
};

// Marks instead of the matrix: a row is made by stamping the H neighbours of its vertex into one
// of the state's two mark arrays, and a test reads the stamp. O(deg_H) per row, but every access
// stays in arrays of |V(H)| entries that a core's cache holds, where the bit matrix of a large H
// does not (search_kernel_choose). The rows of one move are made in pairs (first, second).
struct marked_rows {
  const int32_t* offsets;
  const int32_t* neighbours;
  delta_state* state;
  mutable int32_t next = 0;
  explicit marked_rows(delta_state& s)
      : offsets(s.context->index->offsets.data()),
        neighbours(s.context->index->neighbours.data()),
        state(&s) {}
  struct row_ref {
    const uint32_t* marks;
    uint32_t stamp;
  };
  row_ref row(int32_t r) const {
    if (next == 0 && ++state->mark_epoch == 0) {
      // The stamps wrapped around: start the marks afresh.
      std::fill(state->marks[0].begin(), state->marks[0].end(), 0u);
      std::fill(state->marks[1].begin(), state->marks[1].end(), 0u);
      state->mark_epoch = 1;
    }
    uint32_t* m = state->marks[next].data();
    next ^= 1;
    const uint32_t stamp = state->mark_epoch;
    for (int32_t e = offsets[r]; e < offsets[r + 1]; ++e) m[neighbours[e]] = stamp;
    return {m, stamp};
  }
  static int32_t test(const row_ref& row, int32_t c) {
    return static_cast<int32_t>(row.marks[c] == row.stamp);
  }
};

// The node similarity of G vertex g and H vertex h, dense cell or sparse table alike.
inline double node_cell(const search_context& cx, int32_t g, int32_t h) {
  return static_cast<double>(zelka::node_similarity(*cx.settings, cx.target_vertices)(g, h));
}

// Swap of the images of G vertices u and v: only conserved edges at u and v change. Each G
// neighbour x of u trades H(a, image x) for H(b, image x), and of v the reverse; the edge {u, v}
// itself stays on {a, b}, and the two loops count it twice as lost, so it is added back.
template <class Adjacency>
inline move_change swap_change(const delta_state& s, const Adjacency& adj, int32_t u, int32_t v) {
  const search_context& cx = *s.context;
  const pair_index& index = *cx.index;
  const int32_t* image = s.image.data();
  const int32_t* offsets = index.source_offsets.data();
  const int32_t* neighbours = index.source_neighbours.data();
  const int32_t a = image[u];
  const int32_t b = image[v];
  const auto row_a = adj.row(a);
  const auto row_b = adj.row(b);
  int32_t gain = 0;
  int32_t joined = 0;
  for (int32_t e = offsets[u]; e < offsets[u + 1]; ++e) {
    const int32_t x = neighbours[e];
    const int32_t y = image[x];
    gain += Adjacency::test(row_b, y) - Adjacency::test(row_a, y);
    joined |= static_cast<int32_t>(x == v);
  }
  for (int32_t e = offsets[v]; e < offsets[v + 1]; ++e) {
    const int32_t y = image[neighbours[e]];
    gain += Adjacency::test(row_a, y) - Adjacency::test(row_b, y);
  }
  gain += 2 * (joined & Adjacency::test(row_a, b));
  move_change c;
  c.conserved = gain;
  if (cx.settings->has_node_matrix != 0)
    c.node = node_cell(cx, u, b) - node_cell(cx, u, a) + node_cell(cx, v, a) - node_cell(cx, v, b);
  return c;
}

// Move of G vertex u from a onto the unused H vertex h at position j: each G neighbour x of u
// trades H(a, image x) for H(h, image x); the image loses a with its inside[a] induced edges and
// gains h with its edges into the rest of the image.
template <class Adjacency>
inline move_change unused_change(const delta_state& s, const Adjacency& adj, int32_t u, int32_t j) {
  const search_context& cx = *s.context;
  const pair_index& index = *cx.index;
  const int32_t* image = s.image.data();
  const int32_t* offsets = index.source_offsets.data();
  const int32_t* neighbours = index.source_neighbours.data();
  const int32_t a = image[u];
  const int32_t h = image[j];
  const auto row_a = adj.row(a);
  const auto row_h = adj.row(h);
  int32_t gain = 0;
  for (int32_t e = offsets[u]; e < offsets[u + 1]; ++e) {
    const int32_t y = image[neighbours[e]];
    gain += Adjacency::test(row_h, y) - Adjacency::test(row_a, y);
  }
  move_change c;
  c.conserved = gain;
  c.induced = s.inside[static_cast<std::size_t>(h)] - Adjacency::test(row_h, a) -
              s.inside[static_cast<std::size_t>(a)];
  if (cx.settings->has_node_matrix != 0) c.node = node_cell(cx, u, h) - node_cell(cx, u, a);
  return c;
}

template <class Adjacency>
inline move_change change_of(const delta_state& s, const Adjacency& adj, int32_t i, int32_t j) {
  return j < s.context->source_vertices ? swap_change(s, adj, i, j) : unused_change(s, adj, i, j);
}

}  // namespace delta_kernel

}  // namespace zelka
