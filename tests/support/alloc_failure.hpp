// Allocation counting and one-shot allocation failure for tests of the "Error allocating" paths.
// This header replaces the global operator new and delete: include it in exactly one source file
// of a test executable.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "support/support.hpp"

using namespace zelka;

namespace zt::alloc {

// Allocations made through operator new since the program started.
inline long allocations = 0;
// Allocations still to succeed before the next one fails; negative: none fails.
inline long fail_countdown = -1;

inline void* allocate(std::size_t size) {
  if (fail_countdown == 0) {
    fail_countdown = -1;  // one failure only, so the error path itself can allocate
    throw std::bad_alloc();
  }
  if (fail_countdown > 0) --fail_countdown;
  ++allocations;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// One run of a body whose k-th allocation (0-based) failed.
struct failure_run {
  long failed_allocation = 0;
  captured result;
};

// Runs body again and again, making its 0th, 1st, 2nd, ... allocation fail, until a run gets through
// without meeting the failure; returns the runs that met it, in order.
inline std::vector<failure_run> fail_each_allocation(const std::function<void()>& body) {
  std::vector<failure_run> runs;
  for (long k = 0;; ++k) {
    bool reached = false;
    captured c = capture([&] {
      fail_countdown = k;
      try {
        body();
      } catch (...) {
        reached = fail_countdown < 0;
        fail_countdown = -1;
        throw;
      }
      reached = fail_countdown < 0;
      fail_countdown = -1;
    });
    if (!reached) break;
    runs.push_back({k, c});
  }
  return runs;
}

// The distinct messages of consecutive runs, in order (runs failing inside one record repeat its message).
inline std::vector<std::string> distinct_messages(const std::vector<failure_run>& runs) {
  std::vector<std::string> messages;
  for (const auto& run : runs)
    if (messages.empty() || messages.back() != run.result.err) messages.push_back(run.result.err);
  return messages;
}

}  // namespace zt::alloc

void* operator new(std::size_t size) { return zt::alloc::allocate(size); }
void* operator new[](std::size_t size) { return zt::alloc::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return zt::alloc::allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return zt::alloc::allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
