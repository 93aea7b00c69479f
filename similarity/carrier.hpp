// The run-wide scoring settings and the readers of the node comparison matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "network/graph.hpp"

// The edge measure a run optimises: the conserved edges over the edges of G (EC), over the H edges
// induced on the image (ICS), or over the union of both on the image (S3). The values are the
// measure codes 0, 1, 2 of the parameter file.
enum class edge_measure : int32_t { ec = 0, ics = 1, s3 = 2 };

// The name of a measure: "EC", "ICS" or "S3".
const char* edge_measure_name(edge_measure measure);
// The measure named exactly "EC", "ICS" or "S3" (case-sensitive), or none.
std::optional<edge_measure> edge_measure_parse(std::string_view name);

// measure: the edge measure of the fitness. When has_node_matrix is 1, node_matrix holds |V(G)| x |V(H)| finite,
// non-negative cells, row-major by G vertex (cell of g and h at g * |V(H)| + h); when it is 0,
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
