// Alignment scoring: edge counts through the composite graph, EC/ICS/S3, node score and fitness.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "alignment/alignment.hpp"
#include "alignment/composite.hpp"
#include "alignment/pair_index.hpp"
#include "network/graph.hpp"
#include "similarity/carrier.hpp"

namespace zelka {

// One worker's scoring scratch, made once per run; its sizes depend only on the two networks.
// adjacency: the composite graph of the alignment built last (|V(H)| x |V(H)|, entries at r <= c
// valued by the H edges plus the mapped G edges joining r and c). triplets: |E(H)| + |E(G)|
// triples, H's edges first. image_marks: per H vertex, 1 plus the number of G vertices on it.
// build: scratch of the matrix build; adjacency's storage is reserved for every triple.
// pairs: the read-only index of both networks' pairs that the fast exact counting uses, shared by
// every worker's scratch; pair_scratch: its per-worker counting scratch.
struct compute_aux_space {
  composite_matrix adjacency;
  std::vector<composite_triplet> triplets;
  std::vector<int32_t> image_marks;
  triplet_build_scratch build;
  std::shared_ptr<const pair_index> pairs;
  pair_count_scratch pair_scratch;
};

// Scratch for scoring alignments of G into H, with its own pair index and the composite graph's
// storage reserved. "Allocation error." (then zk_quit(1)) when any part of it cannot be allocated.
std::unique_ptr<compute_aux_space> compute_aux_space_malloc(const graph& G, const graph& H);
// Scratch sharing an index built by pair_index_build(G, H). The composite graph's storage, which
// only the conserved-subgraph writer and the reference scoring need, is reserved on the first
// alignment_composite_graph, so T workers hold only their marks (with a null index, for networks
// too large for it, it is reserved at once).
std::unique_ptr<compute_aux_space> compute_aux_space_malloc(const graph& G, const graph& H,
                                                            std::shared_ptr<const pair_index> pairs);
void compute_aux_space_delete(std::unique_ptr<compute_aux_space> space);

// Builds the composite graph of a into space's adjacency and image_marks (space made for a's
// networks). Allocates nothing once the storage is reserved (on the first call for a scratch made
// with a shared index; "Allocation error." when that fails).
void alignment_composite_graph(const alignment& a, compute_aux_space& space);

// Counts over a built composite graph: conserved = entries between two images with value >= 2,
// union = entries between two images. a is not read. With simple networks (as every reader makes
// them) a value of 2 is an H edge with a G edge mapped onto it, so conserved <= |E(G)| and
// conserved <= induced, and EC, ICS and S3 lie in [0, 1] (or are NaN).
void alignment_edges_preserved(const composite_matrix& adjacency, const std::vector<int32_t>& image_marks,
                               const alignment& a, int32_t* conserved_out, int32_t* union_out);

// Scores a completely: counts, induced = conserved + union - |E(G)|, edge_score by the carrier's
// measure (0 EC, 1 ICS, anything else S3) in single precision, node_score, score, computed = 1.
// Zero denominators give IEEE infinities or NaN. Allocates nothing; safe on worker threads, each
// with its own space. The counts come from the pair index without building a composite graph and
// equal alignment_compute_composite's exactly.
void alignment_compute(alignment& a, const carrier& c, compute_aux_space& space);
// The same scoring with the counts read off the composite graph: the plain reference of
// alignment_compute.
void alignment_compute_composite(alignment& a, const carrier& c, compute_aux_space& space);
// Scores a from exact counts of its permutation known otherwise (a climb that kept them): what
// alignment_compute does after its count, so the two give the same bits for the same counts.
void alignment_score_counts(alignment& a, const carrier& c, int32_t conserved, int32_t union_count);

// The mean node similarity of a (single precision, summed in increasing G vertex order); a is
// not written. The carrier must hold a node matrix for a's networks.
float alignment_nodescore_compute(const alignment& a, const carrier& c);

// The three edge ratios of a scored alignment as the statistics blocks and zelka-eval print them:
// conserved over |E(G)| (EC), over induced (ICS) and over union (S3), each a single-precision
// division of the counts, unguarded, so a zero denominator gives inf or nan.
struct edge_ratios {
  float ec;
  float ics;
  float s3;
};
edge_ratios alignment_edge_ratios(const alignment& a);

// Fraction of G vertices mapped onto an H vertex of the same name (NaN when G has no vertices).
float alignment_node_correctness(const alignment& a);

// The counts and measures of a scored alignment, as its statistics block and zelka-eval report
// them: |E(G)|, the three counts, the fitness, the node score, the three edge ratios
// (alignment_edge_ratios) and the node correctness; and, for zelka-eval and the summary only, the
// proteins and interactions of the largest connected component of the conserved subgraph
// (alignment_conserved_component), which only alignment_measures_with_lccs fills in (the
// statistics blocks do not print them).
struct alignment_measures {
  int32_t source_edges = 0;
  int32_t conserved_edges = 0;
  int32_t induced_edges = 0;
  int32_t union_edges = 0;
  float score = 0.0f;
  float node_score = 0.0f;
  float ec = 0.0f;
  float ics = 0.0f;
  float s3 = 0.0f;
  float node_correctness = 0.0f;
  int32_t lccs_proteins = 0;
  int32_t lccs_interactions = 0;
};
alignment_measures alignment_measures_of(const alignment& a);
// The same with lccs_proteins and lccs_interactions; "Allocation error." (then zk_quit(1)) when
// the component's scratch cannot be allocated.
alignment_measures alignment_measures_with_lccs(const alignment& a);

}  // namespace zelka
