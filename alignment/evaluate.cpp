// Scoring an alignment file: read both networks, the node matrix and the alignment, then score it.
#include "alignment/evaluate.hpp"

#include <cmath>
#include <memory>
#include <utility>

#include "alignment/aligned_network.hpp"
#include "alignment/files.hpp"
#include "common/error.hpp"
#include "common/text_output.hpp"
#include "network/readers.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

// Scores an alignment file by loading two networks, optional node data and the alignment, and
// renders the results as text or JSON. Both file entry points funnel into alignment_file_report,
// which reads the inputs in a fixed order, fills the optional extras, writes the optional output
// files and finally hands the permutation to alignment_evaluate. Input and write failures end
// through zk_quit rather than a returned status, so a returned report is complete. The two
// formatters work only from the finished measures and extras, and must keep the same keys in the
// same order.
alignment_measures alignment_file_evaluate(const std::string& source, const std::string& target,
                                           const std::string& alignment_file,
                                           const std::optional<std::string>& node_file) {
  evaluate_inputs inputs;
  inputs.node_data.matrix_file = node_file;
  return alignment_file_evaluate(source, target, alignment_file, inputs);
}

alignment_measures alignment_file_evaluate(const std::string& source, const std::string& target,
                                           const std::string& alignment_file, const evaluate_inputs& inputs) {
  // Works on a copy because the caller's inputs are const. Dropping the truth and annotation files
  // skips reading them, as their results would be discarded; graphml_file and unconserved_file
  // stay set, so those files are still written through this overload.
  evaluate_inputs plain = inputs;
  plain.truth_file.reset();
  plain.g_annotations.reset();
  plain.h_annotations.reset();
  return alignment_file_report(source, target, alignment_file, plain).measures;
}

alignment_report alignment_file_report(const std::string& source, const std::string& target,
                                       const std::string& alignment_file, const evaluate_inputs& inputs) {
  graph_read_options reading;
  reading.skip_header = inputs.skip_header;
  reading.tables = inputs.tables;
  const std::unique_ptr<graph> G = graph_read(source, reading);
  const std::unique_ptr<graph> H = graph_read(target, reading);
  // Has to come before alignment_read, which sizes the tail of the permutation as |V(H)| - |V(G)|
  // and so needs that difference to be non-negative.
  alignment_networks_check(*G, *H);
  // Node data is loaded ahead of the alignment, so a bad node file is reported before the
  // alignment file is opened.
  const std::unique_ptr<carrier> settings = carrier_create(*G, *H, edge_measure::s3, 1.0f, inputs.node_data);
  const std::unique_ptr<alignment> a = alignment_calloc(*G, *H);
  alignment_read(*a, alignment_file);
  alignment_report report;
  if (inputs.truth_file) {
    truth_read_options options;
    options.skip_header = inputs.skip_header;
    report.extras.truth =
        truth_correctness_of(truth_read(*inputs.truth_file, *G, *H, options), a->perm->values);
  }
  // Consistency compares annotations across the mapping, so it needs both sides: with only one
  // file given, neither is read and extras.go stays empty.
  if (inputs.g_annotations && inputs.h_annotations) {
    go_read_options options;
    options.skip_header = inputs.skip_header;
    options.skip_iea = inputs.go_skip_iea;
    const go_annotations g_terms = go_annotations_read(*inputs.g_annotations, *G, source, options);
    const go_annotations h_terms = go_annotations_read(*inputs.h_annotations, *H, target, options);
    report.extras.go = go_consistency_of(g_terms, h_terms, a->perm->values);
  }
  if (inputs.graphml_file) {
    const std::string text = aligned_network_graphml(*G, *H, aligned_network_of(*G, *H, a->perm->values));
    // Any status but written ends the run; not_opened only selects the message. The report is then
    // never returned, even though the truth and GO results are already computed.
    const write_status status = file_write_text(*inputs.graphml_file, text);
    if (status != write_status::written) {
      zk_error(status == write_status::not_opened ? "Couldn't open GraphML file: %s" : "Couldn't write GraphML file: %s",
               inputs.graphml_file->c_str());
      zk_quit(1);
    }
  }
  // Runs after the GraphML step, so a failure here leaves a GraphML file that was already written
  // in place.
  if (inputs.unconserved_file) {
    const write_status status = file_write_text(*inputs.unconserved_file, alignment_unconserved_text(*a));
    if (status != write_status::written) {
      zk_error(status == write_status::not_opened ? "Couldn't open unconserved file: %s"
                                                  : "Couldn't write unconserved file: %s",
               inputs.unconserved_file->c_str());
      zk_quit(1);
    }
  }
  // Kept last because the move takes the values out of a->perm, which the truth, GO, GraphML and
  // unconserved steps above all read.
  report.measures = alignment_evaluate(*G, *H, std::move(a->perm->values), *settings);
  return report;
}

