// Writes the synthetic PPI-sized pair of the benchmarks as two edge-list files:
// write_pair SCALE SOURCE_FILE TARGET_FILE
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "support/synthetic.hpp"

using namespace zelka;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: write_pair SCALE SOURCE_FILE TARGET_FILE\n");
    return 2;
  }
  try {
    const zb::network_pair pair = zb::synthetic_pair(std::atof(argv[1]), 1);
    zb::write_edge_list(*pair.G, argv[2]);
    zb::write_edge_list(*pair.H, argv[3]);
    std::printf("G %d vertices %d edges, H %d vertices %d edges\n", pair.G->vertex_count, pair.G->edge_count,
                pair.H->vertex_count, pair.H->edge_count);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_pair: %s\n", e.what());
    return 1;
  }
  return 0;
}
