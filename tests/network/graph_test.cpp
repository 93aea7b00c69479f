// Tests of the network record: construction, the array operations, both orders and sorts, the
// lookups by name and by edge, printing and the allocation-failure messages.
#include "network/graph.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/alloc_failure.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// Straight insertion sorts into descending order, one swap at a time while the entry is strictly
// greater than its predecessor: the plain twins of the library's stable sorts.
std::vector<const vertex*> insertion_sorted(std::vector<const vertex*> v) {
  // Entries before j are already in descending order. The new one stops at the first predecessor
  // that is not smaller, so equal names never cross: from a(0), b(1), a(2) comes b(1), a(0), a(2).
  for (std::size_t j = 1; j < v.size(); ++j)
    for (std::size_t i = j; i > 0 && vertex_cmp(*v[i], *v[i - 1]) > 0; --i) std::swap(v[i], v[i - 1]);
  return v;
}

// Same scheme for edges, but equal edges carry no further field that could tell them apart, so
// stability cannot be seen here.
std::vector<edge> insertion_sorted(std::vector<edge> e) {
  for (std::size_t j = 1; j < e.size(); ++j)
    for (std::size_t i = j; i > 0 && edge_cmp(e[i], e[i - 1]) > 0; --i) std::swap(e[i], e[i - 1]);
  return e;
}

std::vector<std::string> names_by_name(const graph& g) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < g.vertex_count; ++i) out.push_back(g.vertex_by_name[i]->name);
  return out;
}

// Turns the edges into pairs in stored order, which gtest can compare and print directly.
std::vector<std::pair<int32_t, int32_t>> edge_pairs(const graph& g) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < g.edge_count; ++i) out.emplace_back(g.edges[i].u, g.edges[i].v);
  return out;
}

// strcmp promises just the sign of its result, so comparisons against it go through this.
int sign(int x) { return (x > 0) - (x < 0); }

TEST(VertexMalloc, CopiesTheNameAndKeepsTheNumber) {
  std::string name = "protein";
  auto v = vertex_malloc(name, 7);
  // Changing the caller's string afterwards would show through if the vertex held a reference or a
  // view instead of its own copy.
  name[0] = 'X';
  EXPECT_EQ(v->name, "protein");
  EXPECT_EQ(v->number, 7);
  vertex_delete(std::move(v));
  auto e = edge_malloc(3, 4);
  EXPECT_EQ(e->u, 3);
  EXPECT_EQ(e->v, 4);
  edge_delete(std::move(e));
}

TEST(GraphMalloc, MakesAnEmptyNetwork) {
  auto g = graph_malloc();
  EXPECT_EQ(g->vertex_count, 0);
  EXPECT_EQ(g->edge_count, 0);
  EXPECT_TRUE(g->vertex_by_name.empty());
  EXPECT_TRUE(g->vertex_by_number.empty());
  EXPECT_TRUE(g->edges.empty());
  graph_delete(std::move(g));
}

TEST(VertexCmp, OrdersNamesByteForByteAsStrcmp) {
  struct row {
    std::string a, b;
    int expected;
  };
  // The "\xff" row fixes the comparison to unsigned bytes: 255 is above 'z' (122), whereas as a
  // signed char it would be -1 and come first. "A" before "AB" fixes that a prefix is the smaller
  // name.
  const row rows[] = {
      {"a", "b", -1}, {"b", "a", 1}, {"A", "AB", -1},  {"AB", "A", 1}, {"abc", "abc", 0},
      {"", "a", -1},  {"a", "A", 1}, {"\xff", "z", 1}, {"a ", "a", 1}, {"", "", 0},
  };
  for (const auto& r : rows) {
    // The two vertices carry different numbers, so a result of 0 for equal names also shows that
    // the number takes no part in the order.
    const vertex a{r.a, 0};
    const vertex b{r.b, 1};
    EXPECT_EQ(sign(vertex_cmp(a, b)), r.expected) << r.a << " vs " << r.b;
    EXPECT_EQ(sign(vertex_cmp(a, b)), sign(std::strcmp(r.a.c_str(), r.b.c_str())));
  }
}