alignment_measures alignment_evaluate(const graph& G, const graph& H, std::vector<int32_t> perm,
                                      const carrier& settings) {
  const std::unique_ptr<alignment> a = alignment_calloc(G, H);
  // Replaces the whole vector, so perm needs an entry for every H vertex, not just the |V(G)|
  // images: with 3 G and 5 H vertices it holds 5 entries.
  a->perm->values = std::move(perm);
  const auto space = compute_aux_space_malloc(G, H);
  // Fills in the alignment's scores using space as scratch; the measures on the next line are
  // taken from the alignment afterwards.
  alignment_compute(*a, settings, *space);
  return alignment_measures_with_lccs(*a);
}

std::string alignment_measures_text(const alignment_measures& m, const evaluation_extras& extras) {
  // A ratio as "%f" writes it, except that an undefined one (0 / 0) reads "nan" whatever the sign
  // bit the division left ("%f" writes "-nan" for x86's 0 / 0).
  const auto ratio = [](float value) {
    return std::isnan(value) ? std::string("nan") : text_format("%f", static_cast<double>(value));
  };
  // The c_str() pointers refer to temporary strings that live until the end of this full
  // expression, so they must not be stored and used later.
  std::string text = text_format(
      "source_edges %d\nconserved_edges %d\ninduced_edges %d\nunion_edges %d\nEC %s\nICS %s\nS3 %s\n"
      "node_score %s\nnode_correctness %s\nlccs_proteins %d\nlccs_interactions %d\n",
      m.source_edges, m.conserved_edges, m.induced_edges, m.union_edges, ratio(m.ec).c_str(),
      ratio(m.ics).c_str(), ratio(m.s3).c_str(), ratio(m.node_score).c_str(),
      ratio(m.node_correctness).c_str(), m.lccs_proteins, m.lccs_interactions);
  // Tests whether a result exists, not whether it is non-zero: a truth result with 0 pairs still
  // adds its three lines.
  if (extras.truth) {
    const truth_correctness& t = *extras.truth;
    text += text_format("truth_pairs %d\ntruth_correct %d\ntruth_node_correctness %s\n", t.pairs, t.correct,
                        ratio(t.node_correctness).c_str());
  }
  if (extras.go) {
    const go_consistency& g = *extras.go;
    text += text_format("go_annotated_pairs %d\ngo_consistency %s\ngo_sharing %s\n", g.pairs,
                        ratio(g.consistency).c_str(), ratio(g.sharing).c_str());
  }
  return text;
}

std::string alignment_measures_json(const alignment_measures& m, const evaluation_extras& extras) {
  // A ratio as the text lines write it, or null where JSON has no number for it.
  const auto ratio = [](float value) {
    // Tests for finite rather than only for nan, since "%f" would also write an infinity as a bare
    // word: 0.75 gives 0.750000, while nan and inf both give null.
    return std::isfinite(value) ? text_format("%f", static_cast<double>(value)) : std::string("null");
  };
  // The object is left open here so that the optional groups can be appended, each starting with
  // its own comma; the closing brace is added at the return.
  std::string json = text_format(
      "{\"source_edges\": %d, \"conserved_edges\": %d, \"induced_edges\": %d, \"union_edges\": %d, "
      "\"EC\": %s, \"ICS\": %s, \"S3\": %s, \"node_score\": %s, \"node_correctness\": %s, "
      "\"lccs_proteins\": %d, \"lccs_interactions\": %d",
      m.source_edges, m.conserved_edges, m.induced_edges, m.union_edges, ratio(m.ec).c_str(),
      ratio(m.ics).c_str(), ratio(m.s3).c_str(), ratio(m.node_score).c_str(),
      ratio(m.node_correctness).c_str(), m.lccs_proteins, m.lccs_interactions);
  if (extras.truth) {
    const truth_correctness& t = *extras.truth;
    json += text_format(", \"truth_pairs\": %d, \"truth_correct\": %d, \"truth_node_correctness\": %s",
                        t.pairs, t.correct, ratio(t.node_correctness).c_str());
  }
  if (extras.go) {
    const go_consistency& g = *extras.go;
    json += text_format(", \"go_annotated_pairs\": %d, \"go_consistency\": %s, \"go_sharing\": %s", g.pairs,
                        ratio(g.consistency).c_str(), ratio(g.sharing).c_str());
  }
  return json + "}\n";
}

}  // namespace zelka
