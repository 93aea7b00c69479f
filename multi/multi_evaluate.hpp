// Scoring a multiple alignment file made by any tool with the measures of zelka-multi
// (zelka-eval --multi).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "multi/multi_alignment.hpp"
#include "multi/multi_inputs.hpp"
#include "network/table_layout.hpp"

namespace zelka {

// What a multiple alignment file is scored with.
struct multi_evaluate_inputs {
  std::string file;
  std::vector<std::string> networks;
  std::vector<multi_table_file> tables;  // with alpha 1 they feed the node scores only
  similarity_scale scale = similarity_scale::max;
  bool skip_header = false;  // of the networks and the tables (the alignment files have a header of their own)
  table_options network_tables;  // --min-score, --biogrid-names, --experimental-system-type
  std::optional<std::string> truth;  // a reference multiple alignment in the same format
};

// Checks the inputs (multi_inputs_check), reads the networks (each announced on standard output),
// the tables, the file (multi_file_read) and places it in as many slots as it needs
// (multi_file_slots, at least the largest network's size; a protein it leaves out is unaligned),
// and scores it with S3 and alpha 1, as zelka-eval scores a pairwise alignment; with a reference,
// every pair's node correctness against it. Every failure ends through zk_quit(1) after the message
// of the reader that met it.
multi_measures multi_file_evaluate(const multi_evaluate_inputs& inputs);

}  // namespace zelka
