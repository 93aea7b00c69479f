// Fuzz target: the GO annotation readers (a GAF file for an input starting with "!", else a two-column file).
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::go_input(data, size);
  return 0;
}
