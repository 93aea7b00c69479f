// Scoring an alignment file made by any tool with the readers and measures of a run.
#pragma once

#include <optional>
#include <string>

#include "alignment/compute.hpp"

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

// The measures as one "key value" line each: source_edges, conserved_edges, induced_edges,
// union_edges ("%d"), EC, ICS, S3, node_score and node_correctness ("%f").
std::string alignment_measures_text(const alignment_measures& m);

}  // namespace zelka
