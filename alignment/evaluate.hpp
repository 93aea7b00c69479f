// Scoring an alignment file made by any tool with the readers and measures of a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alignment/compute.hpp"
#include "alignment/truth.hpp"
#include "network/graph.hpp"
#include "network/table_layout.hpp"
#include "similarity/carrier.hpp"
#include "similarity/go_annotations.hpp"

namespace zelka {

// Reads G from source and H from target (graph_read: each announces itself on standard output),
// refuses a G larger than H (alignment_networks_check), reads the node comparison file when one is
// given (for the node score), reads the alignment file (alignment_read: every G vertex once, no H
// vertex twice; announced on standard output) and scores it as a run scores with S3 and alpha 1.
// Returns its counts and measures. Every failure ends through zk_quit(1) after the message of the
// reader that met it.
alignment_measures alignment_file_evaluate(const std::string& source, const std::string& target,
                                           const std::string& alignment_file,
                                           const std::optional<std::string>& node_file);

// What an alignment file is scored with beyond the three files.
struct evaluate_inputs {
  // A node comparison file or a similarity table (never both), as a run reads them.
  node_data_source node_data;
  // SIF and edge-list networks lose their first line when it is a header
  // (graph_read_options::skip_header), and so do the truth file and two-column annotation files.
  bool skip_header = false;
  // How interaction tables are read (graph_read_options::tables).
  table_options tables;
  // A reference mapping for node correctness against it (truth_read).
  std::optional<std::string> truth_file;
  // The GO annotations of G's and of H's proteins, for GO consistency (go_annotations_read);
  // IEA annotations left out with go_skip_iea.
  std::optional<std::string> g_annotations;
  std::optional<std::string> h_annotations;
  bool go_skip_iea = false;
  // Where the aligned network is written as GraphML (aligned_network_graphml), after the files
  // are read and before the results are returned.
  std::optional<std::string> graphml_file;
  // Where G's interactions that the alignment does not conserve are written
  // (alignment_unconserved_text), after the GraphML.
  std::optional<std::string> unconserved_file;
};

// What is reported beyond the measures when a truth file or annotations are given.
struct evaluation_extras {
  std::optional<truth_correctness> truth;
  std::optional<go_consistency> go;
};

struct alignment_report {
  alignment_measures measures;
  evaluation_extras extras;
};

// As alignment_file_evaluate with inputs, and then the truth file read after the alignment (its
// announcement and note as truth_read makes them) and both annotation files (go_annotations_read)
// when given; their results in extras. With a GraphML file, the aligned network is written there
// through a temporary (file_write_text); "Couldn't open GraphML file: %s" or "Couldn't write
// GraphML file: %s" (zk_error, zk_quit(1)) when it cannot be.
alignment_report alignment_file_report(const std::string& source, const std::string& target,
                                       const std::string& alignment_file, const evaluate_inputs& inputs);
// The same with the node data and network reading of inputs (a similarity table reports as
// sparse_similarity_read does).
alignment_measures alignment_file_evaluate(const std::string& source, const std::string& target,
                                           const std::string& alignment_file, const evaluate_inputs& inputs);

// Scores the alignment of G into H whose permutation of H's vertex numbers is perm (entry i <
// |V(G)| the image of G vertex i, the rest the H vertices nothing maps onto) as
// alignment_file_evaluate scores a file, with settings as it makes them (S3, alpha 1, and the
// node data when there is any). Returns its counts and measures.
alignment_measures alignment_evaluate(const graph& G, const graph& H, std::vector<int32_t> perm,
                                      const carrier& settings);

// The measures as one "key value" line each: source_edges, conserved_edges, induced_edges,
// union_edges ("%d"), EC, ICS, S3, node_score and node_correctness ("%f"), lccs_proteins and
// lccs_interactions ("%d"); then with a truth result truth_pairs, truth_correct ("%d") and
// truth_node_correctness ("%f"), and with a GO result go_annotated_pairs ("%d"), go_consistency
// and go_sharing ("%f"). An undefined ratio (a zero denominator) reads "nan".
std::string alignment_measures_text(const alignment_measures& m, const evaluation_extras& extras = {});

// The same keys and values in the same order as one JSON object on one line, followed by a line
// break: {"source_edges": 4, ..., "EC": 0.750000, ...}. Numbers are written as the text lines
// write them; a ratio that is not a finite number (nan, inf) has no JSON form and is written null.
std::string alignment_measures_json(const alignment_measures& m, const evaluation_extras& extras = {});

}  // namespace zelka