TEST(EdgeCmp, OrdersByUThenByV) {
  struct row {
    edge a, b;
    int expected;
  };
  // Unlike the vertex comparison, the exact values -1, 0 and 1 are expected. The last row has a
  // negative u, which must compare as a signed number and decide before v is looked at.
  const row rows[] = {
      {{1, 5}, {2, 0}, -1}, {{2, 0}, {1, 5}, 1}, {{3, 4}, {3, 5}, -1},
      {{3, 5}, {3, 4}, 1},  {{3, 4}, {3, 4}, 0}, {{-1, 0}, {0, -1}, -1},
  };
  for (const auto& r : rows) EXPECT_EQ(edge_cmp(r.a, r.b), r.expected);
}

TEST(GraphSortVertices, PutsTheGreatestNameFirstAndAPrefixAfterItsExtensions) {
  auto g = zt::make_graph({"a", "A", "b", "AB", "ab"}, {});
  // No sort is called here: make_graph already returns the name view sorted. Lower-case letters
  // have higher byte values than upper-case ones, so "b", "ab" and "a" precede "AB" and "A".
  EXPECT_EQ(names_by_name(*g), (std::vector<std::string>{"b", "ab", "a", "AB", "A"}));
  // The number view is untouched by the sort.
  for (int32_t i = 0; i < g->vertex_count; ++i) EXPECT_EQ(g->vertex_by_number[i]->number, i);
}

TEST(GraphSortVertices, KeepsEqualNamesInReadingOrder) {
  auto g = zt::make_graph({"x", "y", "x", "x", "y"}, {});
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < g->vertex_count; ++i) numbers.push_back(g->vertex_by_name[i]->number);
  // Both y vertices (1 and 4) come before the three x vertices (0, 2, 3), and within each name the
  // numbers still rise, which an unstable sort could break.
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 4, 0, 2, 3}));
}

TEST(GraphSort, LeavesNetworksWithFewerThanTwoEntriesUntouched) {
  for (int32_t n : {0, 1}) {
    auto g = zt::make_graph(n, {});
    graph_sort_vertices(*g);
    EXPECT_EQ(g->vertex_count, n);
    if (n == 1) {
      // Compares addresses, not names: the name view holds plain pointers to the vertices owned by
      // the number view.
      EXPECT_EQ(g->vertex_by_name[0], g->vertex_by_number[0].get());
    }
  }
  auto g = zt::make_graph(2, {{0, 1}});
  graph_sort_edges(*g);
  EXPECT_EQ(edge_pairs(*g), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
}

TEST(GraphSortEdges, SortsDescendingByUThenV) {
  // The repeated edge and the self-loop come through, so make_graph sorts the edges but does not
  // reduce them to a simple graph.
  auto g = zt::make_graph(5, {{0, 1}, {2, 5}, {2, 3}, {4, 0}, {0, 1}, {3, 3}});
  EXPECT_EQ(edge_pairs(*g),
            (std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {3, 3}, {2, 5}, {2, 3}, {0, 1}, {0, 1}}));
}

// The library's O(n log n) sorts against plain insertion sorts, on random inputs with many
// equal names, so that the order of equal vertices (compared by identity) shows stability.
TEST(GraphSort, AgreesWithInsertionSortOnRandomInputs) {
  // A fixed seed makes each run use the same inputs, so a failing round can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 50; ++round) {
    const int n = static_cast<int>(rng() % 200);
    std::vector<std::string> names;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int i = 0; i < n; ++i) {
      std::string name;
      // Zero to two letters out of four give 1 + 4 + 16 = 21 possible names, so with up to 199
      // vertices equal names are frequent. The byte \xf0 also exercises the unsigned comparison.
      const int length = static_cast<int>(rng() % 3);
      for (int k = 0; k < length; ++k) name += static_cast<char>("aAb\xf0"[rng() % 4]);
      names.push_back(name);
      pairs.emplace_back(static_cast<int32_t>(rng() % 6), static_cast<int32_t>(rng() % 6));
    }
    auto g = zt::make_graph(names, {});
    std::vector<const vertex*> unsorted;
    // The number view keeps the reading order whatever the name view does, so it supplies the
    // unsorted input for the plain sort.
    for (const auto& v : g->vertex_by_number) unsorted.push_back(v.get());
    const auto expected = insertion_sorted(unsorted);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), g->vertex_by_name.begin()));

    std::vector<edge> edges;
    for (const auto& [u, v] : pairs) edges.push_back(edge{u, v});
    // Filled by hand instead of through make_graph, so that the edges are still unsorted when the
    // sort is called; the count has to be set to match the array.
    graph h;
    h.edges = edges;
    h.edge_count = static_cast<int32_t>(edges.size());
    graph_sort_edges(h);
    const auto expected_edges = insertion_sorted(edges);
    for (std::size_t i = 0; i < edges.size(); ++i) {
      ASSERT_EQ(edge_cmp(h.edges[i], expected_edges[i]), 0);
    }
  }
}

