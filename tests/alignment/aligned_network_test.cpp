// Tests of the aligned network (nodes, interaction kinds, LCCS membership) and its GraphML text.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "alignment/aligned_network.hpp"
#include "alignment/compute.hpp"
#include "alignment/conserved_component.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// G: the path a-b-c-d. H: the triangle x-y-z and the edge w-u. The mapping a->x, b->y, c->w,
// d->u conserves a-b and c-d; b-c is G only; x-z and y-z are H only, z unmatched. The two
// conserved components tie (two proteins, one interaction each): the first, {a, b}, is the LCCS.
struct path_onto_triangle {
  // The edge pairs are positions in the name list, so {1, 2} is b-c. Those positions are also the
  // vertex numbers that the tests below expect in the nodes.
  std::unique_ptr<graph> G = zt::make_graph({"a", "b", "c", "d"}, {{0, 1}, {1, 2}, {2, 3}});
  // Here {0, 2} is x-z and {3, 4} is w-u. Because z sits at position 2, before w and u, the vertex
  // numbers of H and the node numbers of the aligned network differ for z, w and u.
  std::unique_ptr<graph> H = zt::make_graph({"x", "y", "z", "w", "u"}, {{0, 1}, {1, 2}, {0, 2}, {3, 4}});
  // One entry for each H vertex, not just for each G vertex: entries 0 to 3 are the images of a,
  // b, c and d, and entry 4, past the last G vertex, holds the unmatched z (vertex 2).
  std::vector<int32_t> perm = {0, 1, 3, 4, 2};
};

TEST(AlignedNetwork, HoldsEachProteinPairAndEachInteractionOnceWithItsKind) {
  const path_onto_triangle p;
  const aligned_network n = aligned_network_of(*p.G, *p.H, p.perm);
  struct expected_node {
    int32_t g, h, g_degree, h_degree, conserved;
    bool in_lccs;
  };
  // The matched pairs come first, in the order of the G vertices, then the unmatched H vertex with
  // g = -1 and a G degree of 0. For c on w the row is {2, 3, 2, 1, 1, false}: c has the edges b-c
  // and c-d, w has only w-u, and c-d is the one conserved edge there.
  const std::vector<expected_node> nodes = {
      {0, 0, 1, 2, 1, true}, {1, 1, 2, 2, 1, true}, {2, 3, 2, 1, 1, false}, {3, 4, 1, 1, 1, false},
      {-1, 2, 0, 2, 0, false}};
  // An assertion rather than an expectation, since the loop indexes n.nodes by the length of the
  // expected list and must not run when the sizes differ.
  ASSERT_EQ(n.nodes.size(), nodes.size());
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(n.nodes[k].g, nodes[k].g);
    EXPECT_EQ(n.nodes[k].h, nodes[k].h);
    EXPECT_EQ(n.nodes[k].g_degree, nodes[k].g_degree);
    EXPECT_EQ(n.nodes[k].h_degree, nodes[k].h_degree);
    EXPECT_EQ(n.nodes[k].conserved, nodes[k].conserved);
    EXPECT_EQ(n.nodes[k].in_lccs, nodes[k].in_lccs);
  }
  // The ends are node numbers, not vertex numbers: z is H vertex 2 but node 4, so x-z is {0, 4}.
  // The edges of G come first, then those found in H alone. A conserved edge is listed once,
  // although both networks have it. x-z precedes y-z here even though the fixture gives H's edges
  // the other way round.
  const std::vector<std::tuple<int32_t, int32_t, interaction_kind>> edges = {
      {0, 1, interaction_kind::conserved}, {1, 2, interaction_kind::g_only}, {2, 3, interaction_kind::conserved},
      {0, 4, interaction_kind::h_only},    {1, 4, interaction_kind::h_only}};
  ASSERT_EQ(n.edges.size(), edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(n.edges[k].a, std::get<0>(edges[k]));
    EXPECT_EQ(n.edges[k].b, std::get<1>(edges[k]));
    EXPECT_EQ(n.edges[k].kind, std::get<2>(edges[k]));
  }
}

