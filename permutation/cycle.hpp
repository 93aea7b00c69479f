// The cycle representation of a permutation and the halving cycle crossover.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "permutation/permutation.hpp"
#include "permutation/random.hpp"

namespace zelka {

// Elements 0 .. degree-1 grouped by cycle: each cycle starts at its smallest element m and
// continues m, s(m), s(s(m)), ...; cycles come in decreasing order of their smallest elements, so
// a position starts a new cycle exactly when its value is smaller than its cycle's first value.
struct cycle_representation {
  std::vector<int32_t> values;
  int32_t degree = 0;
};

// Array of n elements holding 0 .. n-1 (a placeholder). "Error allocating cycle data. Not enough
// memory?" on failure.
std::unique_ptr<cycle_representation> cycle_representation_calloc(int32_t n);
void cycle_representation_delete(std::unique_ptr<cycle_representation> c);

// Writes the representation of p into c (status 0, or 1 on a degree mismatch). Allocates its
// visited flags afresh ("Error allocating cycle map. Not enough memory?").
int cycle_decomposition(cycle_representation& c, const permutation& p);
// The same, with caller-owned visited flags (any contents; resized to p's degree and cleared).
int cycle_decomposition(cycle_representation& c, const permutation& p, std::vector<uint8_t>& visited);

// Halves every cycle of c into h, the anchor of a cycle of length L at seed mod L (seed >= 0; a
// negative seed is brought into 0 .. L-1 rather than read outside the cycle). Status 0, or 1 on a
// degree mismatch.
int half_cycle(permutation& h, const cycle_representation& c, int32_t seed);

// "(" elements "%d " ")" per cycle, then a newline, on standard output. Degree 0 (no cycle)
// prints the newline alone.
void cycle_print(const cycle_representation& c);

// A worker's crossover scratch: quotient q = s*f^-1, its cycles, the halved quotient h, and the
// visited flags of the decomposition; for tensor_in_place, the quotient and the walk of its cycles
// (2n entries: 16 bits up to narrow_crossover_limit elements, else 32). Contents carry no meaning
// between calls.
struct tensor_aux_space {
  std::unique_ptr<permutation> quotient;
  std::unique_ptr<cycle_representation> cycles;
  std::unique_ptr<permutation> half;
  std::vector<uint8_t> visited;
  std::vector<uint16_t> narrow;
  std::vector<uint32_t> wide;
};

// Degrees up to this bound leave a free top bit in 16-bit entries.
inline constexpr int32_t narrow_crossover_limit = 1 << 15;

// Three records of degree n. Allocation failures end the process with their messages.
std::unique_ptr<tensor_aux_space> tensor_aux_space_malloc(int32_t n);
void tensor_aux_space_delete(std::unique_ptr<tensor_aux_space> space);

// child = h*f, where h is a random half of the quotient s*f^-1: the child lies half-way between
// the parents. Takes exactly one draw from rng (the calling thread's generator), after the
// caller's selection draws, also when a step reports a mismatch. On a degree mismatch of any
// record the child keeps its permutation. Allocates nothing (the visited flags are space's).
void tensor(permutation& child, const permutation& f, const permutation& s, tensor_aux_space& space,
            random_source& rng);

// The same child as tensor from the same draw, with less work and memory per child: the quotient
// is built in compact entries (16 bits for degrees up to narrow_crossover_limit, so that it stays
// in a core's first-level cache while its cycles are walked), its cycles are walked once, in
// their order of discovery, and halved in place into h, with no layout, no moves and no flags.
// The plain tensor is its reference. Leaves the scratch's quotient, cycles and half with no meaning.
// On any degree mismatch it is tensor itself (same lines, same draw, child kept). Allocates nothing.
// Only the child's first `cached` entries are written through the caches; the rest go straight to
// memory where the processor can (non-temporal stores on x86-64). For a caller that reads the
// first entries soon and the rest only much later (a generation's scoring reads the images of G's
// vertices; the whole child is read again when it is a parent): the child then neither fetches
// the lines it overwrites nor pushes the parents' lines out of the core's caches.
void tensor_in_place(permutation& child, const permutation& f, const permutation& s, tensor_aux_space& space,
                     random_source& rng, int32_t cached);
// The same with every entry written through the caches.
void tensor_in_place(permutation& child, const permutation& f, const permutation& s, tensor_aux_space& space,
                     random_source& rng);

}  // namespace zelka
