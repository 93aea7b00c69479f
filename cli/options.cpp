// The entry point behind main: option checks, then one run; every zk_quit ends here.
#include "cli/options.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/error.hpp"
#include "driver/params.hpp"
#include "driver/run.hpp"

namespace {

// A completed run whose statistics and result lines could not all be written to standard output
// (a full disk, a closed pipe) has not done what it reports: it ends with status 1.
int checked_output(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "Error writing standard output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write failed");
    return 1;
  }
  return status;
}

}  // namespace

int zelka_main(int argc, char** argv) {
  try {
    option_outcome outcome = parse_options(argc, argv);
    if (const int* status = std::get_if<int>(&outcome)) return *status == 0 ? checked_output(0) : *status;
    run_settings& s = std::get<run_settings>(outcome);
    s.extras.command_line = shell_command_line(argc, argv);
    run_simulation(s.source.c_str(), s.target.c_str(), s.initial ? s.initial->c_str() : nullptr,
                   s.prefix.c_str(), s.measure, s.size, s.elite, s.generations, s.frequency, s.alpha,
                   s.node_file ? s.node_file->c_str() : nullptr, s.threads, s.extras);
  } catch (const zk_exit& e) {
    return e.status;
  }
  return checked_output(0);
}