TEST(GraphFindVertexNumber, FindsExactNamesOnlyAndAgreesWithTheLinearScan) {
  auto g = zt::make_graph({"YAL001C", "b", "a", "AB", "A", "zeta", "\xff"}, {});
  struct row {
    std::string name;
    int32_t expected;
  };
  // The expected value is the vertex number, not its place in the sorted view. The misses are near
  // ones: another case, a trailing space, the empty name and "ze", a prefix of "zeta".
  const row rows[] = {{"YAL001C", 0}, {"b", 1},        {"a", 2},   {"AB", 3}, {"A", 4},  {"zeta", 5},
                      {"\xff", 6},    {"yal001c", -1}, {"a ", -1}, {"", -1},  {"ze", -1}};
  for (const auto& r : rows) {
    EXPECT_EQ(graph_find_vertex_number(*g, r.name), r.expected) << r.name;
    EXPECT_EQ(graph_find_vertex_number_unsorted(*g, r.name), r.expected) << r.name;
  }
}

TEST(GraphFindVertexNumber, ReturnsMinusOneInANetworkWithoutVertices) {
  auto g = graph_malloc();
  EXPECT_EQ(graph_find_vertex_number(*g, "a"), -1);
  EXPECT_EQ(graph_find_vertex_number_unsorted(*g, "a"), -1);
}

TEST(GraphFindVertexNumberUnsorted, ReturnsTheFirstOfEqualNamesAndSkipsUnfilledSlots) {
  auto g = graph_malloc();
  // The count becomes 4 while the loop below fills three slots, so the last slot of both views
  // stays null.
  graph_vertex_malloc(*g, 4);
  for (int32_t i = 0; i < 3; ++i) {
    g->vertex_by_number[i] = vertex_malloc(i == 0 ? "q" : "p", i);
    g->vertex_by_name[i] = g->vertex_by_number[i].get();
  }
  // Slot 3 has room but no vertex yet, as while a builder is still filling the arrays.
  EXPECT_EQ(graph_find_vertex_number_unsorted(*g, "p"), 1);
  // The lookup of "p" can stop at slot 1, but a miss has to go past every slot, so this is the
  // call that meets the null one.
  EXPECT_EQ(graph_find_vertex_number_unsorted(*g, "r"), -1);
}

TEST(GraphFindVertexName, ReturnsTheStoredNameAndAnEmptyNameOutsideTheNetwork) {
  auto g = zt::make_graph({"b", "a"}, {});
  EXPECT_EQ(graph_find_vertex_name(*g, 0), "b");
  // Equal addresses show that a reference to the stored string comes back, not a copy, so it is
  // valid just as long as the vertex is.
  EXPECT_EQ(&graph_find_vertex_name(*g, 1), &g->vertex_by_number[1]->name);
  // The value -1 is also what the lookups by name return for a miss, so their result can be passed
  // on here without a check and yields an empty name.
  for (int32_t number : {-1, 2, 1 << 30}) EXPECT_EQ(graph_find_vertex_name(*g, number), "");
}

