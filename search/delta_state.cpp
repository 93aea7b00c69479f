// The delta state: its full count, its fitness and the application of accepted moves.
#include "search/delta_state.hpp"

#include <algorithm>
#include <utility>

namespace zelka {

void delta_state_init(delta_state& state, const search_context& context, const std::vector<int32_t>& perm) {
  const pair_index& index = *context.index;
  const auto n = static_cast<std::size_t>(context.target_vertices);
  state.context = &context;
  // The image and its inverse are filled first, because the counting loop below looks up the
  // positions of neighbours and the conserved count reads images.
  state.image.assign(perm.begin(), perm.end());
  state.position.resize(n);
  for (std::size_t p = 0; p < n; ++p)
    state.position[static_cast<std::size_t>(state.image[p])] = static_cast<int32_t>(p);
  state.inside.assign(n, 0);
  int64_t induced_twice = 0;
  for (int32_t i = 0; i < context.source_vertices; ++i) {
    const int32_t h = state.image[static_cast<std::size_t>(i)];
    for (int32_t e = index.offsets[h]; e < index.offsets[h + 1]; ++e) {
      const int32_t z = index.neighbours[static_cast<std::size_t>(e)];
      if (z == h) continue;
      ++state.inside[static_cast<std::size_t>(z)];
      // An H edge between two images is reached once from each end, so it adds two here and the
      // total is halved below: a triangle of three images gives 6, hence induced = 3.
      induced_twice += state.position[static_cast<std::size_t>(z)] < context.source_vertices;
    }
  }
  state.induced = static_cast<int32_t>(induced_twice / 2);
  int32_t conserved = 0;
  for (const pair_index::pair& p : index.source_pairs) {
    if (p.r == p.c) continue;
    conserved +=
        static_cast<int32_t>(target_adjacent(context.adjacency, state.image[static_cast<std::size_t>(p.r)],
                                             state.image[static_cast<std::size_t>(p.c)]));
  }
  state.conserved = conserved;
  delta_state_refresh_node_sum(state);
  // Stamps start at zero and marked_rows::row raises the epoch to 1 before it stamps its first
  // row, so a cleared entry cannot pass for a neighbour.
  for (auto& marks : state.marks) marks.assign(n, 0u);
  state.mark_epoch = 0;
}

search_kernel search_kernel_choose(const search_context& context) {
  const target_adjacency& a = context.adjacency;
  // The limit is inclusive: 4096 rows of 64 words take 2097152 bytes, exactly the limit, and still
  // choose the matrix.
  return a.dense && a.bits.size() * sizeof(uint64_t) <= matrix_kernel_limit ? search_kernel::matrix
                                                                            : search_kernel::marks;
}

void delta_state_refresh_node_sum(delta_state& state) {
  const search_context& context = *state.context;
  state.node_sum = 0.0;
  if (context.settings->has_node_matrix == 0) return;
  for (int32_t i = 0; i < context.source_vertices; ++i)
    state.node_sum += delta_kernel::node_cell(context, i, state.image[static_cast<std::size_t>(i)]);
}

float delta_state_fitness(const delta_state& state) { return delta_fitness_after(state, move_change{}); }

// One more conserved edge also lowers source_edges + induced - conserved by one: with 10, 8 and 5
// that term goes from 13 to 12 while conserved goes from 5 to 6.
double delta_state_edge_unit(const delta_state& state) {
  move_change one;
  one.conserved = 1;
  return static_cast<double>(delta_fitness_after(state, one)) -
         static_cast<double>(delta_state_fitness(state));
}

move_change delta_of(const delta_state& state, int32_t i, int32_t j) {
  // The marked kernel is no choice here, since it writes stamps into the state and this one is
  // const.
  if (state.context->adjacency.dense)
    return delta_kernel::change_of(state, delta_kernel::dense_rows(state.context->adjacency), i, j);
  return delta_kernel::change_of(state, delta_kernel::hashed_rows(state.context->adjacency), i, j);
}

// The change must have been computed for this same (i, j) on the state as it stands now: its
// counts are added unchecked, and a move applied in between would make them stale.
void delta_apply(delta_state& state, int32_t i, int32_t j, const move_change& change) {
  const search_context& context = *state.context;
  int32_t* image = state.image.data();
  const int32_t a = image[i];
  const int32_t b = image[j];
  // A swap leaves the set of images as it was, so inside needs no update. In a move, a shared
  // neighbour of a and b is lowered and then raised, ending where it began.
  if (j >= context.source_vertices) {
    // a leaves the image and b enters it: their H neighbours lose and gain an image neighbour.
    const pair_index& index = *context.index;
    int32_t* inside = state.inside.data();
    for (int32_t e = index.offsets[a]; e < index.offsets[a + 1]; ++e)
      --inside[index.neighbours[static_cast<std::size_t>(e)]];
    for (int32_t e = index.offsets[b]; e < index.offsets[b + 1]; ++e)
      ++inside[index.neighbours[static_cast<std::size_t>(e)]];
  }
  image[i] = b;
  image[j] = a;
  state.position[static_cast<std::size_t>(b)] = i;
  state.position[static_cast<std::size_t>(a)] = j;
  state.conserved += change.conserved;
  state.induced += change.induced;
  state.node_sum += change.node;
}

}  // namespace zelka
