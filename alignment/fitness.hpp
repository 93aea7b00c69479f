// The fitness of a set of edge counts: the one formula that the scoring and every move share.
#pragma once

#include <cstdint>

#include "similarity/carrier.hpp"

namespace zelka {

// The edge measure and fitness of counts, in single precision.
struct fitness_parts {
  float edge_score = 0.0f;
  float score = 0.0f;
};

// edge_score = conserved / denominator, both converted to float and divided in single precision,
// the denominator chosen by c.measure: EC source_edges, ICS induced, S3 union_edges. Zero denominators give
// IEEE infinities or NaN. With a node matrix, score = edge_score * alpha + (1 - alpha) * node_score, each
// product rounded to single precision before the sum (no fused multiply-add, so the fitness does not depend
// on the machine); without one, score = edge_score and node_score is not read.
inline fitness_parts fitness_from_counts(const carrier& c, int32_t conserved, int32_t induced,
                                         int32_t union_edges, int32_t source_edges, float node_score) {
  float denominator;
  switch (c.measure) {
    case edge_measure::ec:
      denominator = static_cast<float>(source_edges);
      break;
    case edge_measure::ics:
      denominator = static_cast<float>(induced);
      break;
    default:
      denominator = static_cast<float>(union_edges);
      break;
  }
  fitness_parts out;
  out.edge_score = static_cast<float>(conserved) / denominator;
  if (c.has_node_matrix != 0) {
    const volatile float edge_part = out.edge_score * c.alpha;
    const volatile float node_part = (1.0f - c.alpha) * node_score;
    out.score = edge_part + node_part;
  } else {
    out.score = out.edge_score;
  }
  return out;
}

}  // namespace zelka
