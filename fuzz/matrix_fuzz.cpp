// Fuzz target: the dimensioned node comparison reader.
#include "harness.hpp"

using namespace zelka;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::node_matrix_input(data, size, "nodes.txt");
  return 0;
}
