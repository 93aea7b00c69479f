// Fuzz target: the .gw network reader (file "net.gw"); a .gw file may repeat names.
#include "harness.hpp"

using namespace zelka;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write_input(data, size, "net.gw");
  fuzz::guarded([&] {
    auto g = graph_read(path);
    fuzz::check_graph(*g, false);
  });
  return 0;
}
