// Fuzz target: the sparse similarity table reader ("hits.tsv"; an upper-case first byte also skips
// the first line, as --skip-header does).
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::similarity_input(data, size);
  return 0;
}
