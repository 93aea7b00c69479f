// Header-only helpers of the population tests: scripted draws and rand() counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "permutation/permutation.hpp"
#include "permutation/random.hpp"
#include "support/checks.hpp"

using namespace zelka;

namespace zt {

// Returns the given draws in order and counts them; running out is a test failure.
class scripted_random final : public random_source {
 public:
  explicit scripted_random(std::vector<int32_t> draws) : draws_(std::move(draws)) {}
  int32_t draw() override {
    if (next_ >= draws_.size()) throw std::logic_error("scripted_random: more draws than scripted");
    return draws_[next_++];
  }
  std::size_t taken() const { return next_; }

 private:
  std::vector<int32_t> draws_;
  std::size_t next_ = 0;
};

// The largest draw: it converts to exactly 2^31 in single precision.
inline constexpr int32_t largest_draw = 0x7fffffff;

// Number of rand() calls made since srand(seed), found by matching the value rand() gives next
// (call as draws_since(seed, std::rand()) right after the code under test); -1 beyond limit.
inline int draws_since(unsigned seed, int next_value, int limit = 100000) {
  std::srand(seed);
  for (int k = 0; k < limit; ++k)
    if (std::rand() == next_value) return k;
  return -1;
}

}  // namespace zt
