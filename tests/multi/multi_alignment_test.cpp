// The plain scoring of a multiple alignment: a small case worked out by hand, and for two networks
// the measures zelka gives the same alignment, on random pairs with every measure, with and
// without a similarity table.
#include "multi/multi_alignment.hpp"

#include <gtest/gtest.h>

#include <random>

#include "alignment/compute.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

namespace {

using namespace zelka;

// Three networks on the names a, b, c, d, e, each protein in the slot of its name's letter (a in 0,
// ..., e in 4): N1 the square a-b-c-d with the diagonal a-c; N2 the same square with the other
// diagonal b-d and e-a; N3 the triangle a-b-c.
struct worked {
  std::unique_ptr<graph> n1 = zt::make_graph({"a", "b", "c", "d"}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}});
  std::unique_ptr<graph> n2 =
      zt::make_graph({"a", "b", "c", "d", "e"}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 3}, {4, 0}});
  std::unique_ptr<graph> n3 = zt::make_graph({"a", "b", "c"}, {{0, 1}, {1, 2}, {2, 0}});
  std::unique_ptr<multi_model> model = multi_model_build({n1.get(), n2.get(), n3.get()}, 5, edge_measure::s3, 1.0f, {});
};

TEST(MultiMeasures, OfAWorkedCaseAreItsPairsCountsAndTheSlotsMeasures) {
  const worked w;
  const multi_measures m = multi_measures_of(*w.model, multi_alignment_identity(*w.model));
  EXPECT_EQ(m.networks, 3);
  EXPECT_EQ(m.slots, 5);
  EXPECT_EQ(m.used_slots, 5);
  EXPECT_EQ(m.coverage, 3);
  // Slot pairs with an interaction: {0,1} and {1,2} in all three networks; {2,3}, {0,3} in N1 and
  // N2; {0,2} in N1 and N3; {1,3} and {0,4} in N2 alone.
  EXPECT_EQ(m.conserved_at_least, (std::vector<int32_t>{7, 7, 5, 2}));
  // (3 + 3 + 2 x 2 / 2 + 2 x 2 / 2 + 2 x 2 / 3) / (3 + 3 + 2 + 2 + 2 + 1 + 1)
  EXPECT_FLOAT_EQ(m.conserved_share, static_cast<float>((3 + 3 + 2 + 2 + 4.0 / 3.0) / 14.0));
  struct expected {
    int32_t source, target, conserved, induced, aligned;
  };
  // The pairs (N1, N2), (N3, N1), (N3, N2): the smaller network is the source.
  const expected pairs[] = {{0, 1, 4, 5, 4}, {2, 0, 3, 3, 3}, {2, 1, 2, 2, 3}};
  ASSERT_EQ(m.pairs.size(), 3u);
  for (std::size_t p = 0; p < 3; ++p) {
    const multi_pair_measures& r = m.pairs[p];
    EXPECT_EQ(r.source, pairs[p].source);
    EXPECT_EQ(r.target, pairs[p].target);
    EXPECT_EQ(r.conserved_edges, pairs[p].conserved);
    EXPECT_EQ(r.induced_edges, pairs[p].induced);
    EXPECT_EQ(r.union_edges, r.source_edges + r.induced_edges - r.conserved_edges);
    EXPECT_EQ(r.aligned, pairs[p].aligned);
    EXPECT_EQ(r.node_correctness, 1.0f);
    EXPECT_EQ(r.s3, static_cast<float>(r.conserved_edges) / static_cast<float>(r.union_edges));
    EXPECT_EQ(r.score, r.s3);
  }
  EXPECT_EQ(m.s3, multi_mean({4.0f / 6.0f, 1.0f, 2.0f / 3.0f}));
  EXPECT_EQ(m.score, m.s3);
}

TEST(MultiMeasures, LeaveAProteinAloneInItsSlotUnalignedWithItsInteractionsLost) {
  const worked w;
  const auto model = multi_model_build({w.n1.get(), w.n2.get(), w.n3.get()}, 6, edge_measure::s3, 1.0f, {});
  multi_alignment a = multi_alignment_identity(*model);
  std::swap(a.slots[0][3], a.slots[0][5]);  // N1's d into slot 5, which nothing else holds
  const multi_measures m = multi_measures_of(*model, a);
  const multi_pair_measures& r = m.pairs[0];  // N1 -> N2
  EXPECT_EQ(r.aligned, 3);
  EXPECT_EQ(r.conserved_edges, 2);  // a-b and b-c; c-d and d-a lost with d, a-c not in N2
  EXPECT_EQ(r.induced_edges, 2);    // N2's a-b and b-c lie between slots N1 holds
  EXPECT_EQ(r.union_edges, 5);
  EXPECT_EQ(m.coverage, 3);
  EXPECT_EQ(m.used_slots, 6);
}

TEST(MultiTruth, CountsThePairsTheReferenceAlignsAndThoseTheAlignmentKeeps) {
  const worked w;
  multi_alignment a = multi_alignment_identity(*w.model);
  std::swap(a.slots[2][0], a.slots[2][1]);  // N3's a and b change places
  multi_measures m = multi_measures_of(*w.model, a);
  // The reference: the identity, but N2's e unplaced and N3's c unplaced.
  std::vector<std::vector<int32_t>> truth = {{0, 1, 2, 3}, {0, 1, 2, 3, -1}, {0, 1, -1}};
  multi_truth_add(m, *w.model, a, truth);
  ASSERT_TRUE(m.pairs[0].truth.has_value());
  EXPECT_EQ(m.pairs[0].truth->pairs, 4);  // N1 -> N2: every N1 protein has its partner
  EXPECT_EQ(m.pairs[0].truth->correct, 4);
  EXPECT_EQ(m.pairs[1].truth->pairs, 2);  // N3 -> N1: a and b (c is unplaced)
  EXPECT_EQ(m.pairs[1].truth->correct, 0);
  EXPECT_EQ(m.pairs[2].truth->pairs, 2);
  EXPECT_EQ(m.pairs[2].truth->correct, 0);
}

