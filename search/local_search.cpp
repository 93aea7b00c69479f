// Hill climbing of children over the exact move deltas of the slow twin (move_exchange).
#include "search/local_search.hpp"

namespace zelka {

namespace {

// Uniform integer in 0 .. bound-1 from a 31-bit draw.
int32_t below(random_source& rng, int32_t bound) {
  return static_cast<int32_t>(static_cast<uint32_t>(rng.draw()) % static_cast<uint32_t>(bound));
}

}  // namespace

bool move_pick(const move_state& state, random_source& rng, int32_t* i, int32_t* j) {
  const pair_index& index = *state.index;
  const int32_t n = index.source_vertices;
  const int32_t m = index.target_vertices;
  if (n == 0 || m < 2) return false;
  const int32_t* image = state.perm->values.data();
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
        const int32_t p = state.position[static_cast<std::size_t>(h)];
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

}  // namespace zelka
