// The entry point behind main: option checks, then one run; every zk_quit ends here.
#include "cli/options.hpp"

#include "cli/error.hpp"
#include "driver/run.hpp"

int zelka_main(int argc, char** argv) {
  try {
    option_outcome outcome = parse_options(argc, argv);
    if (const int* status = std::get_if<int>(&outcome)) return *status;
    const run_settings& s = std::get<run_settings>(outcome);
    run_simulation(s.source.c_str(), s.target.c_str(), s.initial ? s.initial->c_str() : nullptr,
                   s.prefix.c_str(), s.measure, s.size, s.elite, s.generations, s.frequency, s.alpha,
                   s.node_file ? s.node_file->c_str() : nullptr, s.threads, s.extras);
  } catch (const zk_exit& e) {
    return e.status;
  }
  return 0;
}
