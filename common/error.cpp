// The fatal-error pair: message on standard error, then an unwinding exit.
#include "common/error.hpp"

#include <cstdarg>
#include <cstdio>

namespace zelka {

void zk_error(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

void zk_quit(int status) { throw zk_exit{status}; }

}  // namespace zelka
