// The run-wide scoring settings: edge measure, alpha and the node data (a node comparison matrix
// or a sparse similarity table), with one lookup view over both.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/graph.hpp"
#include "similarity/matrix.hpp"
#include "similarity/sparse_similarity.hpp"

namespace zelka {

// The edge measure a run optimises: the conserved edges over the edges of G (EC), over the H edges
// induced on the image (ICS), or over the union of both on the image (S3). The values are the
// measure codes 0, 1, 2 of the parameter file.
enum class edge_measure : int32_t { ec = 0, ics = 1, s3 = 2 };

// The name of a measure: "EC", "ICS" or "S3".
const char* edge_measure_name(edge_measure measure);
// The measure named exactly "EC", "ICS" or "S3" (case-sensitive), or none.
std::optional<edge_measure> edge_measure_parse(std::string_view name);

// measure: the edge measure of the fitness. has_node_matrix is 1 when the run has node data, from
// a node comparison file (-d) or a similarity table (--similarity), else 0. Dense data
// (sparse_node_data false): node_matrix holds |V(G)| x |V(H)| finite, non-negative cells,
// row-major by G vertex (cell of g and h at g * |V(H)| + h). Sparse data (sparse_node_data true):
// node_table holds the scored pairs and node_matrix is empty. Without node data both are empty.
// Read-only once created, so worker threads share it without locks. Every reader of the node data
// goes through node_similarity, below.
struct carrier {
  edge_measure measure = edge_measure::ec;
  int32_t has_node_matrix = 0;
  float alpha = 1.0f;
  std::vector<float> node_matrix;
  bool sparse_node_data = false;
  sparse_similarity node_table{};
};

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

// Where a run's node data comes from: a node comparison file (-d), a similarity table
// (--similarity, read with the given options), or neither. Both at once is not allowed.
struct node_data_source {
  std::optional<std::string> matrix_file;
  std::optional<std::string> similarity_file;
  similarity_read_options similarity;
};

// New carrier with the given measure and alpha. When file is given, reads the matrix of
// |V(G)| x |V(H)| cells (a name ending in ".gz" is gunzipped as it is read, and the rest of the
// name chooses the format; damaged gzip data is "Error reading matrix file: %s", also where the
// text in front of the damage has a fault of its own): names whose last four characters are
// exactly ".csv" with matrix_read_csv, every other name (nodes.CSV, names shorter than four
// characters) with matrix_read. Every failure ends the process with its message (zk_error,
// zk_quit(1)), so a carrier is always returned; "Error allocating auxiliary space. Not enough
// memory?" when the record itself cannot be made.
std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, edge_measure measure, float alpha,
                                        std::optional<std::string_view> file);
// The same with the node data named by source: a node comparison file as above, or a similarity
// table read with sparse_similarity_read (sparse_node_data true; its messages). Either sets
// has_node_matrix to 1.
std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, edge_measure measure, float alpha,
                                        const node_data_source& source);
// Frees the matrix and the carrier; null is allowed.
void carrier_delete(std::unique_ptr<carrier> c);

}  // namespace zelka
