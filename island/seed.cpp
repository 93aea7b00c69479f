// The seed of each island.
#include "island/seed.hpp"

namespace zelka {

uint32_t island_seed(uint32_t seed, int rank) {
  constexpr uint32_t golden_step = 0x9E3779B9u;  // 2^32 / golden ratio, odd
  return seed + static_cast<uint32_t>(rank) * golden_step;
}

}  // namespace zelka
