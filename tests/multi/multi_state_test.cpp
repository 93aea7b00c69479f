// The fast moves of a multiple alignment held against a full rescore (multi_measures_of) on many
// random networks: every move's predicted counts and fitness, and the state kept by the applied
// moves against a fresh one, for 2 to 5 networks of different sizes, every measure, with
// similarity tables on some pairs, with extra slots, and in both adjacency forms.
#include "multi/multi_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "multi/multi_chain.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

namespace {

using namespace zelka;

struct multi_case {
  const char* name;
  std::vector<std::pair<int32_t, int32_t>> sizes;  // vertices and edges of each network
  int32_t extra_slots;
  edge_measure measure;
  bool tables;  // a random similarity table on every other pair, alpha 0.6
  bool hashed;  // the hashed adjacency instead of the bit matrices (a zero budget)
};

struct built {
  std::vector<std::unique_ptr<graph>> graphs;
  std::unique_ptr<multi_model> model;
};

built build(const multi_case& c, std::mt19937& rng) {
  built b;
  std::vector<const graph*> views;
  for (auto [vertices, edges] : c.sizes) {
    b.graphs.push_back(zt::make_graph(vertices, zt::simple_edges(rng, vertices, edges)));
    views.push_back(b.graphs.back().get());
  }
  std::vector<multi_similarity> tables;
  if (c.tables) {
    const auto k = static_cast<int32_t>(views.size());
    int32_t number = 0;
    for (int32_t i = 0; i < k; ++i) {
      for (int32_t j = i + 1; j < k; ++j, ++number) {
        if (number % 2 != 0) continue;
        // Given either way round: the model turns it to the pair's source.
        const bool turned = number % 4 == 2;
        multi_similarity t;
        t.first = turned ? j : i;
        t.second = turned ? i : j;
        std::vector<similarity_pair> pairs;
        const graph& first = *views[static_cast<std::size_t>(t.first)];
        const graph& second = *views[static_cast<std::size_t>(t.second)];
        for (int32_t g = 0; g < first.vertex_count; ++g)
          for (int32_t h = 0; h < second.vertex_count; ++h)
            if (rng() % 3 == 0) pairs.push_back({g, h, static_cast<double>(rng() % 1000) / 999.0});
        t.table = sparse_similarity_build(std::move(pairs), first, second, similarity_scale::none);
        tables.push_back(std::move(t));
      }
    }
  }
  b.model = multi_model_build(views, multi_default_slots(views) + c.extra_slots, c.measure, 0.6f, tables,
                              c.hashed ? 0 : adjacency_matrix_budget);
  return b;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The state's counts equal the full rescore's, pair by pair, and its fitness the rescore's score.
void expect_counts_of(const multi_state& state, const multi_measures& m, bool tables) {
  for (std::size_t p = 0; p < m.pairs.size(); ++p) {
    ASSERT_EQ(state.conserved[p], m.pairs[p].conserved_edges) << "pair " << p;
    ASSERT_EQ(state.induced[p], m.pairs[p].induced_edges) << "pair " << p;
    if (!tables) {
      ASSERT_TRUE(same_bits(state.pair_fitness[p], m.pairs[p].score)) << "pair " << p;
    }
  }
  if (!tables) {
    ASSERT_TRUE(same_bits(static_cast<float>(state.fitness), m.score));
  } else {
    ASSERT_NEAR(state.fitness, m.score, 1e-5);
  }
}

// Every part of a state kept by moves equals a fresh state of the same alignment.
void expect_matches_a_fresh_state(const multi_state& state) {
  multi_state fresh;
  multi_state_init(fresh, *state.model, multi_state_alignment(state));
  ASSERT_EQ(state.position, fresh.position);
  ASSERT_EQ(state.occupant, fresh.occupant);
  ASSERT_EQ(state.partner, fresh.partner);
  ASSERT_EQ(state.inside, fresh.inside);
  ASSERT_EQ(state.conserved, fresh.conserved);
  ASSERT_EQ(state.induced, fresh.induced);
  for (std::size_t p = 0; p < state.node_sum.size(); ++p) ASSERT_NEAR(state.node_sum[p], fresh.node_sum[p], 1e-9);
}

class MultiMoves : public testing::TestWithParam<multi_case> {};

TEST_P(MultiMoves, PredictTheCountsOfAFullRescoreOnEveryMove) {
  const multi_case c = GetParam();
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed * 104729u + static_cast<uint32_t>(c.sizes.size()));
    const built b = build(c, rng);
    const multi_model& model = *b.model;
    ASSERT_EQ(multi_model_dense(model), !c.hashed);
    search_random draws(seed);
    multi_alignment a = multi_alignment_random(model, draws);
    ASSERT_TRUE(multi_alignment_valid(model, a));
    multi_state state;
    multi_state_init(state, model, a);
    expect_counts_of(state, multi_measures_of(model, a), c.tables);
    multi_change change;
    multi_change_reserve(change, model);
    for (int step = 0; step < 400; ++step) {
      multi_move move;
      move.network = static_cast<int32_t>(rng() % model.networks.size());
      const int32_t n_i = model.networks[static_cast<std::size_t>(move.network)].vertices;
      if (n_i == 0) continue;
      move.p = static_cast<int32_t>(rng() % static_cast<uint32_t>(n_i));
      move.q = static_cast<int32_t>(rng() % static_cast<uint32_t>(model.slots - 1));
      if (move.q >= move.p) ++move.q;
      // Both kernels give the same change.
      multi_delta_of(state, move, change, multi_kernel_form::rows);
      const multi_change by_rows = change;
      multi_delta_of(state, move, change, multi_kernel_form::marks);
      ASSERT_EQ(by_rows.conserved, change.conserved);
      ASSERT_EQ(by_rows.induced, change.induced);
      ASSERT_EQ(by_rows.fitness, change.fitness);
      // The same move made on the alignment and scored afresh.
      multi_alignment moved = a;
      auto& perm = moved.slots[static_cast<std::size_t>(move.network)];
      std::swap(perm[static_cast<std::size_t>(move.p)], perm[static_cast<std::size_t>(move.q)]);
      const multi_measures after = multi_measures_of(model, moved);
      for (std::size_t p = 0; p < model.pairs.size(); ++p) {
        const multi_pair& pair = model.pairs[p];
        if (pair.source != move.network && pair.target != move.network) continue;
        const auto j = static_cast<std::size_t>(pair.source == move.network ? pair.target : pair.source);
        ASSERT_EQ(change.conserved[j], after.pairs[p].conserved_edges) << "step " << step << " pair " << p;
        ASSERT_EQ(change.induced[j], after.pairs[p].induced_edges) << "step " << step << " pair " << p;
        if (!c.tables) {
          ASSERT_TRUE(same_bits(change.fitness[j], after.pairs[p].score));
        }
      }
      // The mean after the move from the change of the pairs it touches, within rounding.
      ASSERT_NEAR(change.fitness_after, after.score, c.tables ? 1e-5 : 1e-6) << "step " << step;
      if (rng() % 2 == 0) {
        multi_delta_apply(state, move, change);
        a = moved;
        ASSERT_EQ(state.slots, a.slots);
        expect_counts_of(state, after, c.tables);
      }
      if (step % 50 == 0) expect_matches_a_fresh_state(state);
    }
    expect_matches_a_fresh_state(state);
  }
}

