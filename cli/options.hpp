// The command line: usage text, help text, and option parsing and checks into a run configuration.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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
// the words left unread are named first, in one line on standard error ("ignored from '%s' on:
// %s\n", the words quoted for the shell). --quality (--memetic) applies memetic_preset to the
// result: without -p it takes memetic_population, without -n it needs --time-limit ("--quality
// without -n needs --time-limit SECONDS: the time limit then bounds the run.\n") and runs 1
// generation (INT32_MAX when a polish or move budget is given, so that the limit ends them), with
// -f 0 unless -f is given. Without --progress or --no-progress the progress lines are on when
// standard error is a terminal. Usage text and the divisibility hint go to standard output,
// refusals to standard error; an unknown option letter or one missing its argument is reported in
// getopt's words ("%s: invalid option -- '%c'\n", "%s: option requires an argument -- '%c'\n")
// and skipped. Resets getopt, so it may be called repeatedly. Never calls zk_quit.
// Long options are read in the same pass and act at once where they stand: --help (full help
// text) and --version ("zelka X.Y.Z") end with status 0; every long option that cannot be taken
// ends with one line on standard error and status 1: "Invalid value for --<name>: %s\n" (a bad
// value; "... (it takes no value)" for a value given to an option without one), "Missing value
// for --<name>\n", "Ambiguous option: --%s could be --a, --b\n", and "Unknown option: --%s (did
// you mean --%s?)\n" with the nearest known name (at most two edits away), else "Unknown option:
// --%s (<program> --help lists the options)\n".
option_outcome parse_options(int argc, char** argv);

// A long option that another front end adds to zelka's own (zelka-mpi's --migrate).
struct extra_long_option {
  const char* name;
  bool takes_value;
  const char* argument;  // the value's name in the help text (null without a value)
  const char* help;      // the help text; lines after the first are indented under the first
  // Takes the value (null without one); false refuses it with "Invalid value for --<name>: %s\n".
  std::function<bool(const char* value)> take;
};

// The program whose options are read: its name (in --help and --version) and its own long
// options, read in the same pass as zelka's, in the same forms, and listed after them in --help.
struct option_dialect {
  const char* program = "zelka";
  std::vector<extra_long_option> extra;
};

// parse_options for another program: the same options, checks and messages, with the dialect's
// name and its long options besides.
option_outcome parse_options(int argc, char** argv, const option_dialect& dialect);

// show_full_help with the dialect's name and long options.
void show_full_help(const option_dialect& dialect);

}  // namespace zelka
