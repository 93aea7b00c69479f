// The composite matrix builder: two stable bucket passes over preallocated scratch.
#include "alignment/composite.hpp"

#include <algorithm>

namespace zelka {

namespace {

std::size_t to_size(int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

}  // namespace

void triplet_build_scratch_reserve(triplet_build_scratch& scratch, composite_matrix& matrix, int32_t rows,
                                   int32_t columns, std::size_t triples) {
  scratch.row_start.resize(to_size(rows) + 1);
  scratch.cursor.resize(std::max(to_size(rows), to_size(columns)));
  scratch.row_entries.resize(triples);
  if (matrix.rows() != rows || matrix.cols() != columns) matrix.resize(rows, columns);
  matrix.makeCompressed();
  if (static_cast<std::size_t>(matrix.data().allocatedSize()) < triples)
    matrix.data().reserve(static_cast<Eigen::Index>(triples) - matrix.data().size());
}

void composite_matrix_build(composite_matrix& matrix, const std::vector<composite_triplet>& triplets,
                            triplet_build_scratch& scratch) {
  // Two stable bucket passes, by row and then by column, leave every column's rows in increasing
  // order with equal (row, column) triples next to each other; one sequential pass then sums
  // those. Both passes write into preallocated arrays: the row buckets into scratch, the column
  // buckets straight into the matrix's compressed storage (reserved for every triple).
  const int32_t rows = static_cast<int32_t>(matrix.rows());
  const int32_t columns = static_cast<int32_t>(matrix.cols());
  const std::size_t triples = triplets.size();
  if (scratch.row_start.size() < to_size(rows) + 1 || scratch.cursor.size() < to_size(rows) ||
      scratch.cursor.size() < to_size(columns) || scratch.row_entries.size() < triples ||
      !matrix.isCompressed())
    triplet_build_scratch_reserve(scratch, matrix, rows, columns, triples);

  int32_t* row_start = scratch.row_start.data();
  int32_t* cursor = scratch.cursor.data();
  triplet_build_scratch::row_entry* entries = scratch.row_entries.data();
  int32_t* outer = matrix.outerIndexPtr();

  // Count the triples of every row and every column, then bucket them by row in list order.
  std::fill(row_start, row_start + rows + 1, 0);
  std::fill(outer, outer + columns + 1, 0);
  for (const composite_triplet& t : triplets) {
    ++row_start[t.row() + 1];
    ++outer[t.col() + 1];
  }
  for (int32_t r = 0; r < rows; ++r) row_start[r + 1] += row_start[r];
  std::copy(row_start, row_start + rows, cursor);
  for (const composite_triplet& t : triplets) entries[cursor[t.row()]++] = {t.col(), t.value()};

  // Transposed copy of every triple: rows increase within each column, equal rows adjacent.
  matrix.resizeNonZeros(static_cast<Eigen::Index>(triples));
  int32_t* inner = matrix.innerIndexPtr();
  int* values = matrix.valuePtr();
  for (int32_t c = 0; c < columns; ++c) outer[c + 1] += outer[c];
  std::copy(outer, outer + columns, cursor);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t p = row_start[r]; p < row_start[r + 1]; ++p) {
      const int32_t q = cursor[entries[p].column]++;
      inner[q] = r;
      values[q] = entries[p].value;
    }
  }
  // Sum adjacent equal rows within each column, compacting in place.
  int32_t stored = 0;
  int32_t begin = 0;
  for (int32_t c = 0; c < columns; ++c) {
    const int32_t end = outer[c + 1];
    outer[c] = stored;
    for (int32_t p = begin; p < end;) {
      const int32_t r = inner[p];
      int v = values[p];
      for (++p; p < end && inner[p] == r; ++p) v += values[p];
      inner[stored] = r;
      values[stored] = v;
      ++stored;
    }
    begin = end;
  }
  outer[columns] = stored;
  matrix.resizeNonZeros(stored);
}

}  // namespace zelka
