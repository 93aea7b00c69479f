// The process-wide generator and the run's seeding clock.
#include "permutation/random.hpp"

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace {
// Written by the main thread before any worker starts; workers only read it.
std::atomic<bool> seed_fixed{false};
std::atomic<uint32_t> fixed_seconds{0};
}  // namespace

int32_t process_random::draw() { return std::rand(); }

uint32_t run_seed_seconds() {
  if (seed_fixed.load(std::memory_order_relaxed)) return fixed_seconds.load(std::memory_order_relaxed);
  return static_cast<uint32_t>(std::time(nullptr));
}

void run_seed_set(std::optional<uint32_t> seconds) {
  fixed_seconds.store(seconds.value_or(0), std::memory_order_relaxed);
  seed_fixed.store(seconds.has_value(), std::memory_order_relaxed);
}

std::optional<uint32_t> run_seed_fixed() {
  if (!seed_fixed.load(std::memory_order_relaxed)) return std::nullopt;
  return fixed_seconds.load(std::memory_order_relaxed);
}
