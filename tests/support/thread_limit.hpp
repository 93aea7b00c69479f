// Header-only helper of the threading tests: limits the address space of the (death-test child)
// process so that only a given number of further thread stacks fit, making the next thread start fail.
#pragma once

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace zt {

// Sanitizer runtimes reserve large address ranges of their own; an address-space limit then
// breaks them rather than the thread start under test.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool address_limit_usable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool address_limit_usable = false;
#else
inline constexpr bool address_limit_usable = true;
#endif
#else
inline constexpr bool address_limit_usable = true;
#endif

// Sets the address-space limit to the current size plus room for `stacks` default thread stacks
// and half a stack more for the heap; false when it cannot be set.
inline bool allow_only_thread_stacks(int stacks) {
  std::size_t stack = 0;
  pthread_attr_t attr;
  if (pthread_getattr_default_np(&attr) != 0) return false;
  pthread_attr_getstacksize(&attr, &stack);
  pthread_attr_destroy(&attr);
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  if (!(statm >> pages)) return false;
  const std::size_t now = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = now + static_cast<std::size_t>(stacks) * stack + stack / 2;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace zt
