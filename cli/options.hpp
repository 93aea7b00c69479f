// The command line: usage text, help text, and option parsing and checks into a run configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "driver/run_config.hpp"

namespace zelka {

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

}  // namespace zelka
