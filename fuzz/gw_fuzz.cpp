// Fuzz target: the network reader chosen by the ending of "net.gw".
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silence();
  const std::string path = fuzz::write_input(data, size, "net.gw");
  fuzz::guarded([&] {
    auto g = graph_read(path);
    // A finished network keeps its invariants: every edge end is a vertex number.
    for (int32_t i = 0; i < g->edge_count; ++i) {
      const edge& e = g->edges[i];
      if (e.u < 0 || e.v < 0 || e.u >= g->vertex_count || e.v >= g->vertex_count) std::abort();
    }
    for (int32_t i = 0; i < g->vertex_count; ++i) {
      if (g->vertex_by_number[i]->number != i) std::abort();
    }
  });
  return 0;
}
