// Alignment files: the alignment file, the conserved common subgraph, the alignment graph.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "alignment/alignment.hpp"
#include "alignment/compute.hpp"
#include "alignment/scoring_context.hpp"

namespace zelka {

// The three writers create or truncate their file. A file that cannot be opened prints
// "<writer>: Couldn't open file: %s\n", and a write or close that fails afterwards (full disk, I/O
// error) prints "<writer>: Couldn't write file: %s\n", both on standard output with the path;
// then the process ends with status 1. <writer> is the function's own name.

// One "%s %s\n" line (G name, H image name) per G vertex in G's number order, to path or to
// standard output when no path is given (standard output is neither checked nor closed).
void alignment_write(const alignment& a, std::optional<std::string_view> path);
// alignment_write to standard output.
void alignment_print(const alignment& a);

// Builds a's composite graph in space (overwriting it) and writes one SIF line
// "%s=%s i %s=%s\n" (H name=G name of each end, smaller H number first) per pair of images whose
// composite value is at least 2, in the matrix's storage order: by column, then by row. With
// simple networks (as every reader makes them) those are exactly the H edges onto which a G edge
// is mapped, each written once.
void alignment_common_subgraph_write(const alignment& a, std::string_view path, compute_aux_space& space);
// The same with a scratch of its own made for the run's scoring context (its networks and index).
void alignment_common_subgraph_write(const alignment& a, std::string_view path,
                                     const scoring_context& scoring);

// The texts alignment_write and alignment_common_subgraph_write write, for a caller that writes
// (and reports) the files itself.
std::string alignment_text(const alignment& a);
std::string alignment_common_subgraph_text(const alignment& a, compute_aux_space& space);

// G's interactions that a does not conserve (their images do not interact in H), one
// "G-name<TAB>G-name<TAB>H-image<TAB>H-image\n" line each, in the stored order of G's edges; an
// interaction G names twice is listed once, a self-interaction never.
std::string alignment_unconserved_text(const alignment& a);

// Writes G's edges ("dom_%s i dom_%s\n"), H's edges ("ran_%s i ran_%s\n") and the mapping links
// ("dom_%s a ran_%s\n", by G number) as one SIF graph.
void alignment_graph_write(const alignment& a, std::string_view path);

// Replaces a's perm by the mapping read from the alignment file at path: |V(G)| pairs of
// white-space-separated names (G name, H name) of any length, in any order; pairs after them are
// checked as the others (so they can only be refused: an unknown name, a vertex named again, a
// lone name). The H vertices no pair names, in increasing order, fill the tail through one
// knuth_shuffle of degree |V(H)| - |V(G)| from the process-wide generator. Prints
// "Alignment %s read.\n"; scores and computed untouched. Failures end the process with status 1
// after one message through zk_error, leaving a's perm unchanged; the message's second line says
// why, with the line number (e.g. "line 3 names 'NOTAPROT', which is not a vertex of G (after the
// 2 pairs of G's vertices)", or "the file ends after 4 pairs, but G has 5 vertices (not named:
// Node1)" with the --skip-header hint when one or two vertices are left):
//   "Couldn't open alignment file: %s" (also for a directory),
//   "File format error in alignment file: %s" (fewer than |V(G)| pairs, a lone name, unreadable),
//   "Unknown source network vertex in alignment file: %s: %s" (path, name not in G),
//   "Unknown target network vertex in alignment file: %s: %s" (path, name not in H),
//   "Source network vertex named twice in alignment file: %s: %s",
//   "Target network vertex named twice in alignment file: %s: %s" (an H vertex given two G vertices),
//   "Error allocating vertex map. Not enough memory?".
void alignment_read(alignment& a, std::string_view path);

}  // namespace zelka
