// Fuzz target: the triples node comparison reader (".csv").
#include "harness.hpp"

using namespace zelka;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::node_matrix_input(data, size, "nodes.csv");
  return 0;
}
