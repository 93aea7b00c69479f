// The final measures of a scored alignment, as "key value" lines and as one JSON object.
#pragma once

#include <cstdint>
#include <string>

#include "alignment/alignment.hpp"

namespace zelka {

// The counts and ratios that describe one scored alignment. The ratios are single-precision
// divisions of the counts, unguarded: a zero denominator gives inf or nan.
struct alignment_measures {
  int32_t source_edges = 0;     // |E(G)|
  int32_t conserved_edges = 0;  // G edges mapped onto H edges
  int32_t induced_edges = 0;    // H edges between two images
  int32_t union_edges = 0;      // edges of the union of both on the image
  float ec = 0.0f;              // conserved / source
  float ics = 0.0f;             // conserved / induced
  float s3 = 0.0f;              // conserved / union
  float node_score = 0.0f;      // mean node similarity (0 without node data)
  float node_correctness = 0.0f;
};

// The measures of a, which must be computed (alignment_compute).
alignment_measures alignment_measures_of(const alignment& a);

// Nine "key value\n" lines: source_edges, conserved_edges, induced_edges, union_edges (%d), EC,
// ICS, S3, node_score, node_correctness (%f, so nan and inf read "nan", "-nan", "inf").
std::string alignment_measures_text(const alignment_measures& m);

// The same keys and values in the same order as one JSON object on one line, followed by a line
// break: {"source_edges": 4, ..., "EC": 0.750000, ...}. Numbers are written as the text lines
// write them; a ratio that is not a finite number (nan, inf) has no JSON form and is written null.
std::string alignment_measures_json(const alignment_measures& m);

}  // namespace zelka