const multi_case multi_cases[] = {
    {"two_equal_S3", {{30, 70}, {30, 80}}, 0, edge_measure::s3, false, false},
    {"two_larger_second_S3", {{25, 60}, {40, 110}}, 0, edge_measure::s3, false, false},
    {"two_larger_first_ICS", {{40, 110}, {25, 60}}, 0, edge_measure::ics, false, false},
    {"three_EC", {{30, 70}, {36, 90}, {22, 50}}, 0, edge_measure::ec, false, false},
    {"three_S3_extra_slots", {{30, 70}, {36, 90}, {22, 50}}, 7, edge_measure::s3, false, false},
    {"four_ICS_extra_slots", {{20, 40}, {28, 70}, {24, 60}, {28, 50}}, 4, edge_measure::ics, false, false},
    {"five_S3", {{18, 40}, {22, 50}, {26, 70}, {20, 36}, {24, 48}}, 0, edge_measure::s3, false, false},
    {"four_S3_tables", {{20, 40}, {28, 70}, {24, 60}, {28, 50}}, 3, edge_measure::s3, true, false},
    {"three_EC_tables", {{30, 70}, {36, 90}, {22, 50}}, 0, edge_measure::ec, true, false},
    {"three_S3_hashed", {{30, 70}, {36, 90}, {22, 50}}, 5, edge_measure::s3, false, true},
    {"three_ICS_hashed_tables", {{30, 70}, {36, 90}, {22, 50}}, 2, edge_measure::ics, true, true},
    {"three_sparse_isolated", {{40, 20}, {50, 30}, {45, 25}}, 6, edge_measure::s3, false, false},
    {"three_dense", {{14, 70}, {16, 90}, {15, 80}}, 0, edge_measure::s3, false, false},
    {"three_larger", {{300, 1200}, {400, 1900}, {350, 1500}}, 20, edge_measure::s3, false, false},
};

INSTANTIATE_TEST_SUITE_P(Networks, MultiMoves, testing::ValuesIn(multi_cases),
                         [](const testing::TestParamInfo<multi_case>& info) { return std::string(info.param.name); });

}  // namespace
