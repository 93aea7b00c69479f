// The fatal-error pair: message on standard error, then an unwinding exit.
#include "common/error.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>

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
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    try {
      last_message.text.assign(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
      if (length > 0) std::vsnprintf(last_message.text.data(), last_message.text.size() + 1, format, args);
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
