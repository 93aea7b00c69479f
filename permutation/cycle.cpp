// Cycle representation, halving of cycles, and the cycle crossover that breeds a child half-way
// between two parents.
#include "permutation/cycle.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/error.hpp"

namespace zelka {

namespace {

[[noreturn]] void allocation_failed(const char* message) {
  zk_error("%s", message);
  zk_quit(1);
}

constexpr const char* cycle_data_message = "Error allocating cycle data. Not enough memory?";
constexpr const char* cycle_map_message = "Error allocating cycle map. Not enough memory?";

// Writes the cycles of p into out, which must be of p's degree, with visited (p's degree, all zero)
// marking the elements already placed. Each cycle is walked into the front of out, which is free
// because the cycles found so far sit at the back, and then stacked just before them; the first
// cycle found (the one holding 0) thus ends at the very back.
void decompose(int32_t* out, const int32_t* p, int32_t n, uint8_t* visited) {
  int32_t free_end = n;
  for (int32_t i = 0; i < n; ++i) {
    if (visited[i]) continue;
    int32_t length = 0;
    int32_t x = i;
    do {
      out[length++] = x;
      visited[x] = 1;
      x = p[x];
    } while (x != i);
    free_end -= length;
    // The ranges overlap when the cycle is the last one (or nearly); memmove copies as if through
    // a temporary.
    if (free_end != 0) std::memmove(out + free_end, out, static_cast<std::size_t>(length) * sizeof(int32_t));
  }
}

}  // namespace

std::unique_ptr<cycle_representation> cycle_representation_calloc(int32_t n) {
  try {
    auto c = std::make_unique<cycle_representation>();
    c->values.resize(static_cast<std::size_t>(n));
    std::iota(c->values.begin(), c->values.end(), 0);
    c->degree = n;
    return c;
  } catch (const std::bad_alloc&) {
    allocation_failed(cycle_data_message);
  }
}

void cycle_representation_delete(std::unique_ptr<cycle_representation> c) { c.reset(); }

int cycle_decomposition(cycle_representation& c, const permutation& p) {
  std::vector<uint8_t> visited;
  return cycle_decomposition(c, p, visited);
}

int cycle_decomposition(cycle_representation& c, const permutation& p, std::vector<uint8_t>& visited) {
  if (c.degree != p.degree) return degree_mismatch();
  try {
    // Reuses the caller's storage: no allocation once it has held p's degree.
    visited.assign(static_cast<std::size_t>(p.degree), 0);
  } catch (const std::bad_alloc&) {
    allocation_failed(cycle_map_message);
  }
  decompose(c.values.data(), p.values.data(), p.degree, visited.data());
  return 0;
}

int half_cycle(permutation& h, const cycle_representation& c, int32_t seed) {
  if (h.degree != c.degree) return degree_mismatch();
  const int32_t n = c.degree;
  const int32_t* values = c.values.data();
  int32_t* out = h.values.data();
  int32_t toggle = 0;  // flips at every cycle of even length; alternates which ones lose half
  int32_t k = 0;
  while (k < n) {
    const int32_t* a = values + k;  // the cycle a[0] .. a[e]
    const int32_t x = a[0];
    int32_t e = 0;
    while (k + e + 1 < n && a[e + 1] >= x) ++e;
    const int32_t length = e + 1;
    if (e == 0) {
      out[x] = x;
      ++k;
      continue;
    }
    if (e % 2 == 1) toggle = 1 - toggle;
    const int32_t cut = e / 2 + (e % 2) * toggle;  // elements that become fixed points
    // The anchor's offset; a negative seed is brought into range instead of reading before a.
    int32_t anchor = seed % length;
    if (anchor < 0) anchor += length;
    int32_t r = anchor;
    for (int32_t j = 0; j < cut; ++j) {
      if (++r == length) r = 0;
      out[a[r]] = a[r];
    }
    if (++r == length) r = 0;
    out[a[anchor]] = a[r];
    // The rest keep their links in the cycle; the last links back to the anchor.
    for (int32_t j = 0; j < e - cut; ++j) {
      const int32_t next = r + 1 == length ? 0 : r + 1;
      out[a[r]] = a[next];
      r = next;
    }
    k += length;
  }
  return 0;
}

void cycle_print(const cycle_representation& c) {
  // Degree 0 holds no cycle: only the closing line break, as an empty permutation prints.
  if (c.degree == 0) {
    std::printf("\n");
    return;
  }
  int32_t first = c.values[0];
  std::printf("(");
  for (int32_t k = 0; k < c.degree; ++k) {
    const int32_t x = c.values[static_cast<std::size_t>(k)];
    if (k > 0 && x < first) {
      std::printf(")(");
      first = x;
    }
    std::printf("%d ", x);
  }
  std::printf(")\n");
}

std::unique_ptr<tensor_aux_space> tensor_aux_space_malloc(int32_t n) {
  std::unique_ptr<tensor_aux_space> space;
  try {
    space = std::make_unique<tensor_aux_space>();
  } catch (const std::bad_alloc&) {
    allocation_failed("Error allocating auxiliary space. Not enough memory?");
  }
  space->quotient = permutation_calloc(n);
  space->cycles = cycle_representation_calloc(n);
  space->half = permutation_calloc(n);
  try {
    // Sized once here so that the decompositions of the crossover allocate nothing.
    space->visited.assign(static_cast<std::size_t>(n), 0);
    if (n <= narrow_crossover_limit) {
      space->narrow.resize(2 * static_cast<std::size_t>(std::max(n, 0)));
    } else {
      space->wide.resize(2 * static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    allocation_failed(cycle_map_message);
  }
  return space;
}

void tensor_aux_space_delete(std::unique_ptr<tensor_aux_space> space) { space.reset(); }

void tensor(permutation& child, const permutation& f, const permutation& s, tensor_aux_space& space,
            random_source& rng) {
  permutation& quotient = *space.quotient;
  permutation& half = *space.half;
  int failed = right_division(quotient, s, f);
  failed |= cycle_decomposition(*space.cycles, quotient, space.visited);
  // One draw per child, whatever the steps above reported, so the caller's stream stays in step.
  const int32_t seed = rng.draw();
  failed |= half_cycle(half, *space.cycles, seed);
  // After a mismatch in an earlier step the half is stale: the child is then left alone, but a
  // mismatch of the child or the first parent is still reported by the product itself.
  if (!failed || half.degree != f.degree || half.degree != child.degree) product(child, half, f);
}

namespace {

// The crossover of tensor_in_place with entries of type V (uint16_t up to narrow_crossover_limit
// elements, where the arrays of one crossover stay in a core's first-level cache, else uint32_t):
// q the quotient, then the half in place; order the cycles in the order they are walked; records
// the (start in order, length) of every cycle longer than 1.
template <typename V>
void cross_in_place(int32_t* out, const int32_t* fv, const int32_t* sv, int32_t n, V* q, V* order,
                    int32_t* records, int32_t seed, int32_t cached) {
  constexpr V visited = static_cast<V>(V{1} << (sizeof(V) * 8 - 1));
  for (int32_t i = 0; i < n; ++i) q[fv[i]] = static_cast<V>(sv[i]);

  // The one walk along the cycles, from their smallest elements in increasing order; walked
  // entries carry the visited bit. Fixed points are left as they are: h keeps them.
  int32_t count = 0;
  int32_t end = 0;
  for (int32_t i = 0; i < n; ++i) {
    const V v = q[i];
    if ((v & visited) != 0 || v == static_cast<V>(i)) continue;
    const int32_t start = end;
    V x = static_cast<V>(i);
    do {
      order[end++] = x;
      const V next = q[x];
      q[x] = static_cast<V>(next | visited);
      x = next;
    } while (x != static_cast<V>(i));
    records[2 * count] = start;
    records[2 * count + 1] = end - start;
    ++count;
  }

  // The halving of half_cycle over the cycles in the order of the cycle layout (decreasing
  // smallest elements: the records backwards), written over the walked entries of q.
  int32_t toggle = 0;
  for (int32_t r = count - 1; r >= 0; --r) {
    const V* a = order + records[2 * r];
    const int32_t length = records[2 * r + 1];
    const int32_t e = length - 1;
    if (e % 2 == 1) toggle = 1 - toggle;
    const int32_t cut = e / 2 + (e % 2) * toggle;  // elements that become fixed points
    int32_t anchor = seed % length;
    if (anchor < 0) anchor += length;
    // half_cycle's steps from the anchor, cut fixed points then the links of the rest, as runs of
    // positions in the cycle that do not wrap around its end. The fixed points are the positions
    // anchor + 1 .. anchor + cut (around the end), the anchor maps to the one after them, and the
    // positions from there on to the one before the anchor (around the end) link to their next.
    const int32_t fixed_end = anchor + 1 + cut;  // not wrapped: below 2 x length
    const auto fix = [q, a](int32_t from, int32_t to) {
      for (int32_t p = from; p < to; ++p) q[a[p]] = a[p];
    };
    const auto link = [q, a](int32_t from, int32_t to) {
      for (int32_t p = from; p < to; ++p) q[a[p]] = a[p + 1];
    };
    if (fixed_end < length) {
      fix(anchor + 1, fixed_end);
      q[a[anchor]] = a[fixed_end];
      link(fixed_end, length - 1);
      q[a[length - 1]] = a[0];
      link(0, anchor);
    } else {
      fix(anchor + 1, length);
      fix(0, fixed_end - length);
      q[a[anchor]] = a[fixed_end - length];
      link(fixed_end - length, anchor);
    }
  }

  // The child: its first `cached` entries through the caches, the rest past them where the
  // processor has stores that do so.
  int32_t i = 0;
#if defined(__SSE2__)
  const int32_t head = std::clamp(cached, 0, n);
  for (; i < head; ++i) out[i] = static_cast<int32_t>(q[fv[i]]);
  if (i < n) {
    for (; i < n && reinterpret_cast<uintptr_t>(out + i) % 16 != 0; ++i) out[i] = static_cast<int32_t>(q[fv[i]]);
    for (; i + 4 <= n; i += 4) {
      const __m128i four = _mm_set_epi32(static_cast<int32_t>(q[fv[i + 3]]), static_cast<int32_t>(q[fv[i + 2]]),
                                         static_cast<int32_t>(q[fv[i + 1]]), static_cast<int32_t>(q[fv[i]]));
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), four);
    }
    // Ordered before any later store, so that whoever is told the child is bred sees all of it.
    _mm_sfence();
  }
#else
  (void)cached;
#endif
  for (; i < n; ++i) out[i] = static_cast<int32_t>(q[fv[i]]);
}

}  // namespace

void tensor_in_place(permutation& child, const permutation& f, const permutation& s, tensor_aux_space& space,
                     random_source& rng, int32_t cached) {
  const int32_t n = f.degree;
  if (s.degree != n || child.degree != n || space.quotient->degree != n || space.cycles->degree != n ||
      space.half->degree != n) {
    tensor(child, f, s, space, rng);
    return;
  }
  const int32_t seed = rng.draw();
  // At most n / 2 cycles are longer than 1: their records fit the n entries of the cycles array.
  int32_t* records = space.cycles->values.data();
  const auto entries = 2 * static_cast<std::size_t>(n);
  if (n <= narrow_crossover_limit && space.narrow.size() == entries) {
    uint16_t* narrow = space.narrow.data();
    cross_in_place<uint16_t>(child.values.data(), f.values.data(), s.values.data(), n, narrow, narrow + n,
                             records, seed, cached);
  } else if (space.wide.size() == entries) {
    uint32_t* wide = space.wide.data();
    cross_in_place<uint32_t>(child.values.data(), f.values.data(), s.values.data(), n, wide, wide + n,
                             records, seed, cached);
  } else {
    // A scratch record without the arrays of the walk (not made by tensor_aux_space_malloc).
    given_draw again(seed);
    tensor(child, f, s, space, again);
  }
}

void tensor_in_place(permutation& child, const permutation& f, const permutation& s, tensor_aux_space& space,
                     random_source& rng) {
  tensor_in_place(child, f, s, space, rng, f.degree);
}

}  // namespace zelka
