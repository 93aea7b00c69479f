// The zelka executable: hands the command line to the option checks and returns their status.
#include "cli/zelka_main.hpp"

int main(int argc, char** argv) { return zelka::zelka_main(argc, argv); }
