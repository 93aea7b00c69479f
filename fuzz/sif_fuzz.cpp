// Fuzz target: the network reader chosen by the ending of "net.sif".
#include "harness.hpp"

using namespace zelka;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::write_input(data, size, "net.sif");
  fuzz::guarded([&] {
    auto g = graph_read(path);
    fuzz::check_graph(*g, true);
  });
  return 0;
}
