// The fatal-error pair: message on standard error, then an unwinding exit.
#include "common/error.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "common/text_output.hpp"

namespace zelka {

namespace {

thread_local zk_message last_message;
thread_local int capture_depth = 0;

}  // namespace

void zk_error(const char* format, ...) {
  const int error_number = errno;
  std::va_list args;
  va_start(args, format);
  if (capture_depth == 0) {
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
  } else {
    // Kept only where someone asked for it, so the command line never allocates here.
    try {
      last_message.text = text_vformat(format, args);
    } catch (const std::bad_alloc&) {
      last_message.text = {};
    }
    last_message.error_number = error_number;
  }
  va_end(args);
}

void zk_quit(int status) { throw zk_exit{status}; }

const zk_message& zk_last_error() { return last_message; }

zk_error_capture::zk_error_capture() {
  if (capture_depth++ == 0) last_message = {};
}

zk_error_capture::~zk_error_capture() { --capture_depth; }

}  // namespace zelka
