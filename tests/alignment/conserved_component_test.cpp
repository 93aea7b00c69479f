// Tests of the largest connected component of the conserved subgraph: hand-worked components and
// ties, and agreement with a plain count over random pairs.
#include "alignment/conserved_component.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "support/random_graphs.hpp"
#include "support/support.hpp"

namespace {

using zelka::conserved_component;

// Sends vertex i to vertex i; n = 0 gives an empty vector. The hand-worked cases use it as it
// stands, and the random test shuffles it into an injective mapping.
std::vector<int32_t> identity(int32_t n) {
  std::vector<int32_t> image(static_cast<std::size_t>(n));
  std::iota(image.begin(), image.end(), 0);
  return image;
}

// One hand-worked pair of networks. The image of G's vertex u is image[u], a vertex number of H,
// so image needs an entry for each vertex of G. The expected value is written {proteins,
// interactions}.
struct component_case {
  const char* what;
  int32_t g_vertices;
  std::vector<std::pair<int32_t, int32_t>> g_edges;
  int32_t h_vertices;
  std::vector<std::pair<int32_t, int32_t>> h_edges;
  std::vector<int32_t> image;
  conserved_component want;
};

// The first two cases fix the empty answer: a vertex without a conserved edge is not a component
// of one protein, so the result is {0, 0} and not {1, 0}.
TEST(ConservedComponent, IsTheComponentWithTheMostProteinsThenTheMostInteractions) {
  const component_case cases[] = {
      {"nothing conserved", 3, {{0, 1}, {1, 2}}, 3, {{0, 2}}, identity(3), {0, 0}},
      {"no edges at all", 2, {}, 3, {}, identity(2), {0, 0}},
      // Components {0,1,2} (a path) and {3,4} (one edge); G's edge 2-3 maps onto no H edge.
      {"two components, the larger wins",
       5,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
       6,
       {{0, 1}, {2, 1}, {3, 4}, {4, 5}},
       identity(5),
       {3, 2}},
      // A triangle {0,1,2} and a path {3,4,5}: as many proteins, the triangle has more interactions.
      {"a tie on proteins goes to more interactions",
       6,
       {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}},
       6,
       {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}},
       identity(6),
       {3, 3}},
      // Two equal edges {0,1} and {2,3}: reported once, not summed.
      {"equal components are reported once", 4, {{0, 1}, {2, 3}}, 4, {{1, 0}, {3, 2}}, identity(4), {2, 1}},
      // G's path 0-1-2-3 onto H by 0->3, 1->2, 2->1, 3->0; H holds 3-2 and 2-1 but not 1-0.
      {"images, not numbers, decide",
       4,
       {{0, 1}, {1, 2}, {2, 3}},
       5,
       {{3, 2}, {1, 2}, {4, 0}},
       {3, 2, 1, 0},
       {3, 2}},
  };
  for (const component_case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto G = zt::make_graph(k.g_vertices, k.g_edges);
    const auto H = zt::make_graph(k.h_vertices, k.h_edges);
    const conserved_component got = zelka::alignment_conserved_component(*G, *H, k.image);
    EXPECT_EQ(got.proteins, k.want.proteins);
    EXPECT_EQ(got.interactions, k.want.interactions);
  }
}

// The plain count: conserved edges by set lookup, components by repeated relabelling.
conserved_component plain_component(const zt::edge_list& g_edges, const zt::edge_list& h_edges,
                                    int32_t g_vertices, const std::vector<int32_t>& image) {
  const auto h_set = zt::interaction_set(h_edges);
  // A label starts as the vertex's own number and ends as the smallest vertex number of its
  // component.
  std::vector<int32_t> label(static_cast<std::size_t>(g_vertices));
  std::iota(label.begin(), label.end(), 0);
  std::vector<std::pair<int32_t, int32_t>> conserved;
  for (const auto& [u, v] : g_edges) {
    const int32_t a = image[static_cast<std::size_t>(u)];
    const int32_t b = image[static_cast<std::size_t>(v)];
    // The smaller image goes first in the lookup, so an H edge matches whichever way G's edge
    // lands on it: images 2 and 1 are looked up as {1, 2}. What is kept is the edge in G's
    // numbering, because the labels belong to G's vertices.
    if (h_set.count({std::min(a, b), std::max(a, b)}) != 0) conserved.emplace_back(u, v);
  }
  // Labels only fall, so the passes end, and a pass without a change means both ends of each
  // conserved edge agree. With the edges listed as 2-3, 1-2, 0-1, the labels 0,1,2,3 become
  // 0,0,1,2, then 0,0,0,1, then 0,0,0,0, and a fourth pass confirms them.
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [u, v] : conserved) {
      auto& lu = label[static_cast<std::size_t>(u)];
      auto& lv = label[static_cast<std::size_t>(v)];
      if (lu != lv) {
        lu = lv = std::min(lu, lv);
        changed = true;
      }
    }
  }
  // A set counts a protein once however many conserved edges meet at it. Proteins without a
  // conserved edge never enter either map.
  std::map<int32_t, std::set<int32_t>> proteins;
  std::map<int32_t, int32_t> interactions;
  for (const auto& [u, v] : conserved) {
    proteins[label[static_cast<std::size_t>(u)]].insert({u, v});
    ++interactions[label[static_cast<std::size_t>(u)]];
  }
  // Without a conserved edge the loop below does not run and this default value is the answer.
  conserved_component best;
  for (const auto& [l, members] : proteins) {
    const conserved_component c{static_cast<int32_t>(members.size()), interactions[l]};
    // Both comparisons are strict, so a component equal to the best one neither replaces it nor
    // adds to it.
    if (c.proteins > best.proteins || (c.proteins == best.proteins && c.interactions > best.interactions))
      best = c;
  }
  return best;
}

TEST(ConservedComponent, EqualsThePlainCountOnRandomPairs) {
  std::mt19937 rng(20261224);
  for (int round = 0; round < 200; ++round) {
    const auto g_vertices = static_cast<int32_t>(1 + rng() % 30);
    // H has between 0 and 9 vertices more than G, so each vertex of G can have an image of its
    // own.
    const auto h_vertices = static_cast<int32_t>(g_vertices + rng() % 10);
    const zt::edge_list g_edges = zt::simple_edges(rng, g_vertices, static_cast<int32_t>(rng() % 60));
    const zt::edge_list h_edges = zt::simple_edges(rng, h_vertices, static_cast<int32_t>(rng() % 120));
    // The shuffled image is as long as H. The plain count reads its first g_vertices entries,
    // which are distinct because the whole is a permutation.
    std::vector<int32_t> image = identity(h_vertices);
    std::shuffle(image.begin(), image.end(), rng);
    const auto G = zt::make_graph(g_vertices, g_edges);
    const auto H = zt::make_graph(h_vertices, h_edges);
    const conserved_component want = plain_component(g_edges, h_edges, g_vertices, image);
    const conserved_component got = zelka::alignment_conserved_component(*G, *H, image);
    ASSERT_EQ(got.proteins, want.proteins) << round;
    ASSERT_EQ(got.interactions, want.interactions) << round;
  }
}

}  // namespace
