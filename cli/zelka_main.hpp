// The entry point of zelka behind main: the options, one run, the exit status.
#pragma once

#include <string>

namespace zelka {

// Summary of the last run of this process: "ZELKA++ has finished running.\n" and the three result
// lines (run_result::summary), kept by zelka_main.
extern std::string zk_finalstr;

// Parses and checks the options, runs once and returns the exit status (0 after a completed run,
// 1 for the usage text, a refusal or any fatal error). A run whose standard output could not be
// written ends with "Error writing standard output: %s\n" on standard error and status 1.
int zelka_main(int argc, char** argv);

}  // namespace zelka