TEST(GraphFindEdge, IsSensitiveToOrientation) {
  auto g = zt::make_graph(6, {{2, 5}, {0, 1}, {3, 4}, {3, 4}, {5, 5}});
  EXPECT_EQ(graph_find_edge(*g, edge{5, 2}), -1);
  const int32_t at = graph_find_edge(*g, edge{2, 5});
  ASSERT_GE(at, 0);
  EXPECT_EQ(g->edges[at].u, 2);
  EXPECT_EQ(g->edges[at].v, 5);
  // The pair is stored twice, at positions 1 and 2 of the descending order, and the test leaves
  // open which of them is found.
  const int32_t twice = graph_find_edge(*g, edge{3, 4});
  ASSERT_GE(twice, 0);
  EXPECT_EQ(g->edges[twice].u, 3);
  // Descending order puts (5, 5) first, so its position is known exactly; 0 is a hit here, and a
  // miss is -1.
  EXPECT_EQ(graph_find_edge(*g, edge{5, 5}), 0);
  EXPECT_EQ(graph_find_edge(*g, edge{1, 0}), -1);
  auto empty = graph_malloc();
  EXPECT_EQ(graph_find_edge(*empty, edge{0, 0}), -1);
}

TEST(GraphIsEdge, FindsEitherOrientationAndLeavesTheLastKeyInScratch) {
  auto g = zt::make_graph(6, {{2, 5}, {0, 1}});
  struct row {
    int32_t a, b;
    int expected;
    edge scratch;
  };
  // The order given is tried first, then the reverse. For (5, 2) the key {5, 2} misses and {2, 5}
  // hits, so {2, 5} remains; for (2, 5) the first try hits and nothing is reversed; for (1, 2)
  // both miss and the reversed {2, 1} remains.
  const row rows[] = {{2, 5, 1, {2, 5}}, {5, 2, 1, {2, 5}}, {1, 0, 1, {0, 1}}, {1, 2, 0, {2, 1}}};
  for (const auto& r : rows) {
    // Starts from a value that no row expects, so a call that left the scratch edge unwritten
    // would fail the comparison.
    edge scratch{-7, -7};
    EXPECT_EQ(graph_is_edge(*g, r.a, r.b, scratch), r.expected);
    EXPECT_EQ(edge_cmp(scratch, r.scratch), 0) << r.a << "," << r.b;
  }
}

TEST(GraphArrays, SetTheCountToTheNewSizeAndKeepTheEntriesThatFit) {
  auto g = graph_malloc();
  graph_vertex_malloc(*g, 3);
  EXPECT_EQ(g->vertex_count, 3);
  for (int32_t i = 0; i < 3; ++i) {
    g->vertex_by_number[i] = vertex_malloc(std::string(1, static_cast<char>('a' + i)), i);
    g->vertex_by_name[i] = g->vertex_by_number[i].get();
  }
  // Growing keeps the three vertices and leaves the added slots null, so code that walks the count
  // must expect nulls until they are filled.
  graph_vertex_realloc(*g, 5);
  EXPECT_EQ(g->vertex_count, 5);
  EXPECT_EQ(g->vertex_by_number[2]->name, "c");
  EXPECT_EQ(g->vertex_by_name[4], nullptr);
  // Shrinking cuts the name view too. It has to, because its pointers refer to vertices owned by
  // the number view and one to "c" would dangle.
  graph_vertex_realloc(*g, 2);
  EXPECT_EQ(g->vertex_count, 2);
  EXPECT_EQ(g->vertex_by_name.size(), 2u);
  EXPECT_EQ(g->vertex_by_number[1]->name, "b");

  graph_edge_malloc(*g, 2);
  g->edges[0] = edge{1, 0};
  graph_edge_realloc(*g, 4);
  EXPECT_EQ(g->edge_count, 4);
  EXPECT_EQ(g->edges[0].u, 1);
  graph_edge_realloc(*g, 1);
  EXPECT_EQ(g->edge_count, 1);
}

TEST(GraphArrays, TreatANegativeSizeAsEmpty) {
  auto g = graph_malloc();
  // Converted to std::size_t unchecked, -5 would become an enormous size, so the functions must
  // treat it as zero before they size the arrays.
  graph_vertex_malloc(*g, -5);
  graph_edge_malloc(*g, -5);
  EXPECT_EQ(g->vertex_count, 0);
  EXPECT_EQ(g->edge_count, 0);
  graph_vertex_realloc(*g, -1);
  graph_edge_realloc(*g, -1);
  EXPECT_EQ(g->vertex_count, 0);
  EXPECT_EQ(g->edge_count, 0);
  // The empty record left by the negative sizes must still be usable by the sort and the lookup.
  graph_sort_vertices(*g);
  EXPECT_EQ(graph_find_vertex_number(*g, "a"), -1);
}

