// Random sources: the main-thread generator of a run (the process-wide rand() outside a run) and
// the breeding workers' own engines.
#pragma once

#include <stdlib.h>  // random_data, initstate_r, random_r (glibc)

#include <cstdint>
#include <optional>
#include <random>

namespace zelka {

// A source of non-negative integer draws below 2^31.
class random_source {
 public:
  virtual ~random_source() = default;
  virtual int32_t draw() = 0;
};

// A source that gives back one draw taken earlier (the crossover's draw of a child whose parents,
// or whose cycles, were drawn before it).
class given_draw final : public random_source {
 public:
  explicit given_draw(int32_t value) : value_(value) {}
  int32_t draw() override { return value_; }

 private:
  int32_t value_;
};

// The next draw of the calling thread's main generator: the stream of the run_random_scope that
// is open on this thread, or std::rand() when none is. Every draw of the main thread (random
// alignments, the shuffle of alignment reading, the ranking's pivots, breeding with one thread)
// comes from here.
int32_t main_draw();

// While it lives, the main draws of the thread that opened it come from a stream of the run's
// own, seeded with seed: exactly the values that std::rand() gives after std::srand(seed) (the
// same generator, glibc's additive feedback generator of rand and random), but shared with no
// other thread and no other run, so that runs can go on side by side in one process. Scopes
// nest; the innermost serves. Lives on the thread that opened it.
class run_random_scope {
 public:
  explicit run_random_scope(uint32_t seed);
  ~run_random_scope();
  run_random_scope(const run_random_scope&) = delete;
  run_random_scope& operator=(const run_random_scope&) = delete;

  int32_t draw();

 private:
  char state_[128] = {};     // the generator's state (the size rand's own state has)
  ::random_data data_ = {};  // glibc's reentrant handle of it
  run_random_scope* outer_ = nullptr;
};

// The main generator as a random source (main_draw).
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

// The seed of a run: the given one, or else the calendar time in seconds (low 32 bits).
uint32_t seed_or_clock(std::optional<uint32_t> seed);

}  // namespace zelka
