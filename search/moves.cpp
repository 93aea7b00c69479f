// Exact count deltas of local moves: only pairs touching the two H vertices a move changes can
// change their composite value or their membership in the image.
#include "search/moves.hpp"

#include <utility>

#include "alignment/fitness.hpp"

namespace zelka {

namespace {

struct counts {
  int32_t conserved = 0;
  int32_t union_edges = 0;
};

// Counts, among the pairs touching H vertex a or b (each pair once), those between two images:
// union when the composite value (H multiplicity plus mapped G multiplicity) is positive,
// conserved when it is at least 2.
counts local_counts(const move_state& s, int32_t a, int32_t b) {
  const pair_index& index = *s.index;
  const int32_t source_vertices = index.source_vertices;
  const int32_t* image = s.perm->values.data();
  counts out;
  const int32_t ends[2] = {a, b};
  for (int k = 0; k < 2; ++k) {
    const int32_t x = ends[k];
    if (k == 1 && b == a) break;
    const int32_t px = s.position[static_cast<std::size_t>(x)];
    if (px >= source_vertices) continue;  // x is not an image: no pair touching it counts
    // Pairs with at least one H edge.
    for (int32_t e = index.offsets[x]; e < index.offsets[x + 1]; ++e) {
      const int32_t y = index.neighbours[static_cast<std::size_t>(e)];
      if (k == 1 && y == a) continue;  // the pair {a, b} was counted from a
      const int32_t py = s.position[static_cast<std::size_t>(y)];
      if (py >= source_vertices) continue;
      const int32_t w =
          index.neighbour_counts[static_cast<std::size_t>(e)] + pair_index_source_count(index, px, py);
      ++out.union_edges;
      out.conserved += w >= 2;
    }
    // Pairs that only mapped G edges make.
    for (int32_t e = index.source_offsets[px]; e < index.source_offsets[px + 1]; ++e) {
      const int32_t y = image[index.source_neighbours[static_cast<std::size_t>(e)]];
      if (k == 1 && y == a) continue;
      if (pair_index_target_count(index, x, y) > 0) continue;  // counted with the H edges
      ++out.union_edges;
      out.conserved += index.source_neighbour_counts[static_cast<std::size_t>(e)] >= 2;
    }
  }
  return out;
}

double node_cell(const move_state& s, int32_t g, int32_t h) {
  return zelka::node_similarity(*s.settings, s.index->target_vertices)(g, h);
}

void exchange(move_state& s, int32_t i, int32_t j) {
  int32_t* image = s.perm->values.data();
  std::swap(image[i], image[j]);
  s.position[static_cast<std::size_t>(image[i])] = i;
  s.position[static_cast<std::size_t>(image[j])] = j;
}

}  // namespace

void move_state_init(move_state& state, const pair_index& index, const carrier& settings, permutation& perm) {
  state.index = &index;
  state.settings = &settings;
  state.perm = &perm;
  state.position.assign(static_cast<std::size_t>(perm.degree), 0);
  for (int32_t i = 0; i < perm.degree; ++i) state.position[static_cast<std::size_t>(perm.values[i])] = i;
  pair_index_count(index, perm, state.count_scratch, &state.conserved, &state.union_edges);
  state.node_sum = 0.0;
  if (settings.has_node_matrix) {
    for (int32_t i = 0; i < index.source_vertices; ++i) state.node_sum += node_cell(state, i, perm.values[i]);
  }
}

move_delta move_exchange(move_state& state, int32_t i, int32_t j) {
  const int32_t a = state.perm->values[i];
  const int32_t b = state.perm->values[j];
  const counts before = local_counts(state, a, b);
  exchange(state, i, j);
  const counts after = local_counts(state, a, b);
  move_delta d;
  d.conserved = after.conserved - before.conserved;
  d.union_edges = after.union_edges - before.union_edges;
  if (state.settings->has_node_matrix) {
    const int32_t n = state.index->source_vertices;
    if (i < n) d.node += node_cell(state, i, b) - node_cell(state, i, a);
    if (j < n) d.node += node_cell(state, j, a) - node_cell(state, j, b);
  }
  state.conserved += d.conserved;
  state.union_edges += d.union_edges;
  state.node_sum += d.node;
  return d;
}

void move_undo(move_state& state, int32_t i, int32_t j, const move_delta& delta) {
  exchange(state, i, j);
  state.conserved -= delta.conserved;
  state.union_edges -= delta.union_edges;
  state.node_sum -= delta.node;
}

float move_fitness(const move_state& state) {
  const carrier& c = *state.settings;
  const int32_t edges = state.index->source_edge_count;
  const int32_t induced = state.conserved + state.union_edges - edges;
  const float node_score = c.has_node_matrix ? static_cast<float>(state.node_sum) /
                                                   static_cast<float>(state.index->source_vertices)
                                             : 0.0f;
  return fitness_from_counts(c, state.conserved, induced, state.union_edges, edges, node_score).score;
}

}  // namespace zelka
