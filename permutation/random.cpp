// The process-wide generator and the run's seed.
#include "permutation/random.hpp"

#include <cstdlib>
#include <ctime>

namespace zelka {

namespace {

// The innermost run scope of this thread, or null.
thread_local run_random_scope* current_scope = nullptr;

}  // namespace

run_random_scope::run_random_scope(uint32_t seed) : outer_(current_scope) {
  initstate_r(seed, state_, sizeof state_, &data_);
  current_scope = this;
}

run_random_scope::~run_random_scope() { current_scope = outer_; }

int32_t run_random_scope::draw() {
  int32_t value = 0;
  random_r(&data_, &value);
  return value;
}

int32_t main_draw() { return current_scope != nullptr ? current_scope->draw() : std::rand(); }

int32_t process_random::draw() { return main_draw(); }

uint32_t seed_or_clock(std::optional<uint32_t> seed) {
  return seed ? *seed : static_cast<uint32_t>(std::time(nullptr));
}

}  // namespace zelka
