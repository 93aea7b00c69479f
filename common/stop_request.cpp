// Stop requests: the process's request and the SIGINT/SIGTERM handlers that set it.
#include "common/stop_request.hpp"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "common/text_output.hpp"

namespace zelka {

namespace {

stop_request process_request;

extern "C" void on_stop_signal(int signal) {
  if (process_request.requested()) {
    // The second signal: no waiting for the run. Only async-signal-safe calls here.
    output_temporaries_remove();
    ::_exit(128 + signal);
  }
  process_request.set(signal);
}

}  // namespace

stop_request& process_stop_request() noexcept { return process_request; }

bool stop_signals_install() noexcept {
  struct sigaction action {};
  action.sa_handler = &on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

const char* stop_signal_name(int signal) noexcept {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

}  // namespace zelka
