// The run-wide scoring settings and the readers of the node comparison matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/graph.hpp"
#include "similarity/sparse_similarity.hpp"

// measure: 0 EC, 1 ICS, 2 S3. has_node_matrix is 1 when the run has node data, from a node
// comparison file (-d) or a similarity table (--similarity), else 0. Dense data (sparse_node_data
// false): node_matrix holds |V(G)| x |V(H)| finite, non-negative cells, row-major by G vertex (cell
// of g and h at g * |V(H)| + h). Sparse data (sparse_node_data true): node_table holds the scored
// pairs and node_matrix is empty. Without node data both are empty. Read only once created, so
// worker threads share it without locks. Every reader of the node data goes through
// zelka::node_similarity, below.
struct carrier {
  int32_t measure = 0;
  int32_t has_node_matrix = 0;
  float alpha = 1.0f;
  std::vector<float> node_matrix;
  bool sparse_node_data = false;
  zelka::sparse_similarity node_table{};
};

namespace zelka {

// The node similarity of a run, dense or sparse, for the scoring and the moves: one pair looked
// up in O(1) (a dense cell, or a binary search of one sparse row, which holds a protein's few
// hits). A view: the carrier must outlive it and hold node data for networks whose H has
// target_vertices vertices.
class node_similarity {
 public:
  node_similarity(const carrier& c, int32_t target_vertices)
      : cells_(c.node_matrix.data()),
        columns_(static_cast<std::size_t>(target_vertices)),
        table_(c.sparse_node_data ? &c.node_table : nullptr) {}

  // The similarity of G vertex g and H vertex h (0 for a pair a sparse table does not hold).
  float operator()(int32_t g, int32_t h) const {
    if (table_ != nullptr) return sparse_similarity_at(*table_, g, h);
    return cells_[static_cast<std::size_t>(g) * columns_ + static_cast<std::size_t>(h)];
  }

 private:
  const float* cells_;
  std::size_t columns_;
  const sparse_similarity* table_;
};

}  // namespace zelka

// Where a run's node data comes from: a node comparison file (-d), a similarity table
// (--similarity, read with the given options), or neither. Both at once is not allowed.
struct node_data_source {
  std::optional<std::string> matrix_file;
  std::optional<std::string> similarity_file;
  zelka::similarity_read_options similarity;
};

// New carrier with the given measure and alpha. When file is given, reads the matrix of
// |V(G)| x |V(H)| cells (a name ending in ".gz" is gunzipped as it is read, and the rest of the
// name chooses the format; damaged gzip data is "Error reading matrix file: %s", also where the
// text in front of the damage has a fault of its own): names whose last four characters are exactly ".csv"
// with matrix_read_csv, every other name (nodes.CSV, names shorter than four characters) with matrix_read.
// Every failure ends the process with its message (zk_error, zk_quit(1)), so a carrier is always returned;
// "Error allocating auxiliary space. Not enough memory?" when the record itself cannot be made.
std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, int32_t measure, float alpha,
                                        std::optional<std::string_view> file);
// The same with the node data named by source: a node comparison file as above, or a similarity
// table read with zelka::sparse_similarity_read (sparse_node_data true; its messages). Either
// sets has_node_matrix to 1.
std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, int32_t measure, float alpha,
                                        const node_data_source& source);
// Frees the matrix and the carrier; null is allowed.
void carrier_delete(std::unique_ptr<carrier> c);

// Triples file: one cell per line, a G name, an H name and a value. Names end at a blank, tab,
// double quote or comma (not at a line break: a line ending right after its second name carries
// the break in that name); the value also ends at a carriage return or line feed; separators
// before each token are skipped and whatever follows the value is ignored. Values are converted
// as strtof converts them (characters after the number are ignored). Lines of any length are read
// whole; a NUL byte ends the text of its line. Every cell must be given; the last line of a pair
// wins. Returns the |V(G)| x |V(H)| cells. Messages, each ending the process:
//   "Node comparison matrix of %d x %d cells is too large: %s" (cell count above 2^31 - 1)
//   "Error allocating matrix. Not enough memory?"
//   "Error opening matrix file: %s" (also for a folder)
//   "Error in matrix file (line = %d): %s" (fewer than two tokens, no value, no number, nan or inf)
//   "Unknown vertex name in matrix file (line = %d): %s"
//   "Disallowed negative number in matrix file (line = %d): %s"
//   "Need %d = %d*%d elements in matrix file: %s" (a cell never given)
//   "Error reading matrix file: %s" (the input failed while being read)
// The checks of a line run in this order: token count, both names, value present, number, sign.
std::vector<float> matrix_read_csv(std::string_view file, const graph& G, const graph& H);

// Dimensioned file: white-space separated, the number of rows and of columns (decimal 32-bit
// integers, which must equal rows and columns), then exactly rows x columns values in row-major
// order. Values are read one after another as scanf " %f " reads them with strtof's number
// syntax: "0.5abc" is 0.5 followed by a value abc that fails. Returns the cells. Messages:
//   "Node comparison matrix of %d x %d cells is too large: %s"
//   "Error allocating matrix. Not enough memory?"
//   "Error opening matrix file: %s"
//   "Error reading matrix file: %s" (no two header integers, or the input failed)
//   "Need %d = %dx%d, not %dx%d, elements in matrix file: %s" (header differs from rows, columns)
//   "Error (i = %d) reading matrix file: %s" (value i, 0-based, is no number, nan or inf)
//   "Disallowed negative number in matrix file: %s"
//   "Need %d = %d*%d elements in matrix file: %s" (one value too few or too many)
std::vector<float> matrix_read(std::string_view file, int32_t rows, int32_t columns);
