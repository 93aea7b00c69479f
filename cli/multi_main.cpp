// The zelka-multi executable: hands the command line to its entry point and returns the status.
#include "cli/multi_options.hpp"

int main(int argc, char** argv) { return zelka::zelka_multi_main(argc, argv); }
