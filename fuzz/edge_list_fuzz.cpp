// Fuzz target: the edge-list reader and the table layouts it recognises (STRING, BioGRID,
// PSI-MITAB, CSV). The input is "net.csv" when its first line holds a comma and neither a tab nor
// a blank, else "net.txt"; its length picks the reading options (a header skipped, a score cut,
// the BioGRID names and system type), so that every seed meets some of them.
#include "harness.hpp"

using namespace zelka;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view first_line = text.substr(0, text.find('\n'));
  const bool csv = first_line.find(',') != std::string_view::npos &&
                   first_line.find_first_of(" \t") == std::string_view::npos;
  const std::string path = fuzz::write_input(data, size, csv ? "net.csv" : "net.txt");
  graph_read_options options;
  options.skip_header = size % 2 == 1;
  if (size % 3 == 0) options.tables.min_score = 700.0;
  if (size % 5 == 0) options.tables.experimental_system_type = "physical";
  if (size % 7 == 0) options.tables.biogrid_names = size % 14 == 0 ? biogrid_name::entrez : biogrid_name::systematic;
  fuzz::guarded([&] {
    auto g = graph_read(path, options);
    fuzz::check_graph(*g, true);
  });
  return 0;
}
