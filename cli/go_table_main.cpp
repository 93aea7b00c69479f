// The zelka-go-table executable.
#include "cli/go_table.hpp"

int main(int argc, char** argv) { return zelka::zelka_go_table_main(argc, argv); }
