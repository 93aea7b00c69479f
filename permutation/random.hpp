// Random sources: the process-wide rand() of the main thread and the breeding workers' own engines.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

// A source of non-negative integer draws below 2^31.
class random_source {
 public:
  virtual ~random_source() = default;
  virtual int32_t draw() = 0;
};

// The process-wide generator (std::rand), seeded once per run by the driver with srand.
class process_random final : public random_source {
 public:
  int32_t draw() override;
};

// A breeding worker's own generator: a Mersenne twister seeded with a 32-bit value, each draw
// its top 31 bits. Never touches std::rand, so workers share no generator state.
class worker_random final : public random_source {
 public:
  explicit worker_random(uint32_t seed) : engine_(seed) {}
  int32_t draw() override { return static_cast<int32_t>(engine_() >> 1); }

 private:
  std::mt19937 engine_;
};

// The seconds that seed a run's generators: the calendar time in seconds (low 32 bits), or the
// value fixed by run_seed_set. Read by the driver for srand and by every breeding worker.
uint32_t run_seed_seconds();
// Fixes the seconds returned by run_seed_seconds (std::nullopt: the clock again).
void run_seed_set(std::optional<uint32_t> seconds);
// The seconds fixed by run_seed_set, or std::nullopt while the clock is read.
std::optional<uint32_t> run_seed_fixed();
