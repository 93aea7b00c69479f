// The zelka executable: hands the command line to the option checks and returns their status.
#include "cli/options.hpp"

int main(int argc, char** argv) { return zelka_main(argc, argv); }
