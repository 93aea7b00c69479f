// A sparse node similarity table (a score for some pairs of a G and an H vertex) and its reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/graph.hpp"

namespace zelka {

// The scores of the pairs a similarity file gives, every other pair 0. Row g lists, in increasing
// order, the H vertices that G vertex g has a score with: column[row_start[g] .. row_start[g+1])
// and their scores value[...] in 0..1. Memory is proportional to the pairs given (plus one offset
// per G vertex), never to |V(G)| x |V(H)|. Read-only once made, so worker threads share it.
struct sparse_similarity {
  int32_t rows = 0;                    // |V(G)|
  int32_t columns = 0;                 // |V(H)|
  std::vector<std::size_t> row_start;  // rows + 1 offsets
  std::vector<int32_t> column;         // one per pair
  std::vector<float> value;            // one per pair
};

// The score of G vertex g and H vertex h (0 for a pair the table does not hold): a binary search
// of row g, a few comparisons for the few hits a protein usually has. g and h must be in range.
inline float sparse_similarity_at(const sparse_similarity& s, int32_t g, int32_t h) {
  const int32_t* columns = s.column.data();
  const int32_t* first = columns + s.row_start[static_cast<std::size_t>(g)];
  const int32_t* last = columns + s.row_start[static_cast<std::size_t>(g) + 1];
  const int32_t* it = std::lower_bound(first, last, h);
  return it != last && *it == h ? s.value[static_cast<std::size_t>(it - columns)] : 0.0f;
}

// How the scores of a file are brought into 0..1: divided by the largest score of the table
// (max; a table whose largest score is 0 stays 0), or taken as they are (none).
enum class similarity_scale { max, none };

struct similarity_read_options {
  similarity_scale scale = similarity_scale::max;
  // The first line is skipped when it is no scored pair (fewer than three fields, or a third field
  // that is no number). A first line that is one is read as data, and a note says so:
  //   "%s: the first line (G-name H-name score) is a pair with a score; it is read as data, not
  //   skipped as a header."
  bool skip_header = false;
  // A library caller's: when given, the reader prints nothing. The size line is left out, and the
  // notes meant for standard error (pairs naming missing proteins; the header warning after the
  // error of a first line that looks like a header) are appended here instead, without their line
  // feed.
  std::vector<std::string>* notes = nullptr;
};

// One scored pair of a G vertex and an H vertex (by number), as a line gives it.
struct similarity_pair {
  int32_t g;
  int32_t h;
  double score;
};

// The table of pairs as the reader makes it of a file's lines: sorted by (g, h), a pair given
// twice keeping its largest score, the scores scaled as scale says. The scores must be finite and
// not negative (and at most 1 for similarity_scale::none), the numbers those of G and H.
// "Error allocating similarity table. Not enough memory?" when it cannot be made.
sparse_similarity sparse_similarity_build(std::vector<similarity_pair> pairs, const graph& G, const graph& H,
                                          similarity_scale scale);

// Reads a similarity file: one "G-name H-name score" line per scored pair, in any order, for any
// subset of the pairs. Fields are split as table_fields splits them (common/table_fields.hpp): on
// tabs when the line has a tab, else on runs of blanks; on commas (with double quotes) only in a
// file named ".csv" or ".csv.gz". Fields after the third are ignored. Lines of any length; a
// line's text ends at its first NUL byte; trailing white space (a CR included) is cut. Blank lines
// and lines whose first field starts with '#' are skipped. The score is a decimal number (as strtod reads it,
// the whole field). A pair given twice keeps its largest score. A ".gz" file is gunzipped as it is read.
//
// Lines whose first name is not in G or whose second name is not in H are counted, checked like
// any other and then ignored; when there are any, one note goes to standard error:
//   "%s: %lld pairs name proteins missing from G (first column) or H (second column); they are
//   ignored." ("1 pair names ...; it is ignored." for one).
// Then "Similarity table %s read. %zu pairs.\n" (the distinct pairs kept) goes to standard output.
//
// Every failure ends the process (zk_error, zk_quit(1)); line numbers count every line, from 1:
//   "Couldn't open similarity file: %s" (also for a folder)
//   "Error in similarity file (line = %lld): %s" (fewer than three fields, a score that is
//     not a number, or a csv quote left open; on line 1, with three fields whose names are not a G and an H
//     protein, followed by the header warning of the network readers, zelka::header_warning)
//   "Disallowed score in similarity file (line = %lld): %s" (negative, nan or inf)
//   "Score above 1 in similarity file (line = %lld): %s" (only with similarity_scale::none)
//   "Error reading similarity file: %s" (the file could not be read, or its gzip data is corrupt
//     or truncated; a line error in damaged gzip data is reported as this)
//   "No line of similarity file %s pairs a protein of G (first column) with one of H (second
//     column); %lld lines name proteins missing from them." (no pair kept, e.g. an empty table or
//     one of other networks' names)
//   "Error allocating similarity table. Not enough memory?"
sparse_similarity sparse_similarity_read(const std::string& path, const graph& G, const graph& H,
                                         const similarity_read_options& options);

}  // namespace zelka
