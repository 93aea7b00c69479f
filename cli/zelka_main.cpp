// The entry point behind main: option checks, then one run; every zk_quit ends here.
#include "cli/zelka_main.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/options.hpp"
#include "common/error.hpp"
#include "common/stop_request.hpp"
#include "driver/params.hpp"
#include "driver/run.hpp"

namespace zelka {

std::string zk_finalstr;

namespace {

// A completed run whose statistics and result lines could not all be written to standard output
// (a full disk, a closed pipe) has not done what it reports: it ends with status 1.
int checked_output(int status) {
  // Standard output is written line by line, so a write that failed did so before this flush,
  // which then has nothing left to write: the reason is the errno that failure left.
  const int earlier = errno;
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int reason = errno != 0 ? errno : earlier;
    std::fprintf(stderr, "Error writing standard output: %s\n",
                 reason != 0 ? std::strerror(reason) : "write failed");
    return 1;
  }
  return status;
}

}  // namespace

int zelka_main(int argc, char** argv) {
  // Line by line also into a file or a pipe, so that a log of both streams (> log 2>&1) holds the
  // statistics and result lines in their place among the progress lines and notes, which go to
  // standard error unbuffered.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    option_outcome outcome = parse_options(argc, argv);
    if (const int* status = std::get_if<int>(&outcome)) return *status == 0 ? checked_output(0) : *status;
    run_config& config = std::get<run_config>(outcome);
    config.output.command_line = shell_command_line(argc, argv);
    // The first SIGINT or SIGTERM stops the run with its best so far written out; a second ends
    // the process at once (status 128 + signal). A stopped run that wrote its files ends with 0.
    stop_signals_install();
    config.watch.stop = &process_stop_request();
    zk_finalstr = driver_run(config).summary;
  } catch (const zk_exit& e) {
    return e.status;
  }
  return checked_output(0);
}

}  // namespace zelka
