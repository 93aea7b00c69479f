// Alignment scoring: the composite graph, its edge counts, the edge measures and the fitness.
#include "alignment/compute.hpp"

#include <algorithm>
#include <cstddef>
#include <new>

#include "alignment/conserved_component.hpp"
#include "alignment/fitness.hpp"
#include "common/error.hpp"

namespace zelka {

namespace {

// Scores an alignment by counting the pairs of image vertices joined by an H edge, a mapped G edge
// or both, and turns the counts into edge score, node score and fitness. The counts come from the
// pair index or, when there is none, from a sparse matrix that sums one triple per edge. Both
// routes end in score_from_counts, so what follows the counts is shared. The measure functions
// read the stored counts and scores, so an alignment has to be scored before they are called.
std::size_t to_size(int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

// The triple of an unordered pair, row never larger than column.
composite_triplet pair_triplet(int32_t a, int32_t b) {
  // Putting both orientations into the upper triangle makes equal pairs meet in one cell: an H
  // edge (2, 5) and a G edge mapped onto (5, 2) both become row 2, column 5 and sum to 2.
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
    space->pairs = std::move(pairs);
    if (space->pairs != nullptr) pair_count_scratch_reserve(space->pair_scratch, *space->pairs);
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
  // The list length tells whether the storage is ready. A scratch made with a shared index starts
  // with an empty list, so its first build reserves the storage and later ones for the same
  // networks skip this.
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

  // Marks start at 1, so a vertex is an image only when its mark is above 1, which is what
  // alignment_edges_preserved tests.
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
      // Between two images, a cell of value 1 adds to the union alone and a cell of value 2 to
      // both counts.
      union_count += both_images & (w > 0);
      conserved += both_images & (w > 1);
    }
  }
  *conserved_out = conserved;
  *union_out = union_count;
}

float alignment_nodescore_compute(const alignment& a, const carrier& c) {
  const int32_t source_vertices = a.domain->vertex_count;
  const int32_t* image = a.perm->values.data();
  float sum = 0.0f;
  if (c.sparse_node_data) {
    // The same sum in the same order through the sparse table, so that equal scores give equal sums.
    const zelka::node_similarity similarity(c, a.range->vertex_count);
    for (int32_t i = 0; i < source_vertices; ++i) sum += similarity(i, image[i]);
  } else {
    const std::size_t target_vertices = to_size(a.range->vertex_count);
    const float* cells = c.node_matrix.data();
    // Cells lie row by row, one row per G vertex: with 5 H vertices, G vertex 2 mapped onto H
    // vertex 3 reads cell 2 * 5 + 3 = 13.
    for (int32_t i = 0; i < source_vertices; ++i)
      sum += cells[to_size(i) * target_vertices + to_size(image[i])];
  }
  return sum / static_cast<float>(source_vertices);
}

namespace {

// Everything of a scoring that follows the two counts.
void score_from_counts(alignment& a, const carrier& c, int32_t conserved, int32_t union_count) {
  a.conserved_edges = conserved;
  a.union_edges = union_count;
  // The union is |E(G)| plus the H edges between images minus the conserved ones, solved here for
  // the H edges. With 10 G edges, 7 of them conserved, and a union of 15, the induced count is 7 +
  // 15 - 10 = 12.
  a.induced_edges = conserved + union_count - a.domain->edge_count;

  if (c.has_node_matrix != 0) {
    a.node_score = alignment_nodescore_compute(a, c);
  } else {
    a.node_score = 0.0f;
  }
  // The node score is an input of the fitness, so it has to be settled first.
  const fitness_parts parts =
      fitness_from_counts(c, conserved, a.induced_edges, union_count, a.domain->edge_count, a.node_score);
  a.edge_score = parts.edge_score;
  a.score = parts.score;
  a.computed = 1;
}

}  // namespace

void alignment_score_counts(alignment& a, const carrier& c, int32_t conserved, int32_t union_count) {
  score_from_counts(a, c, conserved, union_count);
}

void alignment_compute(alignment& a, const carrier& c, compute_aux_space& space) {
  if (space.pairs == nullptr) {
    alignment_compute_composite(a, c, space);  // networks too large for the pair index
    return;
  }
  int32_t conserved = 0;
  int32_t union_count = 0;
  // The index is only read and may be shared, but the counting scratch belongs to this space, so
  // two threads must not score with the same one.
  pair_index_count(*space.pairs, *a.perm, space.pair_scratch, &conserved, &union_count);
  score_from_counts(a, c, conserved, union_count);
}

void alignment_compute_composite(alignment& a, const carrier& c, compute_aux_space& space) {
  // The build has to come first: it leaves adjacency and image_marks describing a, and the count
  // needs both from the same alignment.
  alignment_composite_graph(a, space);
  int32_t conserved = 0;
  int32_t union_count = 0;
  alignment_edges_preserved(space.adjacency, space.image_marks, a, &conserved, &union_count);
  score_from_counts(a, c, conserved, union_count);
}

edge_ratios alignment_edge_ratios(const alignment& a) {
  const float conserved = static_cast<float>(a.conserved_edges);
  return {conserved / static_cast<float>(a.domain->edge_count),
          conserved / static_cast<float>(a.induced_edges), conserved / static_cast<float>(a.union_edges)};
}

float alignment_node_correctness(const alignment& a) {
  const graph& G = *a.domain;
  const graph& H = *a.range;
  const int32_t* image = a.perm->values.data();
  int32_t same = 0;
  // Each comparison adds 0 or 1, so 3 matching names among 4 G vertices give 0.75.
  for (int32_t i = 0; i < G.vertex_count; ++i)
    same += G.vertex_by_number[to_size(i)]->name == H.vertex_by_number[to_size(image[i])]->name;
  return static_cast<float>(same) / static_cast<float>(G.vertex_count);
}

alignment_measures alignment_measures_of(const alignment& a) {
  // Counts and scores come from the last scoring, while the node correctness is worked out from
  // perm now, so perm must not have changed in between.
  const edge_ratios r = alignment_edge_ratios(a);
  alignment_measures m;
  m.source_edges = a.domain->edge_count;
  m.conserved_edges = a.conserved_edges;
  m.induced_edges = a.induced_edges;
  m.union_edges = a.union_edges;
  m.score = a.score;
  m.node_score = a.node_score;
  m.ec = r.ec;
  m.ics = r.ics;
  m.s3 = r.s3;
  m.node_correctness = alignment_node_correctness(a);
  return m;
}

alignment_measures alignment_measures_with_lccs(const alignment& a) {
  alignment_measures m = alignment_measures_of(a);
  try {
    // Worked out from the mapping and the two graphs, not from the stored counts, which makes this
    // an extra pass that alignment_measures_of leaves out.
    const conserved_component lccs = alignment_conserved_component(*a.domain, *a.range, a.perm->values);
    m.lccs_proteins = lccs.proteins;
    m.lccs_interactions = lccs.interactions;
  } catch (const std::bad_alloc&) {
    zk_error("Allocation error.");
    zk_quit(1);
  }
  return m;
}

}  // namespace zelka
