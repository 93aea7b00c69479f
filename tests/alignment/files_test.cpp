// Tests of the alignment files: the alignment file written and read back, the refusals of the
// reader, the conserved common subgraph, the alignment graph and the writers' failures.
#include "alignment/files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/alloc_failure.hpp"
#include "support/population_helpers.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using values_t = std::vector<int32_t>;

// The images of G's vertices alone. The entries after them are the unmatched vertices of H, whose
// order a read draws at random, so tests compare this part exactly. The permutation must have at
// least n entries.
values_t head(const permutation& p, int32_t n) { return values_t(p.values.begin(), p.values.begin() + n); }

// G: a, b, c with edges a-b, b-c. H: p, q, r, s, t with edges p-q, q-r, r-s, p-s, p-r.
struct small_pair {
  std::unique_ptr<graph> G = zt::make_graph({"a", "b", "c"}, {{0, 1}, {1, 2}});
  std::unique_ptr<graph> H =
      zt::make_graph({"p", "q", "r", "s", "t"}, {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {0, 2}});
};

// a -> r, b -> q, c -> p, and s, t unmatched.
std::unique_ptr<alignment> mapped(const small_pair& g) {
  // The alignment points at both networks without owning them, so the pair must outlive it.
  auto a = alignment_calloc(*g.G, *g.H);
  // All five entries are needed for a permutation of H's degree: three images, then the unmatched
  // t and s.
  a->perm->values = {2, 1, 0, 4, 3};
  return a;
}

TEST(AlignmentWrite, WritesOneLinePerSourceVertexInNumberOrder) {
  small_pair g;
  auto a = mapped(g);
  zt::temp_dir dir;
  const std::string path = dir / "out.txt";
  const zt::captured c = zt::capture([&] { alignment_write(*a, path); });
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(zt::read_file(path), "a r\nb q\nc p\n");
}

TEST(AlignmentWrite, TruncatesAnExistingFile) {
  small_pair g;
  auto a = mapped(g);
  zt::temp_dir dir;
  const std::string path = dir / "out.txt";
  // Far longer than the 12 bytes to be written, so any of the old content left behind would show.
  zt::write_file(path, std::string(1000, 'x'));
  alignment_write(*a, path);
  EXPECT_EQ(zt::read_file(path), "a r\nb q\nc p\n");
}

// An absent path means standard output, and the print call must give the same text.
TEST(AlignmentWrite, WithoutAPathAndThroughPrintWritesTheLinesToStandardOutput) {
  small_pair g;
  auto a = mapped(g);
  EXPECT_EQ(zt::capture([&] { alignment_write(*a, std::nullopt); }).out, "a r\nb q\nc p\n");
  EXPECT_EQ(zt::capture([&] { alignment_print(*a); }).out, "a r\nb q\nc p\n");
}

TEST(AlignmentRead, ReadsBackWhatWasWrittenAndAnnouncesTheFile) {
  small_pair g;
  auto a = mapped(g);
  zt::temp_dir dir;
  const std::string path = dir / "round.txt";
  alignment_write(*a, path);
  auto b = alignment_calloc(*g.G, *g.H);
  // Values that a fresh reading would not produce, so a reader that reset or rescored the
  // alignment would be noticed.
  b->score = 0.25f;
  b->computed = 1;
  const zt::captured c = zt::capture([&] { alignment_read(*b, path); });
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.out, "Alignment " + path + " read.\n");
  EXPECT_EQ(c.err, "");
  // Only the images are compared: the file does not name s and t, and the reader places them by a
  // shuffle.
  EXPECT_EQ(head(*b->perm, 3), head(*a->perm, 3));
  EXPECT_TRUE(zt::is_permutation_of_degree(*b->perm, 5));
  // Reading changes only the permutation.
  EXPECT_EQ(b->score, 0.25f);
  EXPECT_EQ(b->computed, 1);
}

// The content holds the pairs of the small networks in some order and spacing; each case must give
// the same mapping.
struct layout_case {
  const char* name;
  const char* content;
};

class AlignmentReadLayout : public testing::TestWithParam<layout_case> {};

