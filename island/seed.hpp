// The seed of each island: one job-wide seed spread over the ranks.
#pragma once

#include <cstdint>

namespace zelka {

// The seed of rank `rank` in a job seeded with `seed`: seed + rank x 0x9E3779B9 (mod 2^32), so
// rank 0 runs exactly as zelka with the same seed, and the ranks of one job lie a golden-ratio
// step apart. Each rank's breeding workers seed with (its seed + generation) XOR worker, so two
// ranks could only meet on one worker stream after tens of millions of generations (for up to 64
// ranks). rank >= 0.
uint32_t island_seed(uint32_t seed, int rank);

}  // namespace zelka