// A record with the given edges exactly as listed (unsorted), as a reader holds them before it
// makes the network simple.
graph raw_graph(int32_t vertices, const std::vector<std::pair<int32_t, int32_t>>& edges) {
  // Sets the vertex count without creating vertices, so the result suits functions that work on
  // the edges alone; anything that reads names would find empty arrays.
  graph g;
  g.vertex_count = vertices;
  for (const auto& [u, v] : edges) g.edges.push_back(edge{u, v});
  g.edge_count = static_cast<int32_t>(g.edges.size());
  return g;
}

struct simple_case {
  const char* what;
  std::vector<std::pair<int32_t, int32_t>> edges;  // as stored
  std::vector<std::pair<int32_t, int32_t>> kept;   // in their order
  // A repeated self-loop counts as a self-loop and not as a repeat: (1, 1) twice and (2, 2) once
  // give 3 loops and 0 repeats.
  int32_t repeated, self_loops;
};

TEST(GraphMakeSimple, KeepsTheFirstEdgeOfEachPairInItsOrientationAndDropsSelfLoops) {
  // In the long case the pair 3-4 occurs four times in both orientations. Its first entry (4, 3)
  // stays and three go as repeats, (0, 0) goes as a loop, and of the 7 edges 3 are kept, with 4
  // returned.
  const simple_case cases[] = {
      {"no edges", {}, {}, 0, 0},
      {"a simple graph stays as it is", {{3, 1}, {0, 2}, {1, 2}}, {{3, 1}, {0, 2}, {1, 2}}, 0, 0},
      {"the same edge twice", {{0, 1}, {0, 1}}, {{0, 1}}, 1, 0},
      {"both orientations: the first stays", {{2, 0}, {1, 2}, {0, 2}}, {{2, 0}, {1, 2}}, 1, 0},
      {"self-loops, also repeated, go", {{1, 1}, {0, 1}, {1, 1}, {2, 2}}, {{0, 1}}, 0, 3},
      {"a pair four times between others",
       {{4, 3}, {0, 1}, {3, 4}, {2, 1}, {4, 3}, {3, 4}, {0, 0}},
       {{4, 3}, {0, 1}, {2, 1}},
       3,
       1},
      {"only self-loops", {{0, 0}, {1, 1}}, {}, 0, 2},
  };
  for (const auto& k : cases) {
    graph g = raw_graph(5, k.edges);
    EXPECT_EQ(graph_make_simple(g), k.repeated + k.self_loops) << k.what;
    EXPECT_EQ(edge_pairs(g), k.kept) << k.what;
    EXPECT_EQ(g.edges.size(), static_cast<std::size_t>(g.edge_count)) << k.what;
    EXPECT_EQ(g.repeated_edges_dropped, k.repeated) << k.what;
    EXPECT_EQ(g.self_loops_dropped, k.self_loops) << k.what;
    EXPECT_EQ(g.vertex_count, 5) << k.what;
    // A second pass finds nothing more and adds nothing.
    EXPECT_EQ(graph_make_simple(g), 0) << k.what;
    EXPECT_EQ(edge_pairs(g), k.kept) << k.what;
    // The second pass returned 0, yet the record still holds the numbers of the first, so these
    // fields are running totals and not the result of the latest call.
    EXPECT_EQ(g.repeated_edges_dropped, k.repeated) << k.what;
    EXPECT_EQ(g.self_loops_dropped, k.self_loops) << k.what;
  }
}

