// The zelka-eval executable.
#include "cli/eval.hpp"

int main(int argc, char** argv) { return zelka::zelka_eval_main(argc, argv); }
