// Constant-time adjacency tests in the target network H: a bit matrix while it fits a memory
// budget, a hashed set of H's pairs beyond.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "alignment/pair_index.hpp"

namespace zelka {

// Bytes the bit matrix may take before the hashed set is used instead (|V(H)|^2 bits: 64 MB hold
// networks of up to about 23,000 vertices).
inline constexpr std::size_t adjacency_matrix_budget = std::size_t{64} << 20;

// H's distinct pairs {r, c}, r != c, as a symmetric bit matrix (row r holds words_per_row 64-bit
// words, bit c of row r set when H joins r and c) or, when that would exceed the budget, as an
// open-addressing hash set of the keys (min << 32) | max. Self-loops are not held. Read-only once
// built, so threads share it.
struct target_adjacency {
  int32_t vertices = 0;
  bool dense = false;
  std::size_t words_per_row = 0;
  std::vector<uint64_t> bits;
  std::vector<uint64_t> table;  // hashed form: keys, empty slots hold empty_key
  uint64_t mask = 0;            // table.size() - 1 (a power of two)
  int32_t shift = 64;           // 64 - log2(table.size()): the slot is the hash's top bits
  static constexpr uint64_t empty_key = ~uint64_t{0};
};

// Builds the adjacency of index's target network with the given budget for the bit matrix.
// "Allocation error." (then zk_quit(1)) when it cannot be allocated.
target_adjacency target_adjacency_build(const pair_index& index,
                                        std::size_t budget = adjacency_matrix_budget);

// Slot of a key in the hashed form (Fibonacci hashing of the 64-bit key).
inline std::size_t target_adjacency_slot(const target_adjacency& a, uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> a.shift);
}

// Whether H joins r and c (r, c vertex numbers of H; false for r == c).
inline bool target_adjacent(const target_adjacency& a, int32_t r, int32_t c) {
  if (a.dense) {
    const std::size_t word = static_cast<std::size_t>(r) * a.words_per_row + (static_cast<uint32_t>(c) >> 6);
    return (a.bits[word] >> (static_cast<uint32_t>(c) & 63u)) & 1u;
  }
  const auto lo = static_cast<uint64_t>(static_cast<uint32_t>(r < c ? r : c));
  const auto hi = static_cast<uint64_t>(static_cast<uint32_t>(r < c ? c : r));
  const uint64_t key = (lo << 32) | hi;
  for (std::size_t s = target_adjacency_slot(a, key);; s = (s + 1) & a.mask) {
    const uint64_t k = a.table[s];
    if (k == key) return r != c;
    if (k == target_adjacency::empty_key) return false;
  }
}

}  // namespace zelka