TEST(GraphMakeSimple, AgreesWithASetOfThePairsSeenOnRandomEdges) {
  std::mt19937 rng(41);
  for (int round = 0; round < 200; ++round) {
    // At least one vertex, since the remainder by n below is undefined for zero. With n = 1 every
    // edge is a self-loop.
    const int32_t n = 1 + static_cast<int32_t>(rng() % 30);
    std::vector<std::pair<int32_t, int32_t>> edges;
    const int m = static_cast<int>(rng() % 120);
    for (int k = 0; k < m; ++k)
      edges.emplace_back(static_cast<int32_t>(rng() % n), static_cast<int32_t>(rng() % n));
    std::vector<std::pair<int32_t, int32_t>> kept;
    std::set<std::pair<int32_t, int32_t>> seen;
    int32_t repeated = 0;
    int32_t self_loops = 0;
    for (const auto& [u, v] : edges) {
      // Loops are sorted out before the set is consulted, so a second (1, 1) does not count as a
      // repeat. The set key puts the smaller end first, which makes (2, 0) and (0, 2) the same
      // pair.
      if (u == v) {
        ++self_loops;
      } else if (!seen.insert({std::min(u, v), std::max(u, v)}).second) {
        ++repeated;
      } else {
        // Keeps the orientation as given; the ordered form serves just as the key.
        kept.emplace_back(u, v);
      }
    }
    graph g = raw_graph(n, edges);
    ASSERT_EQ(graph_make_simple(g), repeated + self_loops);
    ASSERT_EQ(edge_pairs(g), kept);
    ASSERT_EQ(g.repeated_edges_dropped, repeated);
    ASSERT_EQ(g.self_loops_dropped, self_loops);
  }
}

TEST(GraphPrint, WritesOneLinePerItemInStoredOrder) {
  auto g = zt::make_graph({"a", "b"}, {{0, 1}, {1, 1}});
  const auto c = zt::capture([&] {
    graph_print_vertices(*g);
    graph_print_edges(*g);
  });
  EXPECT_EQ(c.status, -1);
  // Stored order is the descending order made by make_graph, so "b" with number 1 precedes "a",
  // and (1, 1) precedes (0, 1).
  EXPECT_EQ(c.out, "b, 1\na, 0\n(1, 1)\n(0, 1)\n");
}

// Each allocation of a constructor fails in turn; every failure ends with its own message.
TEST(GraphAllocation, EveryFailureEndsWithTheMessageOfItsRecord) {
  struct row {
    const char* what;
    std::function<void()> body;
    // The distinct messages in the order they first appear. For a vertex the record is allocated
    // before its name, so that message comes first.
    std::vector<std::string> messages;
  };
  const std::string long_name(100, 'n');  // beyond the small-string buffer: the copy allocates
  const row rows[] = {
      {"vertex",
       [&] { vertex_malloc(long_name, 0); },
       {"Error allocating vertex. Not enough memory?\n",
        "Error allocating vertex name. Not enough memory?\n"}},
      {"edge", [] { edge_malloc(0, 1); }, {"Error allocating edge. Not enough memory?\n"}},
      {"graph", [] { graph_malloc(); }, {"Error allocating graph. Not enough memory?\n"}},
      {"vertex set",
       [] {
         graph g;
         graph_vertex_malloc(g, 10);
       },
       {"Error allocating vertex set by name/number. Not enough memory?\n"}},
      {"edge set",
       [] {
         graph g;
         graph_edge_realloc(g, 10);
       },
       {"Error allocating edge set. Not enough memory?\n"}},
      {"simple graph scratch",
       [] {
         // Building the edge array allocates as well, so some runs fail before graph_make_simple
         // is reached. Both places report the same text, which is why one message is expected.
         graph g;
         graph_edge_malloc(g, 3);
         g.edges[0] = edge{0, 1};
         g.edges[1] = edge{1, 0};
         g.edges[2] = edge{2, 2};
         graph_make_simple(g);
       },
       {"Error allocating edge set. Not enough memory?\n"}},
  };
  for (const auto& r : rows) {
    // The body is run again for each allocation that is made to fail, so it must build whatever it
    // needs from scratch on every call.
    const auto runs = zt::alloc::fail_each_allocation(r.body);
    // Without any run the loop below would check nothing and pass.
    ASSERT_FALSE(runs.empty()) << r.what;
    for (const auto& run : runs) EXPECT_EQ(run.result.status, 1) << r.what;
    EXPECT_EQ(zt::alloc::distinct_messages(runs), r.messages) << r.what;
  }
}

}  // namespace
