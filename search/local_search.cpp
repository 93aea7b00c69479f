// Hill climbing of children: on the fast deltas of the annealing engine, and on the exact move
// deltas of the slow twin (move_exchange).
#include "search/local_search.hpp"

#include <algorithm>
#include <utility>

namespace zelka {

namespace {

// Uniform integer in 0 .. bound-1 from a 31-bit draw.
int32_t below(random_source& rng, int32_t bound) {
  return static_cast<int32_t>(static_cast<uint32_t>(rng.draw()) % static_cast<uint32_t>(bound));
}

// Sets state to perm, which it takes over until the climb gives it back, and counts it: per G vertex x, its forward G neighbours are stamped, then
// every H neighbour z of x's image gains an image neighbour (inside), is an induced edge when it
// is an image (met from both ends), and a conserved one when its preimage was stamped by x.
// O(|V(H)| + |E(G)| + the H degrees of the images); the node sum as the twin sums it.
void climb_start(climb_state& climb, const search_context& context, std::vector<int32_t>& perm) {
  delta_state& state = climb.delta;
  const pair_index& index = *context.index;
  const auto n = static_cast<std::size_t>(context.target_vertices);
  const int32_t source_vertices = context.source_vertices;
  state.context = &context;
  // The permutation itself becomes the state's image for the climb (given back at its end).
  std::swap(state.image, perm);
  state.position.resize(n);
  for (std::size_t p = 0; p < n; ++p)
    state.position[static_cast<std::size_t>(state.image[p])] = static_cast<int32_t>(p);
  state.inside.assign(n, 0);
  // The marks keep counting their epochs from call to call; they are only sized here.
  for (auto& marks : state.marks)
    if (marks.size() != n) {
      marks.assign(n, 0u);
      state.mark_epoch = 0;
    }
  climb.source_stamps.assign(static_cast<std::size_t>(source_vertices) + 1, 0u);
  const int32_t* image = state.image.data();
  const int32_t* position = state.position.data();
  int32_t* inside = state.inside.data();
  uint32_t* stamps = climb.source_stamps.data();
  const int32_t* forward = index.source_forward.data();
  const int32_t* offsets = index.offsets.data();
  const int32_t* neighbours = index.neighbours.data();
  int32_t conserved = 0;
  int32_t induced_twice = 0;
  for (int32_t x = 0; x < source_vertices; ++x) {
    const auto owner = static_cast<uint32_t>(x) + 1;
    for (int32_t e = forward[x]; e < forward[x + 1]; ++e)
      stamps[index.source_pairs[static_cast<std::size_t>(e)].c] = owner;
    const int32_t h = image[x];
    for (int32_t e = offsets[h]; e < offsets[h + 1]; ++e) {
      const int32_t z = neighbours[e];
      ++inside[z];
      const int32_t p = position[z];
      const int32_t is_image = static_cast<int32_t>(p < source_vertices);
      induced_twice += is_image;
      conserved += is_image & static_cast<int32_t>(stamps[is_image ? p : source_vertices] == owner);
    }
  }
  state.conserved = conserved;
  state.induced = induced_twice / 2;
  delta_state_refresh_node_sum(state);
}

// The node change of the move (i, j) summed as move_exchange sums it, so that the node sums of the
// two climbs stay equal to the last bit.
double twin_node_change(const search_context& context, const int32_t* image, int32_t i, int32_t j) {
  const int32_t a = image[i];
  const int32_t b = image[j];
  double d = 0.0;
  d += delta_kernel::node_cell(context, i, b) - delta_kernel::node_cell(context, i, a);
  if (j < context.source_vertices)
    d += delta_kernel::node_cell(context, j, a) - delta_kernel::node_cell(context, j, b);
  return d;
}

template <class Adjacency>
void climb(climb_state& climb, const Adjacency& adjacency, int32_t attempts, random_source& rng) {
  delta_state& state = climb.delta;
  const search_context& context = *state.context;
  const bool node = context.settings->has_node_matrix != 0;
  float current = delta_state_fitness(state);
  for (int32_t k = 0; k < attempts; ++k) {
    int32_t i = 0;
    int32_t j = 0;
    if (!move_pick(*context.index, state.image.data(), state.position.data(), rng, &i, &j)) return;
    move_change change = delta_kernel::change_of(state, adjacency, i, j);
    if (node) change.node = twin_node_change(context, state.image.data(), i, j);
    const float next = delta_fitness_after(state, change);
    // NaN fitness (no edges to measure by) never counts as an improvement.
    if (next >= current) {
      current = next;
      delta_apply(state, i, j, change);
    } else if (node) {
      // The twin makes the move and takes it back: its node sum keeps that rounding.
      state.node_sum = (state.node_sum + change.node) - change.node;
    }
  }
}

}  // namespace

bool move_pick(const pair_index& index, const int32_t* image, const int32_t* position, random_source& rng,
               int32_t* i, int32_t* j) {
  const int32_t n = index.source_vertices;
  const int32_t m = index.target_vertices;
  if (n == 0 || m < 2) return false;
  *i = below(rng, n);
  if (rng.draw() & 1) {
    // Guided: next to the image of a G neighbour of i.
    const int32_t gfirst = index.source_offsets[*i];
    const int32_t gdegree = index.source_offsets[*i + 1] - gfirst;
    if (gdegree > 0) {
      const int32_t z = index.source_neighbours[static_cast<std::size_t>(gfirst + below(rng, gdegree))];
      const int32_t y = image[z];
      const int32_t hfirst = index.offsets[y];
      const int32_t hdegree = index.offsets[y + 1] - hfirst;
      if (hdegree > 0) {
        const int32_t h = index.neighbours[static_cast<std::size_t>(hfirst + below(rng, hdegree))];
        const int32_t p = position[h];
        if (p != *i) {
          *j = p;
          return true;
        }
      }
    }
  }
  do {
    *j = below(rng, m);
  } while (*j == *i);
  return true;
}

bool move_pick(const move_state& state, random_source& rng, int32_t* i, int32_t* j) {
  return move_pick(*state.index, state.perm->values.data(), state.position.data(), rng, i, j);
}

void local_search(alignment& a, const pair_index& index, const carrier& settings, int32_t attempts,
                  random_source& rng, move_state& state) {
  if (attempts <= 0) return;
  move_state_init(state, index, settings, *a.perm);
  float current = move_fitness(state);
  for (int32_t k = 0; k < attempts; ++k) {
    int32_t i = 0;
    int32_t j = 0;
    if (!move_pick(state, rng, &i, &j)) return;
    const move_delta d = move_exchange(state, i, j);
    const float next = move_fitness(state);
    // NaN fitness (no edges to measure by) never counts as an improvement.
    if (next >= current) {
      current = next;
    } else {
      move_undo(state, i, j, d);
    }
  }
}

void climb_state_reserve(climb_state& scratch, const search_context& context) {
  const auto n = static_cast<std::size_t>(context.target_vertices);
  delta_state& state = scratch.delta;
  state.position.resize(n);
  state.inside.resize(n);
  for (auto& marks : state.marks) marks.assign(n, 0u);
  state.mark_epoch = 0;
  scratch.source_stamps.resize(static_cast<std::size_t>(context.source_vertices) + 1);
}

climb_counts local_search_delta(alignment& a, const search_context& context, int32_t attempts,
                                random_source& rng, climb_state& scratch) {
  if (attempts <= 0) return {};
  climb_start(scratch, context, a.perm->values);
  // The matrix kernel is only chosen for a bit matrix.
  if (search_kernel_choose(context) == search_kernel::marks) {
    climb(scratch, delta_kernel::marked_rows(scratch.delta), attempts, rng);
  } else {
    climb(scratch, delta_kernel::dense_rows(context.adjacency), attempts, rng);
  }
  std::swap(scratch.delta.image, a.perm->values);
  const delta_state& state = scratch.delta;
  return {state.conserved, context.source_edges + state.induced - state.conserved};
}

}  // namespace zelka
