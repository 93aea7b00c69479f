// Alignment scoring: the composite graph, its edge counts, the edge measures and the fitness.
#include "alignment/compute.hpp"

#include <algorithm>
#include <cstddef>
#include <new>

#include "alignment/fitness.hpp"
#include "cli/error.hpp"

namespace {

std::size_t to_size(int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

// The triple of an unordered pair, row never larger than column.
composite_triplet pair_triplet(int32_t a, int32_t b) {
  return a < b ? composite_triplet(a, b, 1) : composite_triplet(b, a, 1);
}

// Sizes the composite graph's triplet list and matrix build for G and H. May throw std::bad_alloc.
void reserve_composite(compute_aux_space& space, const graph& G, const graph& H) {
  const int32_t n = H.vertex_count;
  const std::size_t triples = to_size(H.edge_count) + to_size(G.edge_count);
  space.triplets.assign(triples, composite_triplet(0, 0, 0));
  triplet_build_scratch_reserve(space.build, space.adjacency, n, n, triples);
}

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

std::unique_ptr<compute_aux_space> compute_aux_space_malloc(const graph& G, const graph& H) {
  auto space = compute_aux_space_malloc(G, H, pair_index_build(G, H));
  try {
    reserve_composite(*space, G, H);
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
  return space;
}

std::unique_ptr<compute_aux_space> compute_aux_space_malloc(const graph& G, const graph& H,
                                                            std::shared_ptr<const pair_index> pairs) {
  try {
    auto space = std::make_unique<compute_aux_space>();
    space->adjacency.resize(H.vertex_count, H.vertex_count);
    space->image_marks.resize(to_size(H.vertex_count));
    space->pair_scratch.marks.resize(to_size(H.vertex_count));
    space->pair_scratch.stamps.assign(to_size(H.vertex_count), 0);
    space->pairs = std::move(pairs);
    // Without an index every scoring goes through the composite graph, possibly on a worker
    // thread, so its storage is reserved here rather than on first use.
    if (space->pairs == nullptr) reserve_composite(*space, G, H);
    return space;
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
}

void compute_aux_space_delete(std::unique_ptr<compute_aux_space> space) { space.reset(); }

void alignment_composite_graph(const alignment& a, compute_aux_space& space) {
  const graph& G = *a.domain;
  const graph& H = *a.range;
  if (space.triplets.size() != to_size(H.edge_count) + to_size(G.edge_count)) {
    try {
      reserve_composite(space, G, H);
    } catch (const std::bad_alloc&) {
      zk_error("Allocation error.");
      zk_quit(1);
    }
  }
  const int32_t* image = a.perm->values.data();
  composite_triplet* triplets = space.triplets.data();
  int32_t* marks = space.image_marks.data();

  std::fill(marks, marks + H.vertex_count, 1);
  for (int32_t k = 0; k < H.edge_count; ++k) triplets[k] = pair_triplet(H.edges[k].u, H.edges[k].v);
  for (int32_t i = 0; i < G.vertex_count; ++i) ++marks[image[i]];
  const std::size_t base = to_size(H.edge_count);
  for (int32_t k = 0; k < G.edge_count; ++k)
    triplets[base + to_size(k)] = pair_triplet(image[G.edges[k].u], image[G.edges[k].v]);
  composite_matrix_build(space.adjacency, space.triplets, space.build);
}

void alignment_edges_preserved(const composite_matrix& adjacency, const std::vector<int32_t>& image_marks,
                               const alignment& /*a*/, int32_t* conserved_out, int32_t* union_out) {
  int32_t conserved = 0;
  int32_t union_count = 0;
  const int32_t* marks = image_marks.data();
  for (int32_t c = 0; c < static_cast<int32_t>(adjacency.outerSize()); ++c) {
    // A column whose vertex is no image holds no entry between two images.
    if (marks[c] <= 1) continue;
    // Counted without branches: whether the row is an image is as good as random.
    for (composite_matrix::InnerIterator it(adjacency, c); it; ++it) {
      const int both_images = marks[it.row()] > 1;
      const int w = it.value();
      union_count += both_images & (w > 0);
      conserved += both_images & (w > 1);
    }
  }
  *conserved_out = conserved;
  *union_out = union_count;
}

float alignment_nodescore_compute(const alignment& a, const carrier& c) {
  const int32_t source_vertices = a.domain->vertex_count;
  const std::size_t target_vertices = to_size(a.range->vertex_count);
  const int32_t* image = a.perm->values.data();
  const float* cells = c.node_matrix.data();
  float sum = 0.0f;
  for (int32_t i = 0; i < source_vertices; ++i)
    sum += cells[to_size(i) * target_vertices + to_size(image[i])];
  return sum / static_cast<float>(source_vertices);
}

namespace {

// Everything of a scoring that follows the two counts.
void score_from_counts(alignment& a, const carrier& c, int32_t conserved, int32_t union_count) {
  a.conserved_edges = conserved;
  a.union_edges = union_count;
  a.induced_edges = conserved + union_count - a.domain->edge_count;

  if (c.has_node_matrix != 0) {
    a.node_score = alignment_nodescore_compute(a, c);
  } else {
    a.node_score = 0.0f;
  }
  const zelka::fitness_parts parts = zelka::fitness_from_counts(c, conserved, a.induced_edges, union_count,
                                                                a.domain->edge_count, a.node_score);
  a.edge_score = parts.edge_score;
  a.score = parts.score;
  a.computed = 1;
}

}  // namespace

void alignment_compute(alignment& a, const carrier& c, compute_aux_space& space) {
  if (space.pairs == nullptr) {
    alignment_compute_composite(a, c, space);  // networks too large for the pair index
    return;
  }
  int32_t conserved = 0;
  int32_t union_count = 0;
  pair_index_count(*space.pairs, *a.perm, space.pair_scratch, &conserved, &union_count);
  score_from_counts(a, c, conserved, union_count);
}

void alignment_compute_composite(alignment& a, const carrier& c, compute_aux_space& space) {
  alignment_composite_graph(a, space);
  int32_t conserved = 0;
  int32_t union_count = 0;
  alignment_edges_preserved(space.adjacency, space.image_marks, a, &conserved, &union_count);
  score_from_counts(a, c, conserved, union_count);
}

float alignment_node_correctness(const alignment& a) {
  const graph& G = *a.domain;
  const graph& H = *a.range;
  const int32_t* image = a.perm->values.data();
  int32_t same = 0;
  for (int32_t i = 0; i < G.vertex_count; ++i)
    same += G.vertex_by_number[to_size(i)]->name == H.vertex_by_number[to_size(image[i])]->name;
  return static_cast<float>(same) / static_cast<float>(G.vertex_count);
}
