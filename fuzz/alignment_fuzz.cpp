// Fuzz target: the alignment file reader.
#include <vector>

#include "alignment/files.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silence();
  const graph& G = fuzz::fixed_G();
  const graph& H = fuzz::fixed_H();
  const std::string path = fuzz::write_input(data, size, "alignment.txt");
  fuzz::guarded([&] {
    auto a = alignment_calloc(G, H);
    alignment_read(*a, path);
    // Whatever is accepted is a permutation of H's vertex numbers.
    std::vector<bool> seen(static_cast<size_t>(H.vertex_count), false);
    for (int32_t v : a->perm->values) {
      if (v < 0 || v >= H.vertex_count || seen[v]) std::abort();
      seen[v] = true;
    }
  });
  return 0;
}
