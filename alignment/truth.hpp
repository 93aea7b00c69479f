// A reference mapping (the true partners of some G proteins) and node correctness against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/graph.hpp"

namespace zelka {

// The true H partners of each G vertex g: partner[start[g] .. start[g + 1]), distinct and in
// increasing order; none when the reference does not list g. Ortholog lists name one-to-many
// partners: a G vertex with several counts as right when it is mapped onto any of them.
struct truth_mapping {
  std::vector<std::size_t> start;  // |V(G)| + 1 offsets (empty only in a mapping never filled)
  std::vector<int32_t> partner;
  int32_t listed = 0;           // G vertices with at least one partner
  int32_t several = 0;          // G vertices with more than one partner
  long long unknown_lines = 0;  // pairs left out for naming a protein missing from G or H
};

// The mapping of the pairs (G vertex, H vertex), in any order, repeats allowed; unknown_lines is
// the caller's count of pairs it left out.
truth_mapping truth_mapping_build(int32_t g_vertices, std::vector<std::pair<int32_t, int32_t>> pairs,
                                  long long unknown_lines);

struct truth_read_options {
  // The first line is skipped when it does not pair a protein of G with one of H (a header such
  // as "yeast human"); one that does is read as data, with the note
  //   "%s: the first line (G-name H-name) pairs a protein of G with one of H; it is read as data,
  //   not skipped as a header."
  bool skip_header = false;
  // When given, the reader prints nothing: its announcement is left out and the notes meant for
  // standard error are appended here, without their line feeds.
  std::vector<std::string>* notes = nullptr;
};

// Reads a truth file: one "G-name H-name" pair per line (further fields ignored), split as
// table_fields splits a table (on tabs when the line has a tab, else on blanks; commas only in a
// .csv or .csv.gz file). Blank lines and lines whose first field starts with '#' are skipped; a
// ".gz" file is gunzipped as it is read. Several G proteins may share a partner, and a G protein
// may be listed with several partners (one-to-many orthologs); a pair given twice counts once.
// Lines naming a protein missing from G (first field) or H (second field) are left out, as real
// ortholog lists name proteins outside the networks. Announces "Truth file %s read. %zu pairs.\n"
// (the distinct pairs kept) on standard output, then on standard error, each when it applies:
//   "%s: %lld lines name proteins missing from G (first column) or H (second column); they are
//   left out." ("1 line names ...; it is left out.")
//   "%s: %d source network vertices are listed with several partners; each counts as right when
//   mapped onto any of them." ("1 source network vertex is listed with several partners; it
//   counts as right when mapped onto any of them.")
//   "%s: %d of %d source network vertices are not in the truth file; they are not counted."
//   ("1 of %d source network vertices is ...; it is not counted.")
// Every failure ends the process (zk_error, zk_quit(1)); lines count from 1, every line included:
//   "Couldn't open truth file: %s" (also for a folder)
//   "Error in truth file (line = %lld): %s" (fewer than two fields, or a .csv quote left open)
//   "No line of truth file %s pairs a protein of G (first column) with one of H (second column);
//   %lld lines name proteins missing from them." (lines, but none that pairs known proteins: the
//   wrong file, or names written otherwise)
//   "Error reading truth file: %s" (a read error, damaged or truncated gzip data)
//   "Error allocating truth mapping. Not enough memory?"
truth_mapping truth_read(const std::string& path, const graph& G, const graph& H,
                         const truth_read_options& options);

// Node correctness against a reference: of the listed G vertices (pairs), how many the alignment
// maps onto one of their partners (correct), and correct / pairs (nan when nothing is listed).
struct truth_correctness {
  int32_t pairs = 0;
  int32_t correct = 0;
  float node_correctness = 0.0f;
};

// image[g] is the H image of G vertex g, for every G vertex of the mapping.
truth_correctness truth_correctness_of(const truth_mapping& truth, const std::vector<int32_t>& image);

}  // namespace zelka