TEST(AlignedNetwork, GraphmlIsOneUndirectedGraphWithTheNodeAndEdgeAttributes) {
  const path_onto_triangle p;
  const std::string text = aligned_network_graphml(*p.G, *p.H, aligned_network_of(*p.G, *p.H, p.perm));
  // The whole text is compared, so the order of keys, nodes and edges is fixed too. The unmatched
  // z has the bare id "z" and no g_protein element, yet keeps its g_degree of 0.
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
            "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
            "  <key id=\"g_protein\" for=\"node\" attr.name=\"g_protein\" attr.type=\"string\"/>\n"
            "  <key id=\"h_protein\" for=\"node\" attr.name=\"h_protein\" attr.type=\"string\"/>\n"
            "  <key id=\"g_degree\" for=\"node\" attr.name=\"g_degree\" attr.type=\"int\"/>\n"
            "  <key id=\"h_degree\" for=\"node\" attr.name=\"h_degree\" attr.type=\"int\"/>\n"
            "  <key id=\"conserved\" for=\"node\" attr.name=\"conserved\" attr.type=\"int\"/>\n"
            "  <key id=\"in_lccs\" for=\"node\" attr.name=\"in_lccs\" attr.type=\"boolean\"/>\n"
            "  <key id=\"interaction\" for=\"edge\" attr.name=\"interaction\" attr.type=\"string\"/>\n"
            "  <graph id=\"alignment\" edgedefault=\"undirected\">\n"
            "    <node id=\"x=a\"><data key=\"g_protein\">a</data><data key=\"h_protein\">x</data>"
            "<data key=\"g_degree\">1</data><data key=\"h_degree\">2</data><data key=\"conserved\">1</data>"
            "<data key=\"in_lccs\">true</data></node>\n"
            "    <node id=\"y=b\"><data key=\"g_protein\">b</data><data key=\"h_protein\">y</data>"
            "<data key=\"g_degree\">2</data><data key=\"h_degree\">2</data><data key=\"conserved\">1</data>"
            "<data key=\"in_lccs\">true</data></node>\n"
            "    <node id=\"w=c\"><data key=\"g_protein\">c</data><data key=\"h_protein\">w</data>"
            "<data key=\"g_degree\">2</data><data key=\"h_degree\">1</data><data key=\"conserved\">1</data>"
            "<data key=\"in_lccs\">false</data></node>\n"
            "    <node id=\"u=d\"><data key=\"g_protein\">d</data><data key=\"h_protein\">u</data>"
            "<data key=\"g_degree\">1</data><data key=\"h_degree\">1</data><data key=\"conserved\">1</data>"
            "<data key=\"in_lccs\">false</data></node>\n"
            "    <node id=\"z\"><data key=\"h_protein\">z</data>"
            "<data key=\"g_degree\">0</data><data key=\"h_degree\">2</data><data key=\"conserved\">0</data>"
            "<data key=\"in_lccs\">false</data></node>\n"
            "    <edge source=\"x=a\" target=\"y=b\"><data key=\"interaction\">conserved</data></edge>\n"
            "    <edge source=\"y=b\" target=\"w=c\"><data key=\"interaction\">G only</data></edge>\n"
            "    <edge source=\"w=c\" target=\"u=d\"><data key=\"interaction\">conserved</data></edge>\n"
            "    <edge source=\"x=a\" target=\"z\"><data key=\"interaction\">H only</data></edge>\n"
            "    <edge source=\"y=b\" target=\"z\"><data key=\"interaction\">H only</data></edge>\n"
            "  </graph>\n"
            "</graphml>\n");
}

TEST(AlignedNetwork, NamesAreEscapedForXmlAndWhatXmlCannotHoldBecomesTheReplacementCharacter) {
  // G: one edge between a name full of markup and one with a control character, a byte that is
  // not UTF-8 and a well-formed "é"; H: the same shape.
  const auto G = zt::make_graph({"<a&b>", "q\"'\x01\xff\xc3\xa9"}, {{0, 1}});
  const auto H = zt::make_graph({"h1", "h2"}, {{0, 1}});
  // Both networks have two vertices, so the mapping {0, 1} leaves no H vertex unmatched.
  const std::string text = aligned_network_graphml(*G, *H, aligned_network_of(*G, *H, {0, 1}));
  // The G name appears in the id attribute and in the element text, and the markup must be escaped
  // in both.
  EXPECT_NE(text.find("<node id=\"h1=&lt;a&amp;b&gt;\"><data key=\"g_protein\">&lt;a&amp;b&gt;</data>"),
            std::string::npos)
      << text;
  // The control byte 01 and the stray byte ff each turn into one U+FFFD (ef bf bd), while the two
  // bytes of "é" pass through unchanged.
  EXPECT_NE(text.find("<data key=\"g_protein\">q&quot;&apos;\xef\xbf\xbd\xef\xbf\xbd\xc3\xa9</data>"),
            std::string::npos)
      << text;
}

