// Stop requests: a flag that asks a long run to stop at its next check, set by a signal (the first
// SIGINT or SIGTERM of zelka and zelka-mpi) or by another thread.
#pragma once

#include <atomic>

namespace zelka {

// A request to stop, with the signal that made it (0: none, or set without a signal). Every member
// is lock-free, so a signal handler may set it.
class stop_request {
 public:
  // Asks to stop; signal is the signal that asked (0: none).
  void set(int signal = 0) noexcept {
    signal_.store(signal, std::memory_order_relaxed);
    requested_.store(true, std::memory_order_release);
  }
  bool requested() const noexcept { return requested_.load(std::memory_order_acquire); }
  int signal() const noexcept { return signal_.load(std::memory_order_relaxed); }
  // The flag itself, for a search that checks it between its moves (search_settings::stop).
  const std::atomic<bool>& flag() const noexcept { return requested_; }
  void clear() noexcept {
    requested_.store(false, std::memory_order_relaxed);
    signal_.store(0, std::memory_order_relaxed);
  }

 private:
  std::atomic<bool> requested_{false};
  std::atomic<int> signal_{0};
};

// The process's stop request, the one the signal handlers set.
stop_request& process_stop_request() noexcept;

// Installs the handlers of SIGINT and SIGTERM (with SA_RESTART, so that no read or write is cut
// short). The first of either signal only sets process_stop_request() with its number. A second
// one, once a stop is requested, ends the process at once with status 128 + signal, after removing
// the temporaries of the result files still being written (output_temporaries_remove), so that
// every result file is left as it was or whole. Returns false when a handler could not be set.
bool stop_signals_install() noexcept;

// "SIGINT", "SIGTERM", or "a signal" for another number.
const char* stop_signal_name(int signal) noexcept;

}  // namespace zelka
