// Building the adjacency tests of H from the pair index's list of H pairs.
#include "search/target_adjacency.hpp"

#include <new>

#include "common/error.hpp"

namespace zelka {

// Picks the form by size alone: the matrix when its rows, rounded up to whole words, fit the
// budget, else the hash table.
target_adjacency target_adjacency_build(const pair_index& index, std::size_t budget) {
  target_adjacency a;
  a.vertices = index.target_vertices;
  const auto n = static_cast<std::size_t>(index.target_vertices);
  a.words_per_row = (n + 63) / 64;
  try {
    // For 23,000 vertices a row takes 360 words, so the matrix needs 66,240,000 bytes, just under
    // the default 67,108,864.
    if (n * a.words_per_row * sizeof(uint64_t) <= budget) {
      a.dense = true;
      a.bits.assign(n * a.words_per_row, 0);
      for (const pair_index::pair& p : index.target_pairs) {
        if (p.r == p.c) continue;
        const auto r = static_cast<std::size_t>(p.r);
        const auto c = static_cast<std::size_t>(p.c);
        a.bits[r * a.words_per_row + c / 64] |= uint64_t{1} << (c % 64);
        a.bits[c * a.words_per_row + r / 64] |= uint64_t{1} << (r % 64);
      }
    } else {
      // At most half full: probes stay short.
      std::size_t size = 16;
      // Kept at log2(size): 100 pairs need at least 201 slots, giving size 256, bits 8 and shift
      // 56.
      int32_t bits = 4;
      while (size < 2 * index.target_pairs.size() + 1) {
        size *= 2;
        ++bits;
      }
      a.table.assign(size, target_adjacency::empty_key);
      a.mask = size - 1;
      a.shift = 64 - bits;
      for (const pair_index::pair& p : index.target_pairs) {
        if (p.r == p.c) continue;
        // target_adjacent looks keys up with the smaller vertex in the high half, so p.r must be
        // the smaller one here.
        const uint64_t key = (static_cast<uint64_t>(p.r) << 32) | static_cast<uint64_t>(p.c);
        std::size_t s = target_adjacency_slot(a, key);
        while (a.table[s] != target_adjacency::empty_key && a.table[s] != key) s = (s + 1) & a.mask;
        a.table[s] = key;
      }
    }
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
  return a;
}

}  // namespace zelka
