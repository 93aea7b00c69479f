// The files of a multiple alignment: the alignment file (one slot per line, one column per
// network), its reader, the measures as "key value" lines or JSON, and the induced pairwise
// alignments in zelka's alignment format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "multi/multi_alignment.hpp"

namespace zelka {

// The alignment file: a header line of the networks' names (names[i] for network i) separated by
// tabs, then one line per slot that holds a protein, in slot order: per network the name of its
// protein in the slot, or "-" for an empty place, separated by tabs.
//   yeast.txt	fly.txt	worm.txt
//   RPL28	RpL28	-
std::string multi_alignment_text(const multi_model& model, const std::vector<std::string>& names,
                                 const multi_alignment& a);

// What a multiple alignment file places: place[i][v] is the line (0-based, counting the slot lines
// only) that puts protein v of network i, or -1 when no line does; rows is the number of slot lines.
struct multi_file_rows {
  std::vector<std::vector<int32_t>> place;
  int32_t rows = 0;
};

// Reads a multiple alignment file of the given networks (names: as the user named them, for the
// messages): the header line (its number of fields must be k; the names themselves are not
// compared), then the slot lines. Fields are split as table_fields splits a table (on tabs when a
// line has one, else on blanks); blank lines and lines starting with '#' are skipped; ".gz" is read
// gunzipped. Every failure
// ends the process (zk_error, zk_quit(1)); lines count from 1, every line included:
//   "Couldn't open multiple alignment file: %s" (also for a folder)
//   "Error in multiple alignment file (line = %lld): %s" and a second line saying why: no header,
//     a header or slot line with another number of fields than k networks
//   "Unknown protein %s of %s in multiple alignment file (line = %lld): %s" (a name not in the
//     network of its column)
//   "Protein %s of %s placed twice in multiple alignment file (lines %lld and %lld): %s"
//   "Error reading multiple alignment file: %s" (a read error, damaged gzip data)
multi_file_rows multi_file_read(const std::string& path, const std::vector<const graph*>& networks,
                                const std::vector<std::string>& names);

// The slots the rows need: the rows, and one more for every protein the file leaves out.
int32_t multi_file_slots(const multi_file_rows& rows);

// The alignment of the rows in the model: line r in slot r, and each protein the file leaves out in
// a slot of its own after them (unaligned) while the model's slots last, then in the first slot its
// network leaves empty. When proteins are left out, one note on standard error per network:
//   "%s: %d proteins of %s are not in the file; each is left unaligned, in a slot of its own."
//   ("... they are put into slots their network leaves empty." once the slots ran out; "1 protein
//   of %s is not in the file; it is ..." for one). "Multiple alignment file %s fills %d slots, more
//   than the %d slots of the alignment." (zk_error, zk_quit(1)) when the rows do not fit.
multi_alignment multi_alignment_of_rows(const multi_model& model, const multi_file_rows& rows,
                                        const std::string& path, const std::vector<std::string>& names);

// The measures as one "key value" line each: networks, slots, used_slots, coverage ("%d"),
// score, mean_EC, mean_ICS, mean_S3, mean_node_score ("%f"), conserved_2 .. conserved_k ("%d"),
// conserved_share ("%f"); then per pair, named pair_S_T_ after its source S and target T (the
// networks' numbers from 1, in the order given): source_edges, conserved_edges, induced_edges,
// union_edges, aligned ("%d"), EC, ICS, S3, node_score, node_correctness, score ("%f"), and with a
// reference truth_pairs, truth_correct ("%d") and truth_node_correctness ("%f").
std::string multi_measures_text(const multi_measures& m);
// The same keys and values in the same order as one JSON object on one line and a line break; a
// value that is not a finite number is written null.
std::string multi_measures_json(const multi_measures& m);

// The name of a pair's induced alignment file: "<prefix>_pair_S_T_alignment.txt" (S, T from 1).
std::string multi_pair_file_name(const std::string& prefix, const multi_pair_measures& pair);
// The pair's induced alignment in zelka's alignment format: one "source-name target-name" line per
// source protein whose slot holds a target protein, in the source's number order. When every
// source protein is aligned, zelka-eval -G SOURCE -H TARGET -A FILE scores it as the pair's lines
// of the statistics say.
std::string multi_pair_alignment_text(const multi_model& model, const multi_alignment& a, const multi_pair& pair);

}  // namespace zelka
