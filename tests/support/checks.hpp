// Header-only checks shared by the tests: permutation validity and bit-for-bit float equality.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "permutation/permutation.hpp"

using namespace zelka;

namespace zt {

// True when values holds each of 0 .. n-1 exactly once.
inline bool is_permutation_of_degree(const std::vector<int32_t>& values, int32_t n) {
  if (values.size() != static_cast<std::size_t>(n)) return false;
  std::vector<bool> seen(values.size(), false);
  for (int32_t x : values) {
    if (x < 0 || x >= n || seen[static_cast<std::size_t>(x)]) return false;
    seen[static_cast<std::size_t>(x)] = true;
  }
  return true;
}

// True when p has degree n and its values are a permutation of 0 .. n-1.
inline bool is_permutation_of_degree(const permutation& p, int32_t n) {
  return p.degree == n && is_permutation_of_degree(p.values, n);
}

// True when a and b are the same float bit for bit (so nan equals the same nan, and 0 is not -0).
inline bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace zt
