// zelka-multi's command line: its help text, and its options and operands read and checked into
// a multiple run's configuration.
#pragma once

#include <variant>

#include "multi/multi_run.hpp"

namespace zelka {

// Either the checked configuration to run, or the exit status to end with at once (the help text
// or the refusal has then been written).
using multi_option_outcome = std::variant<multi_config, int>;

// Reads `zelka-multi -o PREFIX [options] N1 N2 ... Nk`: the networks are the operands, wherever
// they stand among the options (after "--" every word is a network). The options are zelka's
// where they make sense, read as zelka reads them, the last occurrence winning; --similarity takes
// three words (I J TABLE, the networks' numbers from 1). Refusals go to standard error with status
// 1, in this order: a long option that cannot be taken (as zelka refuses it), "zelka-multi needs at
// least two networks: N1 N2 ... (%d given).", "Output file name undefined.", "Unknown measure:
// %s", the alpha range, "-a needs --similarity I J TABLE: without a table there is no node score
// to weigh.", "--similarity-scale needs --similarity I J TABLE.", --quality without -n or
// --time-limit, the population size, the generations, the elite fraction and the threads as zelka
// words them. --help (the full help, status 0) and --version ("zelka-multi X.Y.Z") end at once; so
// does -h (the help, status 1, as zelka's -h). Resets getopt; never calls zk_quit.
multi_option_outcome parse_multi_options(int argc, char** argv);

// Writes the full help text to standard output.
void show_multi_help();

// The entry point of zelka-multi: options, then one run; returns the exit status.
int zelka_multi_main(int argc, char** argv);

}  // namespace zelka
