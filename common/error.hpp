// The fatal-error pair that every subsystem reports through.
#pragma once

namespace zelka {

// Thrown by zk_quit and caught only by main (and by tests and fuzz targets): unwinding to main
// ends the process exactly as an exit would, with buffered output flushed and the status kept.
struct zk_exit {
  int status;
};

// Writes the printf-style message and one line break to standard error. Never ends the process;
// callers follow it with zk_quit(1). Messages carry no line break of their own.
[[gnu::format(printf, 1, 2)]] void zk_error(const char* format, ...);

// Ends the process with the given status by throwing zk_exit{status} up to main.
// Must never be reached from a worker thread.
[[noreturn]] void zk_quit(int status);

}  // namespace zelka
