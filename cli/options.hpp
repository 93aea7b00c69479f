// The command line: usage text, option parsing and checks into a run configuration, the entry point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "driver/run_config.hpp"

// Summary of the last run of this process: "ZELKA++ has finished running.\n" and the three result
// lines (run_result::summary), kept by zelka_main.
extern std::string zk_finalstr;

// Either the checked configuration to run, or the exit status to end with at once (the usage text
// or the refusal message has then been written).
using option_outcome = std::variant<run_config, int>;

// Writes the 28-line usage text to standard output.
void show_help();

// Writes the full help text of --help to standard output: every short option with its default
// and range, and every long option.
void show_full_help();

// Reads the options of argv (parsing stops at the first operand or at "--") straight into a run
// configuration, the last occurrence of each winning, and makes the checks in their fixed order;
// --memetic applies memetic_preset to the result, and without --progress or --no-progress the
// progress lines are on when standard error is a terminal. Usage text and the divisibility
// hint go to standard output, refusals to standard error; getopt reports unknown options and
// missing arguments of short options itself and they are skipped. Resets getopt, so it may be
// called repeatedly. Never calls zk_quit.
// Long options are read in the same pass and act at once where they stand: --help (full help
// text) and --version ("zelka X.Y.Z") end with status 0; a bad value ends with "Invalid value for
// --<name>: %s\n" on standard error and status 1, and so does a long option whose argument is
// missing or not allowed (after getopt's own diagnostic). Unknown long options are reported by
// getopt and skipped, as unknown short ones are.
option_outcome parse_options(int argc, char** argv);

// Parses and checks the options, runs once and returns the exit status (0 after a completed run,
// 1 for the usage text, a refusal or any fatal error).
int zelka_main(int argc, char** argv);
