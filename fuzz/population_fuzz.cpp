// Fuzz target: the initial population list reader, with two valid alignment files beside it.
#include <cstring>
#include <vector>

#include "harness.hpp"
#include "population/initial.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silence();
  // Names are opened relative to the list's folder; keep the fuzzer inside it.
  for (size_t i = 0; i + 1 < size; ++i) {
    if (data[i] == '.' && data[i + 1] == '.') return 0;
  }
  const graph& G = fuzz::fixed_G();
  const graph& H = fuzz::fixed_H();
  static const bool files = [] {
    fuzz::write_text("a a\nb b\nc c\n", "one.txt");
    fuzz::write_text("a e\nb d\nc c\n", "two.txt");
    return true;
  }();
  (void)files;
  const std::string path = fuzz::write_input(data, size, "list.txt");
  fuzz::guarded([&] {
    carrier c;
    c.measure = 2;
    auto pop = population_read(c, 3, 1, G, H, path, 1);
    for (int32_t i = 0; i < pop->size; ++i) {
      std::vector<bool> seen(static_cast<size_t>(H.vertex_count), false);
      for (int32_t v : pop->alignments[i]->perm->values) {
        if (v < 0 || v >= H.vertex_count || seen[v]) std::abort();
        seen[v] = true;
      }
    }
  });
  return 0;
}