// The reader takes names two by two, whatever white space parts them. The text "b q c p a r" on
// one line is read as b-q, c-p, a-r and gives the images 2, 1, 0, the same as one pair per line.
TEST_P(AlignmentReadLayout, GivesTheSameMappingWhateverTheOrderAndSpacing) {
  small_pair g;
  zt::temp_dir dir;
  const std::string path = dir / "in.txt";
  zt::write_file(path, GetParam().content);
  auto a = alignment_calloc(*g.G, *g.H);
  const zt::captured c = zt::capture([&] { alignment_read(*a, path); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(head(*a->perm, 3), (values_t{2, 1, 0}));
  EXPECT_TRUE(zt::is_permutation_of_degree(*a->perm, 5));
}

INSTANTIATE_TEST_SUITE_P(Layouts, AlignmentReadLayout,
                         testing::Values(layout_case{"number_order", "a r\nb q\nc p\n"},
                                         layout_case{"other_order", "c p\na r\nb q\n"},
                                         layout_case{"one_line", "b q c p a r"},
                                         layout_case{"tabs_and_crlf", "\r\n\ta\tr\r\nb  q\r\n\n c p\r\n"},
                                         layout_case{"no_final_line_feed", "a r\nb q\nc p"},
                                         layout_case{"blank_lines_after_the_pairs", "a r\nb q\nc p\n\n \n"}),
                         [](const testing::TestParamInfo<layout_case>& info) {
                           return std::string(info.param.name);
                         });

// The message and the reason are kept apart because the path, which differs from run to run, goes
// between them.
struct refusal_case {
  const char* name;
  const char* content;  // nullptr: no file at all
  const char* message;  // %s: the path; a second piece after it when given
  const char* detail;
  const char* reason;  // the second line, saying why (nullptr: none)
};

class AlignmentReadRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(AlignmentReadRefusal, EndsWithItsMessageAndLeavesThePermutationAlone) {
  small_pair g;
  zt::temp_dir dir;
  const std::string path = dir / "in.txt";
  if (GetParam().content != nullptr) zt::write_file(path, GetParam().content);
  auto a = alignment_calloc(*g.G, *g.H);
  // Set to the reverse order, which differs from what these files describe. A reader that stored
  // pairs as it went would leave a 2 in the first entry after "a r", and the check at the end
  // would see it.
  a->perm->values = {4, 3, 2, 1, 0};
  const zt::captured c = zt::capture([&] { alignment_read(*a, path); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, "");
  // Builds the whole expected text. For the unknown x it is the message, the path, ": x", a line
  // feed, the reason and a last line feed. A null detail or reason drops its part together with
  // its separator.
  std::string expected = std::string(GetParam().message) + path;
  if (GetParam().detail != nullptr) expected += std::string(": ") + GetParam().detail;
  if (GetParam().reason != nullptr) expected += std::string("\n") + GetParam().reason;
  EXPECT_EQ(c.err, expected + "\n");
  EXPECT_EQ(a->perm->values, (values_t{4, 3, 2, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, AlignmentReadRefusal,
    testing::Values(
        refusal_case{"missing_file", nullptr, "Couldn't open alignment file: ", nullptr, nullptr},
        refusal_case{"one_pair_short", "a r\nb q\n", "File format error in alignment file: ", nullptr,
                     "the file ends after 2 pairs, but G has 3 vertices (not named: c)"},
        refusal_case{"half_a_pair", "a r\nb q\nc", "File format error in alignment file: ", nullptr,
                     "line 3 holds one name where a pair of names is expected; the file ends after 2 pairs, "
                     "but G has 3 vertices (not named: c)"},
        refusal_case{"empty_file", "", "File format error in alignment file: ", nullptr,
                     "the file ends after 0 pairs, but G has 3 vertices (not named: a, b, c)"},
        refusal_case{"many_unnamed", "a r\n", "File format error in alignment file: ", nullptr,
                     "the file ends after 1 pairs, but G has 3 vertices (not named: b, c)"},
        refusal_case{"unknown_source_name", "a r\nx q\nc p\n",
                     "Unknown source network vertex in alignment file: ", "x",
                     "line 2 names 'x', which is not a vertex of G"},
        refusal_case{"a_header_line", "Node1 Node2\na r\nb q\nc p\n",
                     "Unknown source network vertex in alignment file: ", "Node1",
                     "line 1 names 'Node1', which is not a vertex of G; an alignment file has no header line"},
        // A target name is looked up in the target network only.
        refusal_case{"source_name_as_target", "a r\nb a\nc p\n",
                     "Unknown target network vertex in alignment file: ", "a",
                     "line 2 names 'a', which is not a vertex of H"},
        refusal_case{"source_vertex_twice", "a r\nb q\na p\n",
                     "Source network vertex named twice in alignment file: ", "a", "line 3 names it again"},
        refusal_case{"target_vertex_twice", "a r\nb q\nc r\n",
                     "Target network vertex named twice in alignment file: ", "r",
                     "line 3 maps a second vertex of G onto it"},
        // Names are compared byte for byte: no case folding.
        refusal_case{"case_differs", "A r\nb q\nc p\n",
                     "Unknown source network vertex in alignment file: ", "A",
                     "line 1 names 'A', which is not a vertex of G; an alignment file has no header line"},
        // Lines after the |V(G)| pairs are checked too: none can be right.
        refusal_case{"a_stray_line_after_the_pairs", "a r\nb q\nc p\nNOTAPROT q\n",
                     "Unknown source network vertex in alignment file: ", "NOTAPROT",
                     "line 4 names 'NOTAPROT', which is not a vertex of G (after the 3 pairs of G's vertices)"},
        refusal_case{"an_unknown_target_after_the_pairs", "a r\nb q\nc p\n\nb zzz\n",
                     "Unknown target network vertex in alignment file: ", "zzz",
                     "line 5 names 'zzz', which is not a vertex of H (after the 3 pairs of G's vertices)"},
        refusal_case{"a_pair_again_after_the_pairs", "a r\nb q\nc p\na s\n",
                     "Source network vertex named twice in alignment file: ", "a", "line 4 names it again"},
        refusal_case{"a_lone_name_after_the_pairs", "a r\nb q\nc p\nsingle", "File format error in alignment file: ",
                     nullptr, "line 4 holds one name where a pair of names is expected"}),
    [](const testing::TestParamInfo<refusal_case>& info) { return std::string(info.param.name); });

// A network read with its header line as an interaction has two vertices joined only to each
// other that no alignment names: the reason points at --skip-header.
TEST(AlignmentRead, NamesTheHeaderVerticesOfANetworkReadWithoutSkipHeader) {
  // Node1 and Node2 have no edge but the one between them, as a header line read as an interaction
  // would leave them. H has four vertices, so the sizes alone are no reason to refuse.
  const auto G = zt::make_graph({"a", "b", "Node1", "Node2"}, {{0, 1}, {2, 3}});
  const auto H = zt::make_graph({"p", "q", "r", "s"}, {{0, 1}});
  zt::temp_dir dir;
  const std::string path = dir / "in.txt";
  zt::write_file(path, "a p\nb q\n");
  auto a = alignment_calloc(*G, *H);
  const zt::captured c = zt::capture([&] { alignment_read(*a, path); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "File format error in alignment file: " + path +
                       "\nthe file ends after 2 pairs, but G has 4 vertices (not named: Node1, Node2); they "
                       "look like the header line of G's file, which --skip-header skips\n");
}

// On Linux a folder can be opened for reading and fails at the first read, so a successful open is
// not enough. The caller must see the message for a file that cannot be opened, not a format
// error.
TEST(AlignmentRead, RefusesAFolderLikeAFileThatCannotBeOpened) {
  small_pair g;
  zt::temp_dir dir;
  auto a = alignment_calloc(*g.G, *g.H);
  const std::string path = dir.path().string() + "/";
  const zt::captured c = zt::capture([&] { alignment_read(*a, path); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "Couldn't open alignment file: " + path + "\n");
}

TEST(AlignmentRead, ReadsNamesLongerThanAThousandBytesWhole) {
  const std::string long_g(1500, 'g');
  // The first 999 bytes of this name are the whole name of H's vertex 0. A reader that cut names
  // there would return image 0 instead of 1.
  const std::string long_h = std::string(999, 'h') + "tail";
  auto G = zt::make_graph({long_g, "b"}, {});
  // A name sharing the first 999 bytes must not be taken for the long one.
  auto H = zt::make_graph({std::string(999, 'h'), long_h, "z"}, {});
  zt::temp_dir dir;
  const std::string path = dir / "long.txt";
  zt::write_file(path, "b z\n" + long_g + " " + long_h + "\n");
  auto a = alignment_calloc(*G, *H);
  const zt::captured c = zt::capture([&] { alignment_read(*a, path); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(head(*a->perm, 2), (values_t{1, 2}));
  // Vertex 0 is the one target left over, so its place is certain and no draw is involved.
  EXPECT_EQ(a->perm->values[2], 0);
}

TEST(AlignmentRead, FillsTheTailWithTheUnnamedTargetsInIncreasingOrderThroughOneShuffle) {
  // G has 2 vertices, H 7: the five unnamed H vertices 0, 2, 3, 5, 6 are placed by one shuffle of
  // degree 5 (four draws from the process-wide generator).
  auto G = zt::make_graph({"x", "y"}, {});
  auto H = zt::make_graph(7, {});
  zt::temp_dir dir;
  const std::string path = dir / "tail.txt";
  zt::write_file(path, "y v1\nx v4\n");
  for (unsigned seed : {1u, 7u, 12345u}) {
    // Runs the same shuffle by hand from the same seed to learn the order that the reader must
    // produce.
    std::srand(seed);
    auto order = permutation_calloc(5);
    knuth_shuffle(*order);
    const values_t unnamed{0, 2, 3, 5, 6};
    // The images come first: x goes to v4 and y to v1, in G's numbering and not in the order of
    // the file.
    values_t expected{4, 1};
    // The shuffle permutes positions in the list of unnamed vertices, not the vertices themselves.
    // An order of 2, 0, 4, 1, 3 would give the tail 3, 0, 6, 2, 5.
    for (int32_t i = 0; i < 5; ++i) expected.push_back(unnamed[order->values[i]]);

    auto a = alignment_calloc(*G, *H);
    // Seeds again, because the shuffle above has used up draws. It comes after the alignment is
    // made, so that the count of draws covers the read alone.
    std::srand(seed);
    zt::capture([&] { alignment_read(*a, path); });
    // Takes the next value of the generator and finds how many draws came before it since the
    // seed. One draw more or fewer would change all later random choices of a run with a fixed
    // seed.
    EXPECT_EQ(zt::draws_since(seed, std::rand()), 4) << seed;
    EXPECT_EQ(a->perm->values, expected) << seed;
  }
}

// A shuffle of k entries takes k - 1 draws, and none when k is 0 or 1. With 3 vertices in G and 9
// in H the tail has 6 entries, hence 5 draws.
TEST(AlignmentRead, DrawsOneValueFewerThanTheUnmatchedTailAndNoneForABijection) {
  struct draw_case {
    int32_t extra;  // |V(H)| - |V(G)|
    int draws;
  };
  const draw_case cases[] = {{0, 0}, {1, 0}, {2, 1}, {6, 5}};
  zt::temp_dir dir;
  for (const draw_case& dc : cases) {
    auto G = zt::path_graph(3);
    auto H = zt::path_graph(3 + dc.extra);
    const std::string path = dir / "bijection.txt";
    // The same three pairs fit each size of H, because v0, v1 and v2 exist in all of them.
    zt::write_file(path, "v0 v2\nv1 v0\nv2 v1\n");
    auto a = alignment_calloc(*G, *H);
    std::srand(99);
    zt::capture([&] { alignment_read(*a, path); });
    EXPECT_EQ(zt::draws_since(99, std::rand()), dc.draws) << dc.extra;
    EXPECT_EQ(head(*a->perm, 3), (values_t{2, 0, 1}));
    EXPECT_TRUE(zt::is_permutation_of_degree(*a->perm, 3 + dc.extra));
  }
}

// Zero pairs are expected, so the empty file is complete here, while it is refused for a G with
// vertices. All three vertices of H are then unmatched and must still form a permutation.
TEST(AlignmentRead, AcceptsAnEmptySourceNetworkWithoutReadingAnything) {
  auto G = zt::make_graph(0, {});
  auto H = zt::path_graph(3);
  zt::temp_dir dir;
  const std::string path = dir / "empty.txt";
  zt::write_file(path, "");
  auto a = alignment_calloc(*G, *H);
  EXPECT_EQ(zt::capture([&] { alignment_read(*a, path); }).status, -1);
  EXPECT_TRUE(zt::is_permutation_of_degree(*a->perm, 3));
}

// Repeats the read with one allocation failing at a time. Each failure must end in a message and
// status 1, and must leave a valid permutation behind.
TEST(AlignmentRead, EndsWithAnAllocationMessageWhereverMemoryRunsOut) {
  small_pair g;
  zt::temp_dir dir;
  // The name is longer than the buffer inside a std::string, so copying the path allocates as well
  // and is among the failures tried.
  const std::string path = dir / "a-file-name-long-enough-to-be-allocated.txt";
  zt::write_file(path, "a r\nb q\nc p\n");
  auto a = alignment_calloc(*g.G, *g.H);
  // The runs share one alignment, so a permutation damaged by an early failure would carry over to
  // the check below.
  const auto runs = zt::alloc::fail_each_allocation([&] { alignment_read(*a, path); });
  // Without this the loop would pass with nothing tested.
  ASSERT_FALSE(runs.empty());
  for (const auto& run : runs) {
    EXPECT_EQ(run.result.status, 1) << run.failed_allocation;
    EXPECT_THAT(run.result.err, testing::AnyOf("Error allocating vertex map. Not enough memory?\n",
                                               "Error allocating alignment. Not enough memory?\n"));
    EXPECT_TRUE(zt::is_permutation_of_degree(*a->perm, 5));
  }
  // The failure for the alignment may or may not occur, but the one for the vertex map must be
  // reached.
  EXPECT_THAT(zt::alloc::distinct_messages(runs),
              testing::Contains("Error allocating vertex map. Not enough memory?\n"));
}

// A writer that runs out of memory reports the failure as a file that cannot be opened, so the
// user sees the path in the message and not an uncaught exception.
TEST(AlignmentWriters, ReportAPathThatCannotBeCopiedAsAFileThatCannotBeOpened) {
  small_pair g;
  auto a = mapped(g);
  zt::temp_dir dir;
  const std::string path = dir / "a-file-name-long-enough-to-be-allocated.txt";
  struct plain_writer {
    const char* name;
    // A plain function pointer suffices, since the lambdas in the table capture nothing.
    void (*write)(const alignment&, const std::string&);
  };
  const plain_writer plain[] = {
      {"alignment_write", [](const alignment& x, const std::string& p) { alignment_write(x, p); }},
      {"alignment_graph_write",
       [](const alignment& x, const std::string& p) { alignment_graph_write(x, p); }},
  };
  for (const plain_writer& w : plain) {
    const auto runs = zt::alloc::fail_each_allocation([&] { w.write(*a, path); });
    ASSERT_FALSE(runs.empty()) << w.name;
    for (const auto& run : runs) {
      EXPECT_EQ(run.result.status, 1);
      EXPECT_EQ(run.result.out, std::string(w.name) + ": Couldn't open file: " + path + "\n");
    }
  }
}

// An alignment of a network onto itself by the identity.
struct self_pair {
  // The order of these members matters. The networks are made first and destroyed last, so the
  // alignment and the scratch space never outlive the networks they were made for.
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  std::unique_ptr<alignment> a;
  std::unique_ptr<compute_aux_space> space;
  self_pair(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& edges)
      : G(zt::make_graph(n, edges)), H(zt::make_graph(n, edges)) {
    a = alignment_calloc(*G, *H);
    space = compute_aux_space_malloc(*G, *H);
  }
};

TEST(AlignmentCommonSubgraphWrite, GivesOneLinePerJoinedPairForTheIdentityOfANetworkOntoItself) {
  // Edges stored in either orientation, one of them twice; lines come by the larger end, then the
  // smaller, each naming the smaller end first.
  self_pair s(5, {{3, 2}, {0, 1}, {4, 0}, {1, 2}, {2, 1}});
  zt::temp_dir dir;
  const std::string path = dir / "common.sif";
  const zt::captured c = zt::capture([&] { alignment_common_subgraph_write(*s.a, path, *s.space); });
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.out, "");
  // The larger ends run 1, 2, 3, 4. The edge stored as 3-2 is written from v2, the one stored as
  // 4-0 from v0, and the pair stored as both 1-2 and 2-1 gives one line.
  EXPECT_EQ(zt::read_file(path), "v0=v0 i v1=v1\nv1=v1 i v2=v2\nv2=v2 i v3=v3\nv0=v0 i v4=v4\n");
}

// Each end is written as the target name, an equals sign and the source name. The order of lines
// and ends follows H's numbers, so the line for p and q comes first although its G edge is b-c.
TEST(AlignmentCommonSubgraphWrite, NamesEachTargetVertexWithTheSourceVertexMappedOntoIt) {
  small_pair g;
  auto a = mapped(g);
  auto space = compute_aux_space_malloc(*g.G, *g.H);
  zt::temp_dir dir;
  const std::string path = dir / "common.sif";
  alignment_common_subgraph_write(*a, path, *space);
  // a-b lands on r-q and b-c on q-p, both H edges. The H edge p-r joins two images without a G
  // edge on it, and r-s, p-s reach the unmatched s: no line for them.
  EXPECT_EQ(zt::read_file(path), "p=c i q=b\nq=b i r=a\n");
}

TEST(AlignmentCommonSubgraphWrite, WritesNothingForATargetEdgeGivenTwiceBetweenImagesOrForUnjoinedImages) {
  // G: a-b. H: p-q given twice, r alone, made simple as a reader makes it. a -> q, b -> r, c -> p:
  // the G edge lands on the unjoined q-r, and p-q joins two images with no G edge on it: no line.
  auto G = zt::make_graph({"a", "b", "c"}, {{0, 1}});
  auto H = zt::make_graph({"p", "q", "r"}, {{0, 1}, {1, 0}});
  // Building a graph keeps the repeated pair, so it is removed here; the call returns 1 for the
  // one edge dropped.
  EXPECT_EQ(graph_make_simple(*H), 1);
  auto a = alignment_calloc(*G, *H);
  a->perm->values = {1, 2, 0};
  auto space = compute_aux_space_malloc(*G, *H);
  zt::temp_dir dir;
  const std::string path = dir / "common.sif";
  alignment_common_subgraph_write(*a, path, *space);
  EXPECT_EQ(zt::read_file(path), "");
  // Mapped onto the repeated pair (a -> p, b -> q), the G edge is conserved: one line.
  a->perm->values = {0, 1, 2};
  // Uses the scratch space and the path a second time. The writer must work from the permutation
  // as it is now, and the new line must replace the empty result of the first call.
  alignment_common_subgraph_write(*a, path, *space);
  EXPECT_EQ(zt::read_file(path), "p=a i q=b\n");
}

// Both networks have a vertex named a, and the prefixes dom_ and ran_ keep the two apart in one
// file.
TEST(AlignmentGraphWrite, WritesTheSourceEdgesTheTargetEdgesAndTheLinksInThreeBlocks) {
  auto G = zt::make_graph({"a", "b", "c", "d"}, {{0, 1}, {3, 2}});
  auto H = zt::make_graph({"a", "y", "z", "w", "u"}, {{1, 0}, {2, 3}, {0, 4}});
  auto a = alignment_calloc(*G, *H);
  // This maps a to u, b to a, c to z and d to y. The target w is unmatched, so it appears in the
  // edge block but has no link line.
  a->perm->values = {4, 0, 2, 1, 3};
  zt::temp_dir dir;
  const std::string path = dir / "graph.sif";
  const zt::captured c = zt::capture([&] { alignment_graph_write(*a, path); });
  EXPECT_EQ(c.status, -1);
  // Both edge arrays are in descending (u, v) order, ends as stored.
  EXPECT_EQ(zt::read_file(path),
            "dom_d i dom_c\ndom_a i dom_b\n"
            "ran_z i ran_w\nran_y i ran_a\nran_a i ran_u\n"
            "dom_a a ran_u\ndom_b a ran_a\ndom_c a ran_z\ndom_d a ran_y\n");
}

// Each writer, on a file that has content to write.
struct writer_case {
  // Also the name that the writer puts in front of its own messages, so the tests build the
  // expected text from it.
  const char* name;
  // One signature for all three writers. The scratch space is passed to each, though only the
  // common subgraph writer uses it.
  void (*write)(const alignment&, const std::string&, compute_aux_space&);
};

// Shared by the tests below, so a writer added here is held to the same rules on failures and on
// leaving the alignment alone.
const writer_case writers[] = {
    {"alignment_write",
     [](const alignment& a, const std::string& p, compute_aux_space&) { alignment_write(a, p); }},
    {"alignment_common_subgraph_write",
     [](const alignment& a, const std::string& p, compute_aux_space& s) {
       alignment_common_subgraph_write(a, p, s);
     }},
    {"alignment_graph_write",
     [](const alignment& a, const std::string& p, compute_aux_space&) { alignment_graph_write(a, p); }},
};

TEST(AlignmentWriters, ReportAFileThatCannotBeOpenedOnStandardOutput) {
  self_pair s(3, {{0, 1}, {1, 2}});
  zt::temp_dir dir;
  // The parent folder does not exist, so the open fails before anything is written.
  const std::string path = dir / "missing-folder" / "out.txt";
  for (const writer_case& w : writers) {
    const zt::captured c = zt::capture([&] { w.write(*s.a, path, *s.space); });
    EXPECT_EQ(c.status, 1) << w.name;
    EXPECT_EQ(c.out, std::string(w.name) + ": Couldn't open file: " + path + "\n");
    EXPECT_EQ(c.err, "") << w.name;
  }
}

// Output is buffered, so a short text may meet the error only when it is flushed or closed. A
// writer that checked nothing after the open would report success for a file that was never
// stored.
TEST(AlignmentWriters, ReportAWriteThatFailsAfterTheFileOpened) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The network has edges that the identity conserves, so each writer has text to write; an empty
  // output would never meet the error.
  self_pair s(3, {{0, 1}, {1, 2}});
  zt::temp_dir dir;
  const std::string path = dir / "full.txt";
  // The device opens normally and fails each write for lack of space. The link gives it a path
  // inside the temporary folder, and the message must show that path and not the device behind it.
  std::filesystem::create_symlink("/dev/full", path);
  for (const writer_case& w : writers) {
    const zt::captured c = zt::capture([&] { w.write(*s.a, path, *s.space); });
    EXPECT_EQ(c.status, 1) << w.name;
    EXPECT_EQ(c.out, std::string(w.name) + ": Couldn't write file: " + path + "\n");
    EXPECT_EQ(c.err, "") << w.name;
  }
}

TEST(AlignmentWriters, LeaveTheAlignmentUnchanged) {
  self_pair s(4, {{0, 1}, {1, 2}, {2, 3}});
  // Reverses the path, which still conserves its edges. It is not the identity, so a writer that
  // reset or sorted the permutation would be caught.
  s.a->perm->values = {3, 2, 1, 0};
  s.a->score = 0.5f;
  s.a->computed = 1;
  zt::temp_dir dir;
  for (const writer_case& w : writers) {
    // The writers run one after another on the same alignment and file, so a change made by one
    // would also reach the next.
    w.write(*s.a, dir / "out.txt", *s.space);
    EXPECT_EQ(s.a->perm->values, (values_t{3, 2, 1, 0})) << w.name;
    EXPECT_EQ(s.a->score, 0.5f);
    EXPECT_EQ(s.a->computed, 1);
  }
}

}  // namespace
