// Fuzz target: the alignment file reader.
#include "alignment/files.hpp"
#include "harness.hpp"

using namespace zelka;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const graph& G = fuzz::fixed_G();
  const graph& H = fuzz::fixed_H();
  const std::string path = fuzz::write_input(data, size, "alignment.txt");
  auto a = alignment_calloc(G, H);
  const std::vector<int32_t> before = a->perm->values;
  bool accepted = false;
  fuzz::guarded([&] {
    alignment_read(*a, path);
    accepted = true;
  });
  // Whatever is accepted is a permutation of H's vertex numbers; a refused file leaves the
  // permutation as it was.
  if (accepted) {
    fuzz::require(fuzz::is_permutation_of(a->perm->values, H.vertex_count));
  } else {
    fuzz::require(a->perm->values == before);
  }
  return 0;
}
