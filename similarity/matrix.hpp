// The readers of the node comparison matrix, one per file format.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "network/graph.hpp"

namespace zelka {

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

}  // namespace zelka
