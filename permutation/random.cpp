// The process-wide generator and the run's seed.
#include "permutation/random.hpp"

#include <cstdlib>
#include <ctime>

namespace zelka {

int32_t process_random::draw() { return std::rand(); }

uint32_t seed_or_clock(std::optional<uint32_t> seed) {
  return seed ? *seed : static_cast<uint32_t>(std::time(nullptr));
}

}  // namespace zelka
