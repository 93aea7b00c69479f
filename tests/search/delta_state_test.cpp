// The fast move deltas held against the slow twin (move_exchange / move_undo) and a fresh full count
// on many random simple networks, for every measure, with and without a node matrix, in both forms
// of H's adjacency test and with the marked kernel.
#include "search/delta_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "alignment/compute.hpp"
#include "search/moves.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

namespace {

using namespace zelka;

// g_vertices may not exceed h_vertices: a permutation has one entry per H vertex, and its first
// g_vertices entries are the images of G's vertices.
struct delta_case {
  const char* name;
  int32_t g_vertices, g_edges, h_vertices, h_edges;
  int32_t measure;   // 0 EC, 1 ICS, 2 S3
  bool node_matrix;  // a random node matrix, blended with alpha
  float alpha;
  bool hashed;  // the hashed set instead of the bit matrix (a zero budget)
};

// Comparing the bytes is stricter than == for zeros of opposite sign, and it still holds for a NaN
// of one pattern, where == would fail.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Draws from rng only when the case asks for a node matrix. The matrix has one row per G vertex
// and one column per H vertex, and its entries run from 0 to 999/997, so a few lie just above 1.
carrier settings_of(const delta_case& c, std::mt19937& rng) {
  carrier s;
  s.measure = static_cast<edge_measure>(c.measure);
  s.alpha = c.alpha;
  if (c.node_matrix) {
    s.has_node_matrix = 1;
    // The product is widened before it is taken, so large networks cannot overflow 32 bits.
    for (int64_t k = 0; k < int64_t{c.g_vertices} * c.h_vertices; ++k)
      s.node_matrix.push_back(static_cast<float>(rng() % 1000) / 997.0f);
  }
  return s;
}

// The counts of a fresh state made from the same permutation equal the kept ones, as do the
// pair index's count and the inside numbers.
void expect_matches_a_fresh_count(const delta_state& state, const pair_index& index) {
  // A failed ASSERT returns from this helper only, so the calling test goes on after it.
  delta_state fresh;
  delta_state_init(fresh, *state.context, state.image);
  ASSERT_EQ(state.conserved, fresh.conserved);
  ASSERT_EQ(state.induced, fresh.induced);
  ASSERT_EQ(state.inside, fresh.inside);
  // The kept sum has gathered the rounding of many moves and the fresh one has not, so the two
  // need only be near each other.
  ASSERT_NEAR(state.node_sum, fresh.node_sum, 1e-9);
  // position must stay the inverse of image: when image[p] is v, position[v] is p.
  for (std::size_t p = 0; p < state.image.size(); ++p)
    ASSERT_EQ(state.position[static_cast<std::size_t>(state.image[p])], static_cast<int32_t>(p));
  permutation perm;
  perm.values = state.image;
  perm.degree = static_cast<int32_t>(perm.values.size());
  pair_count_scratch scratch;
  int32_t conserved = 0;
  int32_t union_edges = 0;
  pair_index_count(index, perm, scratch, &conserved, &union_edges);
  ASSERT_EQ(state.conserved, conserved);
  // The union holds the source edges and the induced edges, with the conserved ones counted once,
  // so induced follows from the other three. With 90 source edges, 40 conserved and a union of
  // 105, it is 40 + 105 - 90 = 55.
  ASSERT_EQ(state.induced, conserved + union_edges - index.source_edge_count);
}

class FastMoves : public testing::TestWithParam<delta_case> {};

// Both states start from one permutation and are offered the same moves. The fast one only
// predicts a move, the slow one makes it, and then either both keep it or the slow one takes it
// back.
TEST_P(FastMoves, EqualTheSlowTwinAndAFreshCountOnEveryMove) {
  const delta_case c = GetParam();
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(c.g_vertices));
    auto G = zt::make_graph(c.g_vertices, zt::simple_edges(rng, c.g_vertices, c.g_edges));
    auto H = zt::make_graph(c.h_vertices, zt::simple_edges(rng, c.h_vertices, c.h_edges));
    auto index = pair_index_build(*G, *H);
    const carrier settings = settings_of(c, rng);
    // A budget of 0 leaves no room for the bit matrix and so forces the hashed set; the check on
    // dense below makes sure the case really runs the form it names.
    auto context = search_context_build(*index, settings, c.hashed ? 0 : adjacency_matrix_budget);
    ASSERT_TRUE(context->simple);
    ASSERT_EQ(context->adjacency.dense, !c.hashed);

