// Fuzz target: the truth file reader ("truth.txt"; "truth.csv" for an input starting with a comma or a
// quote).
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::truth_input(data, size);
  return 0;
}
