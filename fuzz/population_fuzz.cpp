// Fuzz target: the initial population list reader, with three valid alignment files beside it
// (one of them gzip-compressed).
#include <zlib.h>

#include "harness.hpp"
#include "population/initial.hpp"

using namespace zelka;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Names are opened relative to the list's folder; keep the fuzzer inside it.
  for (size_t i = 0; i + 1 < size; ++i) {
    if (data[i] == '.' && data[i + 1] == '.') return 0;
  }
  const graph& G = fuzz::fixed_G();
  const graph& H = fuzz::fixed_H();
  static const bool files = [] {
    fuzz::write_text("a a\nb b\nc c\n", "one.txt");
    fuzz::write_text("a e\nb d\nc c\n", "two.txt");
    const std::string three = "a c\nb b\nc a\n";
    gzFile z = gzopen((fuzz::work_dir() / "three.txt.gz").c_str(), "wb");
    if (z == nullptr ||
        gzwrite(z, three.data(), static_cast<unsigned>(three.size())) != static_cast<int>(three.size()))
      std::abort();
    gzclose(z);
    return true;
  }();
  (void)files;
  const std::string path = fuzz::write_input(data, size, "list.txt");
  fuzz::guarded([&] {
    carrier c;
    c.measure = edge_measure::s3;
    auto pop = population_read(c, 3, 1, G, H, path, 1);
    // The P ranked members are scored permutations of H's vertex numbers, best first.
    for (int32_t i = 0; i < pop->size; ++i) {
      const alignment& a = *pop->alignments[i];
      fuzz::require(a.computed);
      fuzz::require(fuzz::is_permutation_of(a.perm->values, H.vertex_count));
      // Conserved interactions never outnumber those of either network: S3 lies in [0, 1].
      fuzz::require(a.conserved_edges <= G.edge_count && a.conserved_edges <= a.induced_edges);
      fuzz::require(std::isnan(a.score) || (a.score >= 0.0f && a.score <= 1.0f));
      if (i > 0) fuzz::require(!(pop->alignments[i - 1]->score < a.score));
    }
  });
  return 0;
}
