// Scoring an alignment file: read both networks, the node matrix and the alignment, then score it.
#include "alignment/evaluate.hpp"

#include <memory>

#include "alignment/files.hpp"
#include "common/text_output.hpp"
#include "network/readers.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

alignment_measures alignment_file_evaluate(const std::string& source, const std::string& target,
                                           const std::string& alignment_file,
                                           const std::optional<std::string>& node_file) {
  const std::unique_ptr<graph> G = graph_read(source);
  const std::unique_ptr<graph> H = graph_read(target);
  alignment_networks_check(*G, *H);
  const std::unique_ptr<carrier> settings = carrier_create(
      *G, *H, edge_measure::s3, 1.0f, node_file ? std::optional<std::string_view>(*node_file) : std::nullopt);
  const std::unique_ptr<alignment> a = alignment_calloc(*G, *H);
  alignment_read(*a, alignment_file);
  const auto space = compute_aux_space_malloc(*G, *H);
  alignment_compute(*a, *settings, *space);
  return alignment_measures_of(*a);
}

std::string alignment_measures_text(const alignment_measures& m) {
  return text_format(
      "source_edges %d\nconserved_edges %d\ninduced_edges %d\nunion_edges %d\nEC %f\nICS %f\nS3 %f\n"
      "node_score %f\nnode_correctness %f\n",
      m.source_edges, m.conserved_edges, m.induced_edges, m.union_edges, static_cast<double>(m.ec),
      static_cast<double>(m.ics), static_cast<double>(m.s3), static_cast<double>(m.node_score),
      static_cast<double>(m.node_correctness));
}

}  // namespace zelka
