// Tests of the final measures of an alignment and of their text and JSON forms.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "alignment/compute.hpp"
#include "alignment/evaluate.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// The path v0-v1-v2-v3 onto the cycle of four vertices by the identity: 3 of G's 3 edges are
// conserved, H has 4 edges between the images, the union holds 4.
alignment_measures path_on_cycle() {
  // The path's edges v0-v1, v1-v2 and v2-v3 all lie on the cycle. The cycle's fourth edge, v3-v0,
  // joins two images without a counterpart in G, and it alone keeps ICS and S3 below 1.
  const auto G = zt::path_graph(4);
  const auto H = zt::cycle_graph(4);
  auto a = alignment_calloc(*G, *H);
  carrier c;
  c.measure = edge_measure::s3;
  auto space = compute_aux_space_malloc(*G, *H);
  // Scoring has to come before the measures are taken, since they are read from the scored
  // alignment and not from the two graphs.
  alignment_compute(*a, c, *space);
  return alignment_measures_with_lccs(*a);
}

TEST(AlignmentMeasures, AreTheCountsAndRatiosOfTheScoredAlignment) {
  const alignment_measures m = path_on_cycle();
  EXPECT_EQ(m.source_edges, 3);
  EXPECT_EQ(m.conserved_edges, 3);
  EXPECT_EQ(m.induced_edges, 4);
  EXPECT_EQ(m.union_edges, 4);
  // EC is 3 conserved / 3 source edges = 1, ICS is 3 / 4 induced edges, and S3 is 3 / (3 + 4 - 3)
  // = 3 / 4. These values are exact in binary, so plain equality is enough.
  EXPECT_EQ(m.ec, 1.0f);
  EXPECT_EQ(m.ics, 0.75f);
  EXPECT_EQ(m.s3, 0.75f);
  // The carrier sets a measure but no node matrix, so there is nothing for the node score to add
  // up.
  EXPECT_EQ(m.node_score, 0.0f);
  EXPECT_EQ(m.node_correctness, 1.0f);
  // The conserved edges join all four vertices into one component, which has 4 vertices and 3
  // edges.
  EXPECT_EQ(m.lccs_proteins, 4);
  EXPECT_EQ(m.lccs_interactions, 3);
}

// The whole string is compared, so the order of the keys, the six decimals and the final newline
// are all part of the format.
TEST(AlignmentMeasures, TextIsOneKeyValueLinePerMeasure) {
  EXPECT_EQ(
      alignment_measures_text(path_on_cycle()),
      "source_edges 3\nconserved_edges 3\ninduced_edges 4\nunion_edges 4\nEC 1.000000\nICS 0.750000\n"
      "S3 0.750000\nnode_score 0.000000\nnode_correctness 1.000000\nlccs_proteins 4\nlccs_interactions 3\n");
}

TEST(AlignmentMeasures, JsonIsOneObjectOfTheSameKeysAndValues) {
  EXPECT_EQ(alignment_measures_json(path_on_cycle()),
            "{\"source_edges\": 3, \"conserved_edges\": 3, \"induced_edges\": 4, \"union_edges\": 4, \"EC\": "
            "1.000000, \"ICS\": 0.750000, \"S3\": 0.750000, \"node_score\": 0.000000, \"node_correctness\": "
            "1.000000, \"lccs_proteins\": 4, \"lccs_interactions\": 3}\n");
}

TEST(AlignmentMeasures, RatiosWithoutAFiniteValueAreNullInJsonAndPrintfTextOrNanInLines) {
  alignment_measures m;
  // The sign bit of a NaN (x86's 0 / 0 sets it) does not show: it reads "nan".
  m.ec = -std::numeric_limits<float>::quiet_NaN();
  // Both infinities must become null in JSON, which has no literal for them, while the text lines
  // keep them apart as inf and -inf.
  m.ics = std::numeric_limits<float>::infinity();
  m.s3 = -std::numeric_limits<float>::infinity();
  // Negative zero is finite, so it is printed as a number in both forms and keeps its sign.
  m.node_score = -0.0f;
  // The float nearest to 1e30 takes 31 digits before the point in fixed notation, so a short
  // number buffer would cut it.
  m.node_correctness = 1e30f;
  EXPECT_EQ(alignment_measures_json(m),
            "{\"source_edges\": 0, \"conserved_edges\": 0, \"induced_edges\": 0, \"union_edges\": 0, \"EC\": "
            "null, \"ICS\": null, \"S3\": null, \"node_score\": -0.000000, \"node_correctness\": "
            "1000000015047466219876688855040.000000, \"lccs_proteins\": 0, \"lccs_interactions\": 0}\n");
  EXPECT_EQ(alignment_measures_text(m),
            "source_edges 0\nconserved_edges 0\ninduced_edges 0\nunion_edges 0\nEC nan\nICS inf\nS3 -inf\n"
            "node_score -0.000000\nnode_correctness 1000000015047466219876688855040.000000\nlccs_proteins 0\n"
            "lccs_interactions 0\n");
}

// A truth result and a GO result follow the measures in both forms; a ratio of nothing is null.
TEST(AlignmentMeasures, TruthAndGoResultsFollowTheMeasures) {
  const alignment_measures m = path_on_cycle();
  evaluation_extras extras;
  extras.truth = truth_correctness{3, 1, 1.0f / 3.0f};
  // No annotated pairs means both GO ratios are 0 / 0, given here as NaN; the text shows nan and
  // the JSON null.
  extras.go =
      go_consistency{0, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
  const std::string text = alignment_measures_text(m, extras);
  // The extended text must begin with the plain one unchanged; only then does cutting off that
  // many characters leave just the added lines.
  EXPECT_TRUE(text.starts_with(alignment_measures_text(m))) << text;
  EXPECT_EQ(text.substr(alignment_measures_text(m).size()),
            "truth_pairs 3\ntruth_correct 1\ntruth_node_correctness 0.333333\ngo_annotated_pairs 0\n"
            "go_consistency nan\ngo_sharing nan\n");
  const std::string json = alignment_measures_json(m, extras);
  std::string plain = alignment_measures_json(m);
  plain.resize(plain.size() - 2);  // without "}\n"
  EXPECT_EQ(json, plain +
                      ", \"truth_pairs\": 3, \"truth_correct\": 1, \"truth_node_correctness\": 0.333333, "
                      "\"go_annotated_pairs\": 0, \"go_consistency\": null, \"go_sharing\": null}\n");
  // With the truth result unset, its three keys are left out altogether instead of being written
  // as zeros.
  evaluation_extras only_go;
  only_go.go = go_consistency{2, 0.25f, 0.5f};
  EXPECT_EQ(alignment_measures_text(m, only_go).substr(alignment_measures_text(m).size()),
            "go_annotated_pairs 2\ngo_consistency 0.250000\ngo_sharing 0.500000\n");
}

TEST(AlignmentMeasures, AnAlignmentOfNetworksWithoutEdgesHasNanRatios) {
  const auto G = zt::make_graph(2, {});
  const auto H = zt::make_graph(3, {});
  auto a = alignment_calloc(*G, *H);
  carrier c;
  auto space = compute_aux_space_malloc(*G, *H);
  alignment_compute(*a, c, *space);
  // All the edge counts are 0 here, so each ratio is 0 / 0. Unlike the NaN test with hand-set
  // fields, these NaNs come from the scoring itself.
  const std::string json = alignment_measures_json(alignment_measures_of(*a));
  EXPECT_NE(json.find("\"EC\": null, \"ICS\": null, \"S3\": null"), std::string::npos) << json;
}

}  // namespace