// For two networks the slots induce one alignment of the smaller into the larger: with the default
// slots every protein of the smaller is aligned, and zelka's scoring of that alignment gives the
// same counts and bits.
struct pair_case {
  const char* name;
  int32_t first_vertices, first_edges, second_vertices, second_edges;
  edge_measure measure;
  bool table;
};

class MultiPair : public testing::TestWithParam<pair_case> {};

TEST_P(MultiPair, MeasuresEqualZelkasScoringOfTheInducedAlignment) {
  const pair_case c = GetParam();
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    std::mt19937 rng(seed * 31u + static_cast<uint32_t>(c.first_vertices));
    const auto first = zt::make_graph(c.first_vertices, zt::simple_edges(rng, c.first_vertices, c.first_edges));
    const auto second = zt::make_graph(c.second_vertices, zt::simple_edges(rng, c.second_vertices, c.second_edges));
    const bool swapped = c.second_vertices < c.first_vertices;
    const graph& G = swapped ? *second : *first;
    const graph& H = swapped ? *first : *second;
    std::vector<multi_similarity> tables;
    carrier settings;
    settings.measure = c.measure;
    if (c.table) {
      std::vector<similarity_pair> scored;
      for (int32_t g = 0; g < G.vertex_count; ++g)
        for (int32_t h = 0; h < H.vertex_count; ++h)
          if (rng() % 4 == 0) scored.push_back({g, h, static_cast<double>(rng() % 100) / 99.0});
      settings.has_node_matrix = 1;
      settings.alpha = 0.7f;
      settings.sparse_node_data = true;
      settings.node_table = sparse_similarity_build(scored, G, H, similarity_scale::none);
      // Given as the user would: rows the first network named.
      multi_similarity t;
      t.first = swapped ? 1 : 0;
      t.second = swapped ? 0 : 1;
      t.table = settings.node_table;
      tables.push_back(t);
    }
    const auto model = multi_model_build({first.get(), second.get()}, std::max(c.first_vertices, c.second_vertices),
                                         c.measure, 0.7f, tables);
    search_random draws(seed);
    const multi_alignment a = multi_alignment_random(*model, draws);
    const multi_measures m = multi_measures_of(*model, a);
    ASSERT_EQ(m.pairs.size(), 1u);
    const multi_pair_measures& r = m.pairs[0];
    ASSERT_EQ(r.source, swapped ? 1 : 0);
    // The same alignment as zelka's permutation of H: G's proteins onto the H proteins of their slots.
    const int32_t source = swapped ? 1 : 0;
    const int32_t target = 1 - source;
    const std::vector<int32_t> target_in = multi_occupants(*model, a, target);
    auto pairwise = alignment_calloc(G, H);
    std::vector<uint8_t> used(static_cast<std::size_t>(H.vertex_count), 0);
    for (int32_t u = 0; u < G.vertex_count; ++u) {
      const int32_t h = target_in[static_cast<std::size_t>(a.slots[static_cast<std::size_t>(source)][static_cast<std::size_t>(u)])];
      ASSERT_GE(h, 0);
      pairwise->perm->values[static_cast<std::size_t>(u)] = h;
      used[static_cast<std::size_t>(h)] = 1;
    }
    int32_t rest = G.vertex_count;
    for (int32_t h = 0; h < H.vertex_count; ++h)
      if (used[static_cast<std::size_t>(h)] == 0) pairwise->perm->values[static_cast<std::size_t>(rest++)] = h;
    auto space = compute_aux_space_malloc(G, H);
    alignment_compute(*pairwise, settings, *space);
    const alignment_measures z = alignment_measures_of(*pairwise);
    EXPECT_EQ(r.source_edges, z.source_edges);
    EXPECT_EQ(r.conserved_edges, z.conserved_edges);
    EXPECT_EQ(r.induced_edges, z.induced_edges);
    EXPECT_EQ(r.union_edges, z.union_edges);
    EXPECT_EQ(r.ec, z.ec);
    EXPECT_EQ(r.ics, z.ics);
    EXPECT_EQ(r.s3, z.s3);
    EXPECT_EQ(r.node_score, z.node_score);
    EXPECT_EQ(r.node_correctness, z.node_correctness);
    EXPECT_EQ(r.score, z.score);
    EXPECT_EQ(m.score, z.score);
    EXPECT_EQ(m.s3, z.s3);
    EXPECT_EQ(r.aligned, G.vertex_count);
  }
}

const pair_case pair_cases[] = {
    {"S3_larger_second", 30, 70, 45, 120, edge_measure::s3, false},
    {"S3_larger_first", 45, 120, 30, 70, edge_measure::s3, false},
    {"EC_equal", 35, 90, 35, 80, edge_measure::ec, false},
    {"ICS_larger_second", 30, 70, 45, 120, edge_measure::ics, false},
    {"S3_table", 30, 70, 45, 120, edge_measure::s3, true},
    {"EC_table_larger_first", 45, 120, 30, 70, edge_measure::ec, true},
};

INSTANTIATE_TEST_SUITE_P(Networks, MultiPair, testing::ValuesIn(pair_cases),
                         [](const testing::TestParamInfo<pair_case>& info) { return std::string(info.param.name); });

}  // namespace
