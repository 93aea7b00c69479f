// Fuzz target: the triples node comparison reader (".csv").
#include <cmath>

#include "harness.hpp"
#include "similarity/carrier.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const graph& G = fuzz::fixed_G();
  const graph& H = fuzz::fixed_H();
  const std::string path = fuzz::write_input(data, size, "nodes.csv");
  fuzz::guarded([&] {
    auto c = carrier_create(G, H, 2, 0.5f, path);
    // Every accepted cell is a finite number that is not negative.
    fuzz::require(c->has_node_matrix == 1);
    fuzz::require(c->node_matrix.size() == static_cast<size_t>(G.vertex_count) * H.vertex_count);
    for (float v : c->node_matrix) fuzz::require(std::isfinite(v) && v >= 0);
  });
  return 0;
}
