// Alignment scoring: edge counts through the composite graph, EC/ICS/S3, node score and fitness.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <Eigen/SparseCore>

#include "alignment/alignment.hpp"
#include "network/graph.hpp"
#include "similarity/carrier.hpp"

using composite_matrix = Eigen::SparseMatrix<int, 0, int>;
using composite_triplet = Eigen::Triplet<int, int>;

// One worker's scoring scratch, made once per run; its sizes depend only on the two networks.
// adjacency: the composite graph of the alignment built last (|V(H)| x |V(H)|, entries at r <= c
// valued by the H edges plus the mapped G edges joining r and c). triplets: |E(H)| + |E(G)|
// triples, H's edges first. image_marks: per H vertex, 1 plus the number of G vertices on it.
struct compute_aux_space {
  composite_matrix adjacency;
  std::vector<composite_triplet> triplets;
  std::vector<int32_t> image_marks;
};

// Scratch for scoring alignments of G into H. "Allocation error." on failure.
std::unique_ptr<compute_aux_space> compute_aux_space_malloc(const graph& G, const graph& H);
void compute_aux_space_delete(std::unique_ptr<compute_aux_space> space);

// Builds the composite graph of a into space's adjacency and image_marks.
void alignment_composite_graph(const alignment& a, compute_aux_space& space);

// Counts over a built composite graph: conserved = entries between two images with value >= 2,
// union = entries between two images. a is not read.
void alignment_edges_preserved(const composite_matrix& adjacency, const std::vector<int32_t>& image_marks,
                               const alignment& a, int32_t* conserved_out, int32_t* union_out);

// Scores a completely: counts, induced = conserved + union - |E(G)|, edge_score by the carrier's
// measure (0 EC, 1 ICS, anything else S3) in single precision, node_score, score, computed = 1.
void alignment_compute(alignment& a, const carrier& c, compute_aux_space& space);

// The mean node similarity of a (single precision, summed in increasing G vertex order); a is
// not written.
float alignment_nodescore_compute(const alignment& a, const carrier& c);

// Fraction of G vertices mapped onto an H vertex of the same name.
float alignment_node_correctness(const alignment& a);
