// Scoring an alignment file made by any tool with the readers and measures of a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alignment/compute.hpp"
#include "network/graph.hpp"
#include "similarity/carrier.hpp"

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
  // SIF and edge-list networks lose their first line unread (graph_read_options::skip_header).
  bool skip_header = false;
};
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
// union_edges ("%d"), EC, ICS, S3, node_score and node_correctness ("%f").
std::string alignment_measures_text(const alignment_measures& m);

// The same keys and values in the same order as one JSON object on one line, followed by a line
// break: {"source_edges": 4, ..., "EC": 0.750000, ...}. Numbers are written as the text lines
// write them; a ratio that is not a finite number (nan, inf) has no JSON form and is written null.
std::string alignment_measures_json(const alignment_measures& m);

}  // namespace zelka