TEST(AlignedNetwork, LabelsThatCoincideGetTheFirstFreeNumber) {
  // G protein "y" on H protein "x" and the unmatched H protein "x=y" have the same label, and so
  // has the unmatched "x=y #2" with the first one's renamed label.
  const auto G = zt::make_graph({"y"}, {});
  const auto H = zt::make_graph({"x", "x=y", "x=y #2"}, {});
  const aligned_network n = aligned_network_of(*G, *H, {0, 1, 2});
  // Node 0 takes "x=y". Node 1 has the same label and becomes "x=y #2". That is the very label of
  // node 2, which therefore becomes "x=y #2 #2". Checking only against the original labels would
  // give two nodes the same id.
  EXPECT_EQ(aligned_network_ids(*G, *H, n), (std::vector<std::string>{"x=y", "x=y #2", "x=y #2 #2"}));
  EXPECT_EQ(aligned_node_label(*G, *H, n.nodes[0]), "x=y");
}

TEST(AlignedNetwork, AgreesWithTheScoringOnRandomPairs) {
  // The seed is fixed so that a failing round can be run again.
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const int32_t g_vertices = 2 + static_cast<int32_t>(rng() % 30);
    // H is never smaller than G, so every G vertex has an image; up to nine H vertices stay
    // unmatched.
    const int32_t h_vertices = g_vertices + static_cast<int32_t>(rng() % 10);
    const auto G = zt::make_graph(g_vertices, zt::simple_edges(rng, g_vertices, g_vertices * 2));
    const auto H = zt::make_graph(h_vertices, zt::simple_edges(rng, h_vertices, h_vertices * 3));
    std::vector<int32_t> perm(static_cast<std::size_t>(h_vertices));
    std::iota(perm.begin(), perm.end(), 0);
    std::shuffle(perm.begin(), perm.end(), rng);
    const aligned_network n = aligned_network_of(*G, *H, perm);
    auto a = alignment_calloc(*G, *H);
    // The alignment gets the permutation the network was built from, and gets it before
    // alignment_compute runs, so both sides describe the same mapping.
    a->perm->values = perm;
    carrier c;
    auto space = compute_aux_space_malloc(*G, *H);
    alignment_compute(*a, c, *space);
    const alignment_measures m = alignment_measures_with_lccs(*a);
    const auto count = [&](interaction_kind kind) {
      return std::count_if(n.edges.begin(), n.edges.end(), [&](const aligned_edge& e) { return e.kind == kind; });
    };
    EXPECT_EQ(n.nodes.size(), static_cast<std::size_t>(h_vertices));
    EXPECT_EQ(count(interaction_kind::conserved), m.conserved_edges);
    // Every G edge is either conserved or G only, and likewise for H. In the fixture above, 3 - 2
    // = 1 edge is G only and 4 - 2 = 2 are H only.
    EXPECT_EQ(count(interaction_kind::g_only), G->edge_count - m.conserved_edges);
    EXPECT_EQ(count(interaction_kind::h_only), H->edge_count - m.conserved_edges);
    int64_t conserved_ends = 0;
    int32_t in_lccs = 0;
    for (const aligned_node& node : n.nodes) {
      conserved_ends += node.conserved;
      in_lccs += node.in_lccs ? 1 : 0;
    }
    // Each conserved edge is counted at both of its ends. In the fixture the nodes hold 1 + 1 + 1
    // + 1 + 0 = 4 for two conserved edges.
    EXPECT_EQ(conserved_ends, 2 * int64_t{m.conserved_edges});
    EXPECT_EQ(in_lccs, m.lccs_proteins);
    // Every H vertex is in exactly one node.
    std::vector<int32_t> hs;
    for (const aligned_node& node : n.nodes) hs.push_back(node.h);
    // Nodes follow the mapping rather than the H numbers, so the numbers are sorted before the
    // comparison. Equality with 0, 1, 2 and so on rules out a repeated vertex as well as an absent
    // one, which the node count alone would not.
    std::sort(hs.begin(), hs.end());
    std::vector<int32_t> all(static_cast<std::size_t>(h_vertices));
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(hs, all);
  }
}

}  // namespace
