// The composite graph's storage: a sparse matrix built from triples in preallocated scratch, with
// the entries, values and storage order of Eigen's setFromTriplets.
#pragma once

#include <Eigen/SparseCore>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelka {

using composite_matrix = Eigen::SparseMatrix<int, 0, int>;
using composite_triplet = Eigen::Triplet<int, int>;

// Scratch of composite_matrix_build, sized once so that a build allocates nothing: the triples
// bucketed by row (row_start, row_entries) and a per-row or per-column cursor.
struct triplet_build_scratch {
  struct row_entry {
    int32_t column;
    int32_t value;
  };
  std::vector<int32_t> row_start;      // rows + 1
  std::vector<int32_t> cursor;         // max(rows, columns)
  std::vector<row_entry> row_entries;  // one per triple
};

// Sizes scratch (and reserves matrix's storage) for builds of a rows x columns matrix from up to
// triples triples. May throw std::bad_alloc.
void triplet_build_scratch_reserve(triplet_build_scratch& scratch, composite_matrix& matrix, int32_t rows,
                                   int32_t columns, std::size_t triples);

// Replaces matrix's entries (keeping its dimensions) by the sum of the triples naming each
// (row, column): the same stored entries, values and storage order as Eigen's setFromTriplets
// (compressed, columns in order, rows increasing within a column, a stored entry for every pair
// named at least once). Every triple must lie inside the matrix. Allocates nothing once scratch
// and matrix have been reserved for this size.
void composite_matrix_build(composite_matrix& matrix, const std::vector<composite_triplet>& triplets,
                            triplet_build_scratch& scratch);

}  // namespace zelka
