// The run-wide scoring settings: edge measure, alpha and node comparison matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "network/graph.hpp"
#include "similarity/matrix.hpp"

namespace zelka {

// The edge measure a run optimises: the conserved edges over the edges of G (EC), over the H edges
// induced on the image (ICS), or over the union of both on the image (S3). The values are the
// measure codes 0, 1, 2 of the parameter file.
enum class edge_measure : int32_t { ec = 0, ics = 1, s3 = 2 };

// The name of a measure: "EC", "ICS" or "S3".
const char* edge_measure_name(edge_measure measure);
// The measure named exactly "EC", "ICS" or "S3" (case-sensitive), or none.
std::optional<edge_measure> edge_measure_parse(std::string_view name);

// measure: the edge measure of the fitness. When has_node_matrix is 1, node_matrix holds |V(G)| x |V(H)|
// finite, non-negative cells, row-major by G vertex (cell of g and h at g * |V(H)| + h); when it is 0,
// node_matrix is empty. Read-only once created, so worker threads share it without locks.
struct carrier {
  edge_measure measure = edge_measure::ec;
  int32_t has_node_matrix = 0;
  float alpha = 1.0f;
  std::vector<float> node_matrix;
};

// New carrier with the given measure and alpha. When file is given, reads the matrix of
// |V(G)| x |V(H)| cells: names whose last four characters are exactly ".csv" with
// matrix_read_csv, every other name (nodes.CSV, names shorter than four characters) with
// matrix_read. Every failure ends the process with its message (zk_error, zk_quit(1)), so a
// carrier is always returned; "Error allocating auxiliary space. Not enough memory?" when the
// record itself cannot be made.
std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, edge_measure measure, float alpha,
                                        std::optional<std::string_view> file);
// Frees the matrix and the carrier; null is allowed.
void carrier_delete(std::unique_ptr<carrier> c);

}  // namespace zelka
