// zelka-eval: scores an alignment file made by any tool with the measures of zelka.
#pragma once

namespace zelka {

// Reads -G, -H, -A and optionally -d, prints the counts and measures one "key value" per line on
// standard output and returns the exit status (0, or 1 after a message on standard error).
int zelka_eval_main(int argc, char** argv);

}  // namespace zelka
