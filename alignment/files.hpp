// Alignment files: the alignment file, the conserved common subgraph, the alignment graph.
#pragma once

#include <optional>
#include <string_view>

#include "alignment/alignment.hpp"
#include "alignment/compute.hpp"

// One "%s %s\n" line (G name, H image name) per G vertex in G's number order, to path (created or
// truncated) or to standard output when no path is given. An open failure prints
// "alignment_write: Couldn't open file: %s\n" on standard output and ends the process.
void alignment_write(const alignment& a, std::optional<std::string_view> path);
// alignment_write to standard output.
void alignment_print(const alignment& a);

// Builds a's composite graph in space and writes one SIF line "%s=%s i %s=%s\n" per conserved
// pair of H vertices, in the matrix's storage order.
void alignment_common_subgraph_write(const alignment& a, std::string_view path, compute_aux_space& space);

// Writes G's edges (dom_ names), H's edges (ran_ names) and the mapping links as one SIF graph.
void alignment_graph_write(const alignment& a, std::string_view path);

// Replaces a's perm by the mapping read from the alignment file at path, the unnamed H vertices
// completed by one shuffle from the process-wide generator; prints "Alignment %s read.\n".
// Scores untouched. Every failure ends the process with its message.
void alignment_read(alignment& a, std::string_view path);
