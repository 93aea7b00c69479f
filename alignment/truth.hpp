// A reference mapping (the true partner of some G proteins) and node correctness against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/graph.hpp"

namespace zelka {

// partner[g] is the true H partner of G vertex g, or -1 when the reference does not list g.
// listed counts the G vertices that have a partner.
struct truth_mapping {
  std::vector<int32_t> partner;
  int32_t listed = 0;
};

struct truth_read_options {
  bool skip_header = false;  // the first line of the file is skipped unread
  // When given, the reader prints nothing: its announcement is left out and the note meant for
  // standard error (G vertices the file does not list) is appended here, without its line feed.
  std::vector<std::string>* notes = nullptr;
};

// Reads a truth file: one "G-name H-name" pair per line (further fields ignored), split as
// table_fields splits a table (on tabs when the line has a tab, else on blanks; commas only in a
// .csv or .csv.gz file). Blank lines and lines whose first field starts with '#' are skipped; a
// ".gz" file is gunzipped as it is read. Several G proteins may share a partner; each G protein is
// listed at most once. Announces "Truth file %s read. %d pairs.\n" on standard output and, when
// some G vertices are not listed, the note
//   "%s: %d of %d source network vertices are not in the truth file; they are not counted."
// ("1 of %d source network vertex is ...; it is not counted.") on standard error.
// Every failure ends the process (zk_error, zk_quit(1)); lines count from 1, every line included:
//   "Couldn't open truth file: %s" (also for a folder)
//   "Error in truth file (line = %lld): %s" (fewer than two fields, or a .csv quote left open)
//   "Unknown source network vertex %s in truth file (line = %lld): %s"
//   "Unknown target network vertex %s in truth file (line = %lld): %s" (on line 1, followed by
//     the header warning of the network readers when neither name is a protein)
//   "Source network vertex %s listed twice in truth file (lines %lld and %lld): %s"
//   "Error reading truth file: %s" (a read error, damaged or truncated gzip data)
//   "Error allocating truth mapping. Not enough memory?"
truth_mapping truth_read(const std::string& path, const graph& G, const graph& H,
                         const truth_read_options& options);

// Node correctness against a reference: of the listed G vertices (pairs), how many the alignment
// maps onto their partner (correct), and correct / pairs (nan when nothing is listed).
struct truth_correctness {
  int32_t pairs = 0;
  int32_t correct = 0;
  float node_correctness = 0.0f;
};

// image[g] is the H image of G vertex g, for every G vertex of truth.partner.
truth_correctness truth_correctness_of(const truth_mapping& truth, const std::vector<int32_t>& image);

}  // namespace zelka
