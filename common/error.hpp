// The fatal-error pair that every subsystem reports through.
#pragma once

#include <string>

namespace zelka {

// Thrown by zk_quit and caught only by main (and by tests and fuzz targets): unwinding to main
// ends the process exactly as an exit would, with buffered output flushed and the status kept.
struct zk_exit {
  int status;
};

// Writes the printf-style message and one line break to standard error. Never ends the process;
// callers follow it with zk_quit(1). Messages carry no line break of their own. Inside a
// zk_error_capture scope it writes nothing and keeps the message for zk_last_error instead.
[[gnu::format(printf, 1, 2)]] void zk_error(const char* format, ...);

// Ends the process with the given status by throwing zk_exit{status} up to main.
// Must never be reached from a worker thread.
[[noreturn]] void zk_quit(int status);

// The last message zk_error kept on this thread inside a capture scope (without the line break;
// empty when none came since the outermost scope began), and the errno it found on entry: for
// callers that hand a failure on in their own form (the Python module).
struct zk_message {
  std::string text;
  int error_number = 0;
};
const zk_message& zk_last_error();

// While one lives on a thread, zk_error on that thread keeps its message for zk_last_error
// without writing it to standard error; other threads are not affected. Scopes nest.
class zk_error_capture {
 public:
  zk_error_capture();
  ~zk_error_capture();
  zk_error_capture(const zk_error_capture&) = delete;
  zk_error_capture& operator=(const zk_error_capture&) = delete;
};

}  // namespace zelka
