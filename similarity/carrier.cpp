// The run-wide scoring settings: the edge measure and its names, alpha and the node matrix.
#include "similarity/carrier.hpp"

#include <new>

#include "common/error.hpp"
#include "common/text_input.hpp"
#include "similarity/matrix.hpp"

namespace zelka {

// Builds the scoring settings of a run and converts edge measures to and from their names. The
// overload taking a node_data_source picks dense or sparse node data: a matrix file goes on to the
// other overload, while a similarity table is added to a carrier first made without node data. The
// flags set here decide which storage node_similarity reads.
const char* edge_measure_name(edge_measure measure) {
  switch (measure) {
    case edge_measure::ec:
      return "EC";
    case edge_measure::ics:
      return "ICS";
    case edge_measure::s3:
      break;
  }
  return "S3";
}

// Compares against edge_measure_name, so the spellings live in one place; a measure missing from
// this list can't be parsed.
std::optional<edge_measure> edge_measure_parse(std::string_view name) {
  for (const edge_measure m : {edge_measure::ec, edge_measure::ics, edge_measure::s3})
    if (name == edge_measure_name(m)) return m;
  return std::nullopt;
}

std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, edge_measure measure, float alpha,
                                        std::optional<std::string_view> file) {
  std::unique_ptr<carrier> c;
  try {
    c = std::make_unique<carrier>();
  } catch (const std::bad_alloc&) {
    zk_error("Error allocating auxiliary space. Not enough memory?");
    zk_quit(1);
  }
  c->measure = measure;
  c->alpha = alpha;
  c->has_node_matrix = file.has_value() ? 1 : 0;
  if (file.has_value()) {
    // The format is chosen by the name without a final ".gz".
    const std::string_view format = input_format_name(*file);
    // The size test comes first, since size() - 4 would wrap for a shorter name. "nodes.csv.gz" is
    // tested as "nodes.csv" and read as triples.
    const bool triples = format.size() >= 4 && format.substr(format.size() - 4) == ".csv";
    c->node_matrix =
        triples ? matrix_read_csv(*file, G, H) : matrix_read(*file, G.vertex_count, H.vertex_count);
  }
  return c;
}

std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, edge_measure measure, float alpha,
                                        const node_data_source& source) {
  if (!source.similarity_file) {
    return carrier_create(
        G, H, measure, alpha,
        source.matrix_file ? std::optional<std::string_view>(*source.matrix_file) : std::nullopt);
  }
  std::unique_ptr<carrier> c = carrier_create(G, H, measure, alpha, std::nullopt);
  // The call above got no file and left this at 0, so the flag is set by hand for the sparse
  // table.
  c->has_node_matrix = 1;
  c->sparse_node_data = true;
  c->node_table = sparse_similarity_read(*source.similarity_file, G, H, source.similarity);
  return c;
}

void carrier_delete(std::unique_ptr<carrier> c) { c.reset(); }

}  // namespace zelka
