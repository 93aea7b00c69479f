// The inputs of a multiple alignment as its programs take them: the networks (each named once),
// the similarity tables of pairs of them, and the checks they must pass.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "multi/multi_model.hpp"
#include "network/readers.hpp"

namespace zelka {

// A similarity table of networks first and second (0-based, as the command line's numbers from 1
// minus 1): rows the proteins of first, columns those of second.
struct multi_table_file {
  int32_t first = 0;
  int32_t second = 0;
  std::string path;
};

// The checks of the inputs before anything is read; each failure ends the process (zk_error,
// zk_quit(1)) with one line:
//   "The same network is given twice (networks %d and %d: %s): give each network once." (the same
//     path, or two paths of one file)
//   "--similarity %d %d %s: the networks are numbered 1 to %d." (a number outside them)
//   "--similarity %d %d %s: a table pairs two different networks."
//   "--similarity: networks %d and %d are given two tables (%s and %s)."
void multi_inputs_check(const std::vector<std::string>& networks, const std::vector<multi_table_file>& tables);

// Reads every network (graph_read with reading: --skip-header and the table options; each announces
// itself on standard output), then checks them (multi_networks_check with slots, 0 for the default).
std::vector<std::unique_ptr<graph>> multi_networks_read(const std::vector<std::string>& networks,
                                                        const graph_read_options& reading, int32_t slots);

// Views of the networks read.
std::vector<const graph*> multi_views(const std::vector<std::unique_ptr<graph>>& networks);

// Reads every table (sparse_similarity_read of its two networks, scaled by scale; its messages).
std::vector<multi_similarity> multi_tables_read(const std::vector<multi_table_file>& tables,
                                                const std::vector<const graph*>& networks, similarity_scale scale,
                                                bool skip_header);

}  // namespace zelka