    // The slow state works on this very permutation, so slow_perm.values shows each exchange and
    // each undo at once; the fast state carries its own image.
    permutation slow_perm;
    slow_perm.degree = c.h_vertices;
    for (int32_t k = 0; k < c.h_vertices; ++k) slow_perm.values.push_back(k);
    std::shuffle(slow_perm.values.begin(), slow_perm.values.end(), rng);
    move_state slow;
    move_state_init(slow, *index, settings, slow_perm);
    delta_state fast;
    delta_state_init(fast, *context, slow_perm.values);
    expect_matches_a_fresh_count(fast, *index);
    ASSERT_TRUE(same_bits(delta_state_fitness(fast), move_fitness(slow)));

    // A fresh scoring of the start gives the same fitness (exactly without a node matrix).
    alignment scored;
    scored.domain = G.get();
    scored.range = H.get();
    scored.perm = std::make_unique<permutation>(slow_perm);
    auto space = compute_aux_space_malloc(*G, *H);
    alignment_compute(scored, settings, *space);
    if (!c.node_matrix) {
      ASSERT_TRUE(same_bits(delta_state_fitness(fast), scored.score));
    } else {
      ASSERT_NEAR(delta_state_fitness(fast), scored.score, 1e-5);
    }

    // A move needs a G vertex and a second, different entry. Without them the draws below would
    // take a remainder by 0.
    if (c.g_vertices == 0 || c.h_vertices < 2) continue;
    for (int step = 0; step < 1500; ++step) {
      const auto i = static_cast<int32_t>(rng() % static_cast<uint32_t>(c.g_vertices));
      auto j = static_cast<int32_t>(rng() % static_cast<uint32_t>(c.h_vertices - 1));
      // Skips i without drawing again, so each other entry keeps the same chance. With 5 H
      // vertices and i = 2, the draws 0, 1, 2, 3 become 0, 1, 3, 4.
      if (j >= i) ++j;
      const move_change change = delta_of(fast, i, j);
      // The marked kernel is asked about the same state before anything is applied, and must agree
      // exactly, even in the floating node part.
      const move_change marked = delta_kernel::change_of(fast, delta_kernel::marked_rows(fast), i, j);
      ASSERT_EQ(marked.conserved, change.conserved);
      ASSERT_EQ(marked.induced, change.induced);
      ASSERT_EQ(marked.node, change.node);
      // Must be taken before the move is applied, since it adds the change to the present counts;
      // the slow fitness it is held against is read after the exchange.
      const float predicted = delta_fitness_after(fast, change);
      const move_delta d = move_exchange(slow, i, j);
      ASSERT_EQ(change.conserved, d.conserved) << "move " << i << " " << j;
      // The number of source edges is fixed, so the union grows by the induced change less the
      // conserved change: +3 induced and +2 conserved make +1.
      ASSERT_EQ(change.induced - change.conserved, d.union_edges) << "move " << i << " " << j;
      ASSERT_NEAR(change.node, d.node, 1e-9);
      if (!c.node_matrix) {
        ASSERT_TRUE(same_bits(predicted, move_fitness(slow)));
      } else {
        ASSERT_NEAR(predicted, move_fitness(slow), 1e-5);
      }
      // About half of the moves are kept, so later deltas are tested from many permutations. For a
      // refused move only the slow state needs undoing, as the fast one was never changed.
      if (rng() % 2 == 0) {
        delta_apply(fast, i, j, change);
        ASSERT_EQ(fast.image, slow_perm.values);
        ASSERT_EQ(fast.conserved, slow.conserved);
        ASSERT_EQ(fast.induced, slow.conserved + slow.union_edges - index->source_edge_count);
      } else {
        move_undo(slow, i, j, d);
      }
      // A full recount is costly, so it runs at every hundredth step, 15 times per seed, the first
      // right after step 0.
      if (step % 100 == 0) expect_matches_a_fresh_count(fast, *index);
    }
    expect_matches_a_fresh_count(fast, *index);
    // Saved before the refresh replaces it, to bound the rounding gathered over all kept moves.
    const double drift = fast.node_sum;
    delta_state_refresh_node_sum(fast);
    ASSERT_NEAR(drift, fast.node_sum, 1e-9);
  }
}

