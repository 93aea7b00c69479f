// GO annotations of a network's proteins: the readers of GAF 2.x and two-column files, the GO
// consistency of an alignment and the node similarity table of shared terms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/graph.hpp"
#include "similarity/sparse_similarity.hpp"

namespace zelka {

// The GO terms of every vertex of one network: the terms of vertex v are
// term[start[v] .. start[v + 1]), distinct and in increasing order, each GO:nnnnnnn as the number
// nnnnnnn. Read-only once made.
struct go_annotations {
  std::vector<std::size_t> start;  // vertex_count + 1 offsets
  std::vector<int32_t> term;
  int32_t annotated = 0;  // vertices with at least one term
};

// The number of a GO ID "GO:nnnnnnn" (exactly seven digits), or -1 for anything else.
int32_t go_number(std::string_view id);

struct go_read_options {
  bool skip_iea = false;  // annotations with evidence code IEA (inferred electronically) are left out
  // The first line of a two-column file is skipped when it is no protein and GO term (fewer than
  // two fields, or a second field that is no GO ID); one that is is read as data, with the note
  //   "%s: the first line (protein GO:nnnnnnn) is a protein and a GO term; it is read as data, not
  //   skipped as a header."
  bool skip_header = false;
  // When given, the reader prints nothing: its announcement is left out and its notes are
  // appended here, without their line feeds.
  std::vector<std::string>* notes = nullptr;
};

// Reads the GO annotations of the proteins of g from path (gunzipped when the name ends in .gz).
// The format is chosen by the file: a name ending in ".gaf" (or ".gaf.gz"), or a first line
// starting "!gaf-version", is a GAF file; anything else a two-column file.
//   GAF 2.x: tab-separated lines of at least 7 columns (empty columns allowed); lines starting
//     with '!' are comments. Column 2 (DB object ID) or, when it names no protein of g, column 3
//     (DB object symbol) is matched with the network's names; column 4 holding NOT (the protein is
//     known not to have the term) leaves the line out; column 5 is the GO ID, column 7 the
//     evidence code.
//   Two-column: "protein GO:nnnnnnn [evidence]" lines, split as table_fields splits a table (tabs,
//     else blanks; commas only in a .csv file); lines starting with '#' or '!' and blank lines are
//     skipped; further fields after the evidence code are ignored.
// Lines naming no protein of g are left out silently (an annotation file covers a whole
// proteome). Announces "GO annotations %s read. %d of %d proteins annotated (%zu protein-term pairs).\n" on
// standard output, and on standard error "%s: no line names a protein of %s." when none does.
// Every failure ends the process (zk_error, zk_quit(1)); lines count from 1:
//   "Couldn't open annotation file: %s" (also for a folder)
//   "Error in annotation file (line = %lld): %s" (too few fields, a .csv quote left open)
//   "Bad GO ID in annotation file (line = %lld): %s" (not GO: followed by 7 digits)
//   "Error reading annotation file: %s" (a read error, damaged or truncated gzip data)
//   "Error allocating GO annotations. Not enough memory?"
// network_name names g in the note.
go_annotations go_annotations_read(const std::string& path, const graph& g, const std::string& network_name,
                                   const go_read_options& options);

// The same from (vertex, term number) pairs, in any order, repeats allowed.
go_annotations go_annotations_build(int32_t vertex_count, std::vector<std::pair<int32_t, int32_t>> pairs);

// GO consistency of the alignment that maps G vertex g onto H vertex image[g]: over the aligned
// pairs annotated on both sides (pairs), the mean Jaccard index of their term sets (consistency,
// nan when pairs is 0) and the share of them that share at least one term (sharing, nan then too).
// jaccard_sum and sharing_pairs are the sum and the count behind the two ratios.
struct go_consistency {
  int32_t pairs = 0;
  float consistency = 0.0f;
  float sharing = 0.0f;
  double jaccard_sum = 0.0;
  int32_t sharing_pairs = 0;
};
go_consistency go_consistency_of(const go_annotations& g_terms, const go_annotations& h_terms,
                                 const std::vector<int32_t>& image);

// The pairs of a G and an H vertex that share at least one term, each with the Jaccard index of
// their term sets (in (0, 1]), sorted by (g, h): a node similarity table of the shape
// sparse_similarity_build takes. With max_term_proteins > 0, a term that more than that many G
// vertices or more than that many H vertices hold (a broad term such as "protein binding") does
// not make a pair on its own: only pairs sharing a narrower term are listed, still scored by the
// Jaccard index of all their terms. Time: the sum over the terms used of (G vertices) x (H
// vertices) holding it. Throws std::bad_alloc when it does not fit in memory.
std::vector<similarity_pair> go_similarity_pairs(const go_annotations& g_terms, const go_annotations& h_terms,
                                                 int32_t max_term_proteins = 0);

}  // namespace zelka