// Sizes: equal vertex counts, more H vertices, sparse networks with isolated vertices, no edges.
constexpr delta_case delta_cases[] = {
    {"S3_equal", 30, 70, 30, 80, 2, false, 1.0f, false},
    {"S3_larger_target", 40, 90, 70, 200, 2, false, 1.0f, false},
    {"EC_larger_target", 40, 90, 70, 200, 0, false, 1.0f, false},
    {"ICS_larger_target", 40, 90, 70, 200, 1, false, 1.0f, false},
    {"S3_isolated_vertices", 50, 30, 80, 40, 2, false, 1.0f, false},
    {"ICS_isolated_vertices", 50, 30, 80, 40, 1, false, 1.0f, false},
    {"S3_dense", 20, 150, 25, 250, 2, false, 1.0f, false},
    {"S3_blended", 40, 90, 70, 200, 2, true, 0.4f, false},
    {"EC_blended_equal", 30, 70, 30, 80, 0, true, 0.7f, false},
    {"ICS_node_only", 40, 90, 70, 200, 1, true, 0.0f, false},
    {"S3_matrix_alpha_1", 40, 90, 70, 200, 2, true, 1.0f, false},
    {"S3_no_source_edges", 20, 0, 30, 60, 2, false, 1.0f, false},
    {"S3_no_target_edges", 20, 40, 30, 0, 2, false, 1.0f, false},
    {"S3_one_source_vertex", 1, 0, 9, 12, 2, false, 1.0f, false},
    {"S3_hashed", 40, 90, 70, 200, 2, false, 1.0f, true},
    {"ICS_hashed_blended", 40, 90, 70, 200, 1, true, 0.6f, true},
    {"EC_hashed_equal", 30, 70, 30, 80, 0, false, 1.0f, true},
    {"S3_larger", 300, 1200, 500, 2600, 2, false, 1.0f, false},
    {"S3_larger_hashed", 300, 1200, 500, 2600, 2, false, 1.0f, true},
};

INSTANTIATE_TEST_SUITE_P(Networks, FastMoves, testing::ValuesIn(delta_cases),
                         [](const testing::TestParamInfo<delta_case>& info) {
                           // GoogleTest takes only letters, digits and underscores here, and each
                           // name once, so a new row of the table must keep to that.
                           return std::string(info.param.name);
                         });

// 130 is no multiple of 8 or 64, so a row of the bit matrix does not end on a whole byte or word.
// Each pair is asked in both orders, which also checks the symmetry.
TEST(TargetAdjacency, BothFormsAnswerAsThePairIndexForEveryPair) {
  std::mt19937 rng(12);
  auto G = zt::make_graph(10, zt::simple_edges(rng, 10, 20));
  auto H = zt::make_graph(130, zt::simple_edges(rng, 130, 900));
  auto index = pair_index_build(*G, *H);
  const target_adjacency dense = target_adjacency_build(*index);
  const target_adjacency hashed = target_adjacency_build(*index, 0);
  ASSERT_TRUE(dense.dense);
  ASSERT_FALSE(hashed.dense);
  for (int32_t r = 0; r < 130; ++r) {
    for (int32_t c = 0; c < 130; ++c) {
      // A vertex is not its own neighbour; the diagonal is settled here without asking the pair
      // index.
      const bool joined = r != c && pair_index_target_count(*index, r, c) > 0;
      ASSERT_EQ(target_adjacent(dense, r, c), joined) << r << " " << c;
      ASSERT_EQ(target_adjacent(hashed, r, c), joined) << r << " " << c;
    }
  }
}

// In an undirected network {0, 1} and {1, 0} are the same pair. One such network on either side is
// enough to lose the flag, so each fault is tried both as G and as H.
TEST(SearchContext, CallsNetworksWithRepeatedPairsOrSelfLoopsNotSimple) {
  auto path = zt::path_graph(4);
  auto repeated = zt::make_graph(4, {{0, 1}, {1, 0}, {2, 3}});
  auto looped = zt::make_graph(4, {{0, 1}, {2, 2}});
  carrier settings;
  // Borrows the graphs, which the pointers above keep alive through the loop.
  struct networks {
    const graph* G;
    const graph* H;
    bool simple;
  };
  for (const networks& n :
       {networks{path.get(), path.get(), true}, networks{repeated.get(), path.get(), false},
        networks{path.get(), repeated.get(), false}, networks{path.get(), looped.get(), false},
        networks{looped.get(), path.get(), false}}) {
    auto index = pair_index_build(*n.G, *n.H);
    EXPECT_EQ(search_context_build(*index, settings)->simple, n.simple);
  }
}

}  // namespace
