// Tests of the network readers (.gw, SIF, edge list) through graph_read on temporary files.
#include "network/readers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/error.hpp"
#include "support/alloc_failure.hpp"
#include "support/gzip.hpp"
#include "support/support.hpp"

using namespace zelka;

using namespace std::string_literals;

namespace {

using pairs = std::vector<std::pair<int32_t, int32_t>>;
using names = std::vector<std::string>;

// One captured read. c.status is -1 when graph_read returned and 1 when it ended with an error
// message; in the second case g stays null, because the assignment to it was not reached.
struct read_result {
  zt::captured c;
  std::unique_ptr<graph> g;
  std::string path;
};

// The caller passes the temp_dir in and so decides how long the file lives. The ending of the file
// name picks the reader, so the same content can be read as .gw, SIF or edge list.
read_result read_text(const zt::temp_dir& dir, const std::string& file, const std::string& content) {
  read_result r;
  // The path is kept in the result because the notes and error messages quote it, so expected
  // texts are built from r.path after failures too.
  r.path = (dir / file).string();
  zt::write_file(r.path, content);
  r.c = zt::capture([&] { r.g = graph_read(r.path); });
  return r;
}

// The exact text on standard output after a successful read, line feed included. The counts are
// those of the finished network, after repeats and self-loops are left out.
std::string size_line(const std::string& path, int vertices, int edges) {
  return "Graph " + path + " read. " + std::to_string(vertices) + " vertices, " + std::to_string(edges) +
         " edges.\n";
}

// The standard-error note of a file with repeated interactions or self-interactions; nothing
// for a file without either.
std::string dropped_note(const std::string& path, int repeated, int self_loops) {
  // Nothing is written only when both counts are zero. With 2 repeats and no self-loop the note
  // still names both: "2 repeated interactions and 0 self-interactions ignored."
  if (repeated == 0 && self_loops == 0) return "";
  return path + ": " + std::to_string(repeated) + " repeated interactions and " + std::to_string(self_loops) +
         " self-interactions ignored.\n";
}

// Position in the result is the vertex number, so comparing it with a list of names checks the
// numbering as well as the names.
names by_number(const graph& g) {
  names out;
  for (int32_t i = 0; i < g.vertex_count; ++i) out.push_back(g.vertex_by_number[i]->name);
  return out;
}

// Stored order and orientation are kept, so a comparison fails on an unsorted edge list or a
// swapped pair, not just on a missing edge.
pairs edge_pairs(const graph& g) {
  pairs out;
  for (int32_t i = 0; i < g.edge_count; ++i) out.emplace_back(g.edges[i].u, g.edges[i].v);
  return out;
}

// The invariants of a finished network: exact array sizes, dense numbers, both views over the
// same vertices, descending name and edge orders, every edge end a vertex.
void expect_finished(const graph& g) {
  // These three are ASSERTs because the loops below index the arrays up to the counts; with a
  // shorter array they would read past its end.
  ASSERT_EQ(g.vertex_by_name.size(), static_cast<std::size_t>(g.vertex_count));
  ASSERT_EQ(g.vertex_by_number.size(), static_cast<std::size_t>(g.vertex_count));
  ASSERT_EQ(g.edges.size(), static_cast<std::size_t>(g.edge_count));
  // Addresses, not names, identify the vertices here: a .gw file may hold two vertices of the same
  // name, and they must stay distinct.
  std::set<const vertex*> owned;
  for (int32_t i = 0; i < g.vertex_count; ++i) {
    EXPECT_EQ(g.vertex_by_number[i]->number, i);
    owned.insert(g.vertex_by_number[i].get());
  }
  for (int32_t i = 0; i < g.vertex_count; ++i) {
    EXPECT_EQ(owned.count(g.vertex_by_name[i]), 1u);
    if (i > 0) {
      // Neighbours that compare equal are accepted (>= 0, not > 0), since repeated names are legal
      // in a .gw file.
      EXPECT_GE(vertex_cmp(*g.vertex_by_name[i - 1], *g.vertex_by_name[i]), 0);
    }
  }
  for (int32_t i = 0; i < g.edge_count; ++i) {
    // Edge ends are numbers from 0, so vertex_count itself is already out of range, although a .gw
    // file counts its vertices from 1.
    EXPECT_TRUE(g.edges[i].u >= 0 && g.edges[i].u < g.vertex_count);
    EXPECT_TRUE(g.edges[i].v >= 0 && g.edges[i].v < g.vertex_count);
    if (i > 0) {
      EXPECT_GE(edge_cmp(g.edges[i - 1], g.edges[i]), 0);
    }
  }
}

// A .gw file: four header lines, the vertex lines and the edge lines, each with its count.
std::string gw(const names& vertices, const names& edges) {
  // Vertex strings are whole lines, delimiters included: gw({"|{a}|"}, {"1 1"}) gives the four
  // header lines, then 1, |{a}|, 1 and 1 1. The counts come from the list sizes and so match the
  // lines; a case with a wrong or missing count must be written out by hand from header.
  std::string s = "LEDA.GRAPH\nstring\nshort\n-2\n" + std::to_string(vertices.size()) + "\n";
  for (const auto& v : vertices) s += v + "\n";
  s += std::to_string(edges.size()) + "\n";
  for (const auto& e : edges) s += e + "\n";
  return s;
}

// prefix followed by the decimal number i.
std::string numbered(const char* prefix, long i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

// The same four lines gw() starts with, for cases that need their own counts. Their wording is not
// checked by the reader: the Windows row of the .gw table has a plain h on all four lines and is
// read normally.
const std::string header = "LEDA.GRAPH\nstring\nshort\n-2\n";

// A row that ends after edges expects nothing dropped and no header warning. Fields are filled by
// position, so a row that expects only the header warning must still write the two zeros before
// it.
struct good_case {
  const char* what;
  // The ending selects the reader and is case-sensitive: .gw and .sif have their own, while names
  // such as net.GW, net.SIF or gw are read as edge lists.
  std::string file;
  std::string content;
  names vertices;        // by number
  pairs edges;           // in stored (descending) order
  int repeated = 0;      // lines repeating an interaction (either orientation), left out
  int self_loops = 0;    // self-interactions, left out
  std::string header{};  // the names of a first line that looks like a header, or empty
};

// The warning about a first line that looks like a header.
std::string header_warning(const std::string& path, const std::string& names) {
  // names holds the two names joined by one blank. For the SIF line a pp b that is "a b", without
  // the interaction type.
  return path + ": the first line (" + names + ") looks like a header; use --skip-header to skip it.\n";
}

// The warning of a network without interactions, which follows the other notes; nothing for a
// network with interactions.
std::string empty_warning(const std::string& path, std::size_t vertices, std::size_t edges) {
  // edges is the count after dropping. A .gw file whose one edge line is 1 1 therefore gets the
  // dropped note and then this warning too.
  if (edges != 0) return "";
  // Tested before the other text because a network without proteins has no interactions either and
  // would otherwise get the wrong wording.
  if (vertices == 0)
    return path +
           ": the network has no proteins; every edge measure (EC, ICS, S3) will be undefined (nan).\n";
  return path +
         ": the network has no interactions; every edge measure (EC, ICS, S3) will be undefined (nan) or 0, "
         "whatever the alignment.\n";
}

// GetParam() supplies one row. Each row of the three tables below runs through both TEST_P bodies,
// once with graph_read's default options and once with a notes list, so a new row needs
// expectations that hold for both.
class ReadsNetwork : public testing::TestWithParam<good_case> {};

TEST_P(ReadsNetwork, BuildsTheNumberedVerticesAndSortedEdgesAndReportsTheSize) {
  const auto& row = GetParam();
  zt::temp_dir dir;
  const auto r = read_text(dir, row.file, row.content);
  // Must stop the test here: after a failed read r.g is null and the checks below dereference it.
  // The captured error text is printed as the reason.
  ASSERT_EQ(r.c.status, -1) << r.c.err;
  // The terms stand in the order the notes are written: header, dropped, empty network. Equality
  // is exact, so an extra note, a missing one or a changed order fails.
  EXPECT_EQ(r.c.err, (row.header.empty() ? "" : header_warning(r.path, row.header)) +
                         dropped_note(r.path, row.repeated, row.self_loops) +
                         empty_warning(r.path, row.vertices.size(), row.edges.size()));
  EXPECT_EQ(r.c.out,
            size_line(r.path, static_cast<int>(row.vertices.size()), static_cast<int>(row.edges.size())));
  EXPECT_EQ(by_number(*r.g), row.vertices);
  EXPECT_EQ(edge_pairs(*r.g), row.edges);
  // The counters in the graph must agree with the numbers in the note, as a caller may read them
  // without seeing the text.
  EXPECT_EQ(r.g->repeated_edges_dropped, row.repeated);
  EXPECT_EQ(r.g->self_loops_dropped, row.self_loops);
  expect_finished(*r.g);
}

TEST_P(ReadsNetwork, ForALibraryCallerPrintsNothingAndKeepsTheNotesItWouldWrite) {
  const auto& row = GetParam();
  zt::temp_dir dir;
  const std::string path = (dir / row.file).string();
  zt::write_file(path, row.content);
  // options holds a pointer to this vector, so it has to outlive the read.
  std::vector<std::string> notes;
  graph_read_options options;
  options.notes = &notes;
  std::unique_ptr<graph> g;
  const zt::captured c = zt::capture([&] { g = graph_read(path, options); });
  ASSERT_EQ(c.status, -1) << c.err;
  // The size line is dropped altogether in this mode: it is not printed, and it is not among the
  // notes either, since they must match the expected texts exactly.
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err, "");
  std::string written;
  // A kept note has no line feed at its end, whereas the expected texts end in one; adding it back
  // lets both tests use the same helpers.
  for (const std::string& note : notes) written += note + "\n";
  EXPECT_EQ(written, (row.header.empty() ? "" : header_warning(path, row.header)) +
                         dropped_note(path, row.repeated, row.self_loops) +
                         empty_warning(path, row.vertices.size(), row.edges.size()));
  EXPECT_EQ(by_number(*g), row.vertices);
  EXPECT_EQ(edge_pairs(*g), row.edges);
}

const std::string long_name(3000, 'L');

// A vertex name is the first run of characters outside the delimiters | { }, and the line feed
// counts as such a character. So "a" gives "a\n" and "|{}|" gives "\n", but "|{b}|x" gives b. A
// NUL cuts the line before its line feed, which is why "c\0\0" names plain c.
INSTANTIATE_TEST_SUITE_P(
    Gw, ReadsNetwork,
    testing::Values(
        good_case{"numbers by line and keeps file orientation",
                  "net.gw",
                  gw({"|{a}|", "|{b}|", "|{c}|"}, {"1 2", "3 2"}),
                  {"a", "b", "c"},
                  {{2, 1}, {0, 1}}},
        good_case{"edge 2 1 stays (1, 0)", "net.gw", gw({"|{a}|", "|{b}|"}, {"2 1"}), {"a", "b"}, {{1, 0}}},
        good_case{"drops self-loops and repeated edges and ignores later tokens",
                  "net.gw",
                  gw({"|{a}|", "|{b}|"}, {"1 1 0 |{}|", "1 2", "1 2", "2  1"}),
                  {"a", "b"},
                  {{0, 1}},
                  2,
                  1},
        // 2 1 and 1 2 are one interaction, kept as first given; 3 4 twice is one; 2 2 is dropped.
        good_case{"a pair in both orientations, a line twice and a self-loop",
                  "net.gw",
                  gw({"|{a}|", "|{b}|", "|{c}|", "|{d}|"}, {"2 1", "1 2", "3 4", "3 4", "2 2", "1 3"}),
                  {"a", "b", "c", "d"},
                  {{2, 3}, {1, 0}, {0, 2}},
                  2,
                  1},
        good_case{"a name not closed by a delimiter keeps its line feed",
                  "net.gw",
                  gw({"a", "|{}|", "|{b}|x"}, {}),
                  {"a\n", "\n", "b"},
                  {}},
        good_case{"counts surrounded by blanks and blank lines",
                  "net.gw",
                  header + "\n  2 \n\n|{a}|\n|{b}|\n 1\n\n1 2\n",
                  {"a", "b"},
                  {{0, 1}}},
        good_case{"windows line endings",
                  "net.gw",
                  "h\r\nh\r\nh\r\nh\r\n2\r\n|{a}|\r\n|{b}|\r\n1\r\n1 2\r\n",
                  {"a", "b"},
                  {{0, 1}}},
        good_case{"zero vertices and zero edges", "net.gw", gw({}, {}), {}, {}},
        good_case{"lines after the last edge are not read",
                  "net.gw",
                  gw({"|{a}|"}, {"1 1"}) + "garbage\n7\n",
                  {"a"},
                  {},
                  0,
                  1},
        good_case{"a vertex line longer than 1023 characters names one vertex",
                  "net.gw",
                  gw({"|{" + long_name + "}|", "|{b}|"}, {"2 1"}),
                  {long_name, "b"},
                  {{1, 0}}},
        good_case{"a NUL byte ends the line",
                  "net.gw",
                  gw({"|{a\0b}|"s, "c\0\0"s}, {"1 2\0 9"s}),
                  {"a", "c"},
                  {{0, 1}}},
        good_case{"repeated names are kept apart", "net.gw", gw({"|{a}|", "|{a}|"}, {}), {"a", "a"}, {}},
        good_case{"the last edge line needs no line feed",
                  "net.gw",
                  header + "1\n|{a}|\n1\n1 1",
                  {"a"},
                  {},
                  0,
                  1}));

INSTANTIATE_TEST_SUITE_P(
    Sif, ReadsNetwork,
    testing::Values(
        good_case{"drops the self-loop among the targets",
                  "x.sif",
                  "a pp b c a\n",
                  {"a", "b", "c"},
                  {{0, 2}, {0, 1}},
                  0,
                  1},
        good_case{"counts an edge given in both orientations once",
                  "x.sif",
                  "a pp b\nb pp a\n",
                  {"a", "b"},
                  {{0, 1}},
                  1,
                  0},
        // Repeats: b-a and c-a of later lists, the whole third line (a-b, a-c) and b twice in d's
        // list (both d-b). Self-loops: c-c and e-e; e stays a vertex.
        good_case{"repeats across target lists, a line twice and self-loops",
                  "x.sif",
                  "a pp b c\nb pp a d\na pp b c\nc pp c a\nd pp b b\ne pp e\n",
                  {"a", "b", "c", "d", "e"},
                  {{1, 3}, {0, 2}, {0, 1}},
                  6,
                  2},
        good_case{"skips comments and blank lines anywhere",
                  "x.sif",
                  "# head\n\na pp b\n   # x pp y\n\t\n\nc pp a\n#\n",
                  {"a", "b", "c"},
                  {{0, 2}, {0, 1}}},
        good_case{"a file of comments only is empty", "x.sif", "# one\n#two pp x\n", {}, {}},
        good_case{"an empty file is empty", "x.sif", "", {}, {}},
        good_case{"windows line endings", "x.sif", "a pp b\r\nb pp c\r\n", {"a", "b", "c"}, {{1, 2}, {0, 1}}},
        good_case{
            "tabs and runs of separators", "x.sif", "\ta \t pp  b\t\tc\n", {"a", "b", "c"}, {{0, 2}, {0, 1}}},
        good_case{"a vertical tab separates nothing but trails away",
                  "x.sif",
                  "a\vb pp c\v\n",
                  {"a\vb", "c"},
                  {{0, 1}},
                  0,
                  0,
                  "a\vb c"},
        good_case{"a NUL byte ends the line",
                  "x.sif",
                  "a pp b\0c d\nc pp d\n"s,
                  {"a", "b", "c", "d"},
                  {{2, 3}, {0, 1}},
                  0,
                  0,
                  "a b"},
        good_case{"the last line needs no line feed", "x.sif", "a pp b", {"a", "b"}, {{0, 1}}, 0, 0, "a b"}));

// Vertices are numbered by first appearance, reading left to right. In "a c\nb a" that makes a 0,
// c 1 and b 2, so line b a is the pair 2, 0, stored as {0, 2} and sorted ahead of {0, 1}. Unlike
// SIF, a vertical tab or form feed separates names here: p\vq\fr is p and q, with r ignored as a
// third token.
INSTANTIATE_TEST_SUITE_P(
    EdgeList, ReadsNetwork,
    testing::Values(
        good_case{
            "ignores tokens after the second", "net.txt", "x y z w\n", {"x", "y"}, {{0, 1}}, 0, 0, "x y"},
        good_case{
            "stores the smaller number first", "net.txt", "a c\nb a\n", {"a", "c", "b"}, {{0, 2}, {0, 1}}},
        good_case{
            "drops a self-loop but keeps its vertex", "net.txt", "x x\nx y\n", {"x", "y"}, {{0, 1}}, 0, 1},
        // y x and the second x y repeat x y; z first appears in its self-loop and keeps number 2.
        good_case{"a pair in both orientations, a line twice and a self-loop",
                  "net.txt",
                  "x y\ny x\nx y\nz z\ny z\n",
                  {"x", "y", "z"},
                  {{1, 2}, {0, 1}},
                  2,
                  1},
        good_case{"skips comments and blank lines and splits on all white space",
                  "net.txt",
                  "# c\n\n \v\f\n\tp\vq\fr\n  #x y\nq p\n",
                  {"p", "q"},
                  {{0, 1}},
                  1,
                  0},
        good_case{"windows line endings", "net.txt", "a b\r\nb c\r\n", {"a", "b", "c"}, {{1, 2}, {0, 1}}},
        good_case{"a NUL byte ends the line",
                  "net.txt",
                  "a b\0c\nc d\n"s,
                  {"a", "b", "c", "d"},
                  {{2, 3}, {0, 1}},
                  0,
                  0,
                  "a b"},
        good_case{"a file of comments only is empty", "net.txt", "# a b\n#\n", {}, {}},
        good_case{"an empty file is empty", "net.txt", "", {}, {}},
        good_case{"any other ending, net.GW", "net.GW", "a b\n", {"a", "b"}, {{0, 1}}, 0, 0, "a b"},
        good_case{"any other ending, net.gw.txt", "net.gw.txt", "a b\n", {"a", "b"}, {{0, 1}}, 0, 0, "a b"},
        good_case{"any other ending, net.SIF", "net.SIF", "a pp b\n", {"a", "pp"}, {{0, 1}}, 0, 0, "a pp"},
        good_case{"no ending at all", "gw", "a b\n", {"a", "b"}, {{0, 1}}, 0, 0, "a b"}));

// The expected error text is message, path and line feed, then reason and another line feed if
// there is one. The path is known only once the temporary directory exists, so the row keeps the
// parts around it.
struct bad_case {
  const char* what;
  std::string file;
  std::string content;
  std::string message;      // the text before the path
  std::string reason = {};  // the second line, saying what was wrong (none: one line only)
};

// Unlike the good rows, a bad row runs through one test, which checks the error text, the status
// and that no network comes back.
class RefusesNetwork : public testing::TestWithParam<bad_case> {};

TEST_P(RefusesNetwork, EndsWithTheMessageAndStatusOne) {
  const auto& row = GetParam();
  zt::temp_dir dir;
  const auto r = read_text(dir, row.file, row.content);
  EXPECT_EQ(r.c.status, 1);
  // Exact equality also shows that no header or dropped note precedes the error. The .gw row
  // announcing three edges has 1 2 and 2 1, a repeat, yet its failure must not mention one.
  EXPECT_EQ(r.c.err, row.message + r.path + "\n" + (row.reason.empty() ? "" : row.reason + "\n"));
  EXPECT_EQ(r.c.out, "");
  // A caller gets a whole network or none; vertices and edges read before the bad line must not be
  // handed out.
  EXPECT_EQ(r.g, nullptr);
}

// Reported for faults in the content of a .gw file. Gzip data under a .gw name gets reading_error
// instead, with a second line giving the reason.
const std::string format_error = "File format error in network file: ";
const std::string reading_error = "Error reading network file: ";
// Starts with a blank because it is appended to "line N (text)", unlike plain_gzip, which concerns
// the whole file and forms the reason line by itself.
const std::string sif_short =
    " holds too few names: a SIF line is a source, an interaction type and one or more targets";
const std::string pair_short = " holds too few names: an edge-list line is two names";
// Takes precedence over the too-few-names reasons: a,pp,b is a single token and so also too short,
// but the commas are what gets reported.
const std::string by_commas = " is separated by commas; names are separated by blanks or tabs";
const std::string plain_gzip =
    "it holds gzip data, but its name does not end in .gz (only such names are read gunzipped)";

// Edge ends must lie in 1 to n: with two vertices both 0 1 and 1 3 are refused. A token must be a
// number to its last character, so 1x fails, and tokens are split at blanks, so 1 and 2 joined by
// a tab are one token. The count 2147483647 still fits in 32 bits; it is refused because the lines
// run out.
INSTANTIATE_TEST_SUITE_P(
    Gw, RefusesNetwork,
    testing::Values(
        bad_case{"empty file", "net.gw", "", format_error},
        bad_case{"header only", "net.gw", header, format_error},
        bad_case{"vertex count not a number", "net.gw", header + "abc\n", format_error},
        bad_case{"vertex count beyond 2^31-1", "net.gw", header + "2147483648\n", format_error},
        bad_case{"negative vertex count", "net.gw", header + "-1\n", format_error},
        bad_case{"huge vertex count in a small file", "net.gw", header + "2147483647\n|{a}|\n|{b}|\n",
                 format_error},
        bad_case{"fewer vertex lines than announced", "net.gw", header + "3\n|{a}|\n|{b}|\n", format_error},
        bad_case{"edge count missing", "net.gw", header + "1\n|{a}|\n", format_error},
        bad_case{"negative edge count", "net.gw", header + "1\n|{a}|\n-3\n", format_error},
        bad_case{"huge edge count in a small file", "net.gw", header + "1\n|{a}|\n2147483647\n1 1\n",
                 format_error},
        bad_case{"edge count 3 and two edge lines", "net.gw", header + "2\n|{a}|\n|{b}|\n3\n1 2\n2 1\n",
                 format_error},
        bad_case{"last vertex line of delimiters only and no line feed", "net.gw", header + "2\n|{a}|\n|{}|",
                 format_error},
        bad_case{"vertex line of a NUL byte only", "net.gw", header + "1\n\0|{a}|\n0\n"s, format_error},
        bad_case{"edge end 0", "net.gw", gw({"|{a}|", "|{b}|"}, {"0 1"}), format_error},
        bad_case{"edge end beyond n", "net.gw", gw({"|{a}|", "|{b}|"}, {"1 3"}), format_error},
        bad_case{"negative edge end", "net.gw", gw({"|{a}|", "|{b}|"}, {"-1 2"}), format_error},
        bad_case{"edge end not a number", "net.gw", gw({"|{a}|", "|{b}|"}, {"1 x"}), format_error},
        bad_case{"edge end with trailing letters", "net.gw", gw({"|{a}|", "|{b}|"}, {"1x 2"}), format_error},
        bad_case{"edge end of twenty digits", "net.gw", gw({"|{a}|"}, {"1 99999999999999999999"}),
                 format_error},
        bad_case{"edge line with one token", "net.gw", gw({"|{a}|", "|{b}|"}, {"1"}), format_error},
        bad_case{"edge line split by a tab", "net.gw", gw({"|{a}|", "|{b}|"}, {"1\t2"}), format_error},
        bad_case{"blank edge line", "net.gw", gw({"|{a}|", "|{b}|"}, {""}), format_error},
        bad_case{"same text read as .gw", "net.gw", "a pp b c\n", format_error}));

INSTANTIATE_TEST_SUITE_P(
    Sif, RefusesNetwork,
    testing::Values(
        bad_case{"source and type only", "x.sif", "a pp\n", reading_error, "line 1 (a pp)" + sif_short},
        bad_case{"source only", "x.sif", "a\n", reading_error, "line 1 (a)" + sif_short},
        bad_case{"short line after good ones", "x.sif", "x pp y\n\n  a  pp \r\n", reading_error,
                 "line 3 (a  pp)" + sif_short},
        bad_case{"short line once a NUL has cut it", "x.sif", "a pp\0 b\n"s, reading_error,
                 "line 1 (a pp)" + sif_short},
        bad_case{"comma-separated line", "x.sif", "a,pp,b\n", reading_error, "line 1 (a,pp,b)" + by_commas},
        bad_case{"gzip data under a plain name", "x.sif", zt::gzip_of("a pp b\n"), reading_error,
                 plain_gzip}));

INSTANTIATE_TEST_SUITE_P(
    EdgeList, RefusesNetwork,
    testing::Values(
        bad_case{"one token", "net.txt", "x\n", reading_error, "line 1 (x)" + pair_short},
        bad_case{"one token after good lines", "net.txt", "a b\n# c\nx  \r\n", reading_error,
                 "line 3 (x)" + pair_short},
        bad_case{"one token once a NUL has cut the line", "net.txt", "a\0 b\n"s, reading_error,
                 "line 1 (a)" + pair_short},
        bad_case{"the same text read as SIF is one token short", "x.sif", "a b\n", reading_error,
                 "line 1 (a b)" + sif_short},
        bad_case{"comma-separated line after good ones", "source.txt", "P1 P2\nP1,P3\n", reading_error,
                 "line 2 (P1,P3)" + by_commas},
        bad_case{"gzip data under a plain name", "net.txt", zt::gzip_of("a b\n"), reading_error, plain_gzip},
        bad_case{"gzip data under a .gw name", "net.gw", zt::gzip_of("a b\n"), reading_error, plain_gzip}));

TEST(GraphRead, ReportsAFileThatCannotBeOpened) {
  zt::temp_dir dir;
  const std::string path = (dir / "missing.sif").string();
  // The name was never created in the temporary directory, so opening itself fails. That has its
  // own message, apart from the one for a file that opens but cannot be read.
  const auto c = zt::capture([&] { graph_read(path); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "Couldn't open network file: " + path + "\n");
  EXPECT_EQ(c.out, "");
}

TEST(GraphRead, RefusesADirectoryInsteadOfReadingAnEmptyNetwork) {
  struct row {
    const char* name;
    std::string message;
  };
  // An empty file is a valid SIF or edge-list network, so a directory whose read error went
  // unnoticed would pass as one without proteins. For .gw an empty file is refused anyway, with
  // the same message.
  const row rows[] = {{"net.gw", format_error}, {"net.sif", reading_error}, {"net.txt", reading_error}};
  zt::temp_dir dir;
  for (const auto& r : rows) {
    const std::string path = (dir / r.name).string();
    // Without the directory the read would end with the message for a file that cannot be opened,
    // and the test would check the wrong failure.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    const auto c = zt::capture([&] { graph_read(path); });
    EXPECT_EQ(c.status, 1) << r.name;
    EXPECT_EQ(c.err, r.message + path + "\n");
    EXPECT_EQ(c.out, "");
  }
}

TEST(GraphReadGw, ListsVerticesInDescendingNameOrder) {
  zt::temp_dir dir;
  const auto r = read_text(dir, "net.gw", gw({"|{a}|", "|{b}|", "|{c}|", "|{AB}|", "|{A}|"}, {}));
  ASSERT_EQ(r.c.status, -1);
  names order;
  for (const vertex* v : r.g->vertex_by_name) order.push_back(v->name);
  // Bytes are compared, so lower-case letters rank above upper-case ones, and AB ranks above its
  // own prefix A.
  EXPECT_EQ(order, (names{"c", "b", "a", "AB", "A"}));
  // Sorting the name view leaves the numbers alone: AB is on the fourth vertex line and so has
  // number 3.
  EXPECT_EQ(graph_find_vertex_number(*r.g, "AB"), 3);
}

// A hostile count must not be believed up front: the arrays hold room only for lines actually read
// (or a modest reservation), also when the reader then fails.
TEST(GraphReadGw, DoesNotReserveRoomForAHugeCountBeforeReadingTheLines) {
  zt::temp_dir dir;
  const auto vertices = dir / "v.gw";
  zt::write_file(vertices, header + "2147483647\n|{a}|\n|{b}|\n");
  // The graph belongs to the test and the section reader is called directly, so the arrays can
  // still be inspected after the failure; graph_read would return nothing to look at.
  graph g;
  {
    zelka::input_stream in(vertices.string());
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(zt::capture([&] { graph_read_vertices(g, in, "v.gw"); }).status, 1);
  }
  // Capacity is checked rather than size, because a reservation changes only the capacity. The
  // limit is 1,048,576 entries; room for the announced 2,147,483,647 pointers of 8 bytes would
  // take about 16 GiB.
  EXPECT_LE(g.vertex_by_number.capacity(), std::size_t{1} << 20);
  EXPECT_LE(g.vertex_by_name.capacity(), std::size_t{1} << 20);

  const auto edges = dir / "e.gw";
  // The text starts at the edge count because graph_read_edges takes over where the vertex section
  // ends.
  zt::write_file(edges, "2147483647\n1 1\n1 1\n");
  graph h;
  // Stands in for the vertex section: with one vertex the edge 1 1 is in range. With a count of 0
  // the first edge line would be refused and the reader would not get as far as running out of
  // lines.
  h.vertex_count = 1;
  {
    zelka::input_stream in(edges.string());
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(zt::capture([&] { graph_read_edges(h, in, "e.gw"); }).status, 1);
  }
  // Both lines are counted although they are the same self-loop, so at this point of the read
  // self-loops and repeats have not been removed yet.
  EXPECT_EQ(h.edge_count, 2);
  EXPECT_LE(h.edges.capacity(), std::size_t{1} << 20);
}

TEST(GraphReadNamed, KeepsNumbersDenseWhenTheArraysGrowPastTheirFirstRoom) {
  for (const char* file : {"chain.sif", "chain.txt"}) {
    const bool sif = std::string(file).ends_with(".sif");
    std::string content;
    // Line i joins n(i) and n(i+1), so each line after the first brings one new name: 2999 lines
    // give 3000 vertices numbered like their names.
    for (int i = 0; i < 2999; ++i) {
      content += numbered("n", i);
      content += sif ? " pp " : " ";
      content += numbered("n", i + 1);
      content += "\n";
    }
    zt::temp_dir dir;
    const auto r = read_text(dir, file, content);
    ASSERT_EQ(r.c.status, -1) << file;
    ASSERT_EQ(r.g->vertex_count, 3000);
    ASSERT_EQ(r.g->edge_count, 2999);
    for (int32_t i = 0; i < 3000; ++i) {
      ASSERT_EQ(r.g->vertex_by_number[i]->name, numbered("n", i));
      // Checks the way back from name to number, which needs the name view to point at the right
      // vertices after the arrays have grown.
      ASSERT_EQ(graph_find_vertex_number(*r.g, numbered("n", i)), i);
    }
    // The edges are (i, i+1) in descending order, so the first is (2998, 2999) and the last is (0,
    // 1).
    EXPECT_EQ(r.g->edges.front().u, 2998);
    EXPECT_EQ(r.g->edges.back().v, 1);
    expect_finished(*r.g);
  }
}

// The readers' hash index and simple network against the plain model of the format: numbers by
// first appearance found by a linear scan, each unordered pair kept once (a set of the pairs
// seen), self-loops dropped, and edges sorted by a stable descending sort.
TEST(GraphReadNamed, AgreesWithNumberingByLinearScanOnRandomFiles) {
  // A fixed seed makes a failing round repeatable. The generator's sequence is set by the C++
  // standard, and plain remainders are used because the library's distributions may differ between
  // implementations.
  std::mt19937 rng(77);
  for (int round = 0; round < 40; ++round) {
    const bool sif = round % 2 == 0;
    std::vector<std::string> pool;
    // From 1 to 300 names. Small pools force many repeats and self-loops; a pool of one name
    // yields nothing but self-loops.
    const int pool_size = 1 + static_cast<int>(rng() % 300);
    for (int i = 0; i < pool_size; ++i) pool.push_back(numbered("p", rng() % 100000));
    names model;
    std::vector<edge> model_edges;
    std::set<std::pair<int32_t, int32_t>> seen;
    int repeated = 0;
    int self_loops = 0;
    // Returns the number of a known name, or appends the name and returns its new index. Calling
    // it therefore changes the model, and the calls must follow the order of the names in the
    // text.
    auto number = [&](const std::string& name) {
      for (std::size_t i = 0; i < model.size(); ++i)
        if (model[i] == name) return static_cast<int32_t>(i);
      model.push_back(name);
      return static_cast<int32_t>(model.size() - 1);
    };
    std::string content;
    std::vector<std::vector<std::string>> line_names;  // the names of each line, for the header check
    // Zero lines is a wanted case: the file is then empty and the warning about a network without
    // proteins is expected.
    const int lines = static_cast<int>(rng() % 400);
    for (int l = 0; l < lines; ++l) {
      const std::string& a = pool[rng() % pool.size()];
      const int targets = sif ? 1 + static_cast<int>(rng() % 4) : 1;
      content += a + (sif ? " pp" : "");
      line_names.push_back({a});
      // The source is numbered before its targets, as it stands first on the line. This happens
      // even if the line adds no edge, so a name seen only in a self-loop still becomes a vertex.
      const int32_t s = number(a);
      for (int t = 0; t < targets; ++t) {
        const std::string& b = pool[rng() % pool.size()];
        content += " " + b;
        line_names.back().push_back(b);
        const int32_t x = number(b);
        // Self-loops are sorted out first, so the same self-loop on two lines counts as two
        // self-loops and no repeat. For the rest, insert reports false when the pair, smaller
        // number first, is already known.
        if (x == s) {
          ++self_loops;
        } else if (!seen.insert({std::min(s, x), std::max(s, x)}).second) {
          ++repeated;
        } else {
          model_edges.push_back(edge{std::min(s, x), std::max(s, x)});
        }
      }
      content += "\n";
    }
    // The comparison must be strict: with >= an edge would order before itself, which
    // std::stable_sort does not allow.
    std::stable_sort(model_edges.begin(), model_edges.end(),
                     [](const edge& p, const edge& q) { return edge_cmp(p, q) > 0; });
    // A first line of two names, neither of which any other line names, looks like a header.
    bool header = !line_names.empty() && line_names[0].size() == 2;
    for (std::size_t l = 1; header && l < line_names.size(); ++l)
      for (const std::string& name : line_names[l])
        header = header && name != line_names[0][0] && name != line_names[0][1];
    zt::temp_dir dir;
    const auto r = read_text(dir, sif ? "r.sif" : "r.txt", content);
    ASSERT_EQ(r.c.status, -1);
    ASSERT_EQ(r.c.err, (header ? header_warning(r.path, line_names[0][0] + " " + line_names[0][1]) : "") +
                           dropped_note(r.path, repeated, self_loops) +
                           empty_warning(r.path, model.size(), model_edges.size()));
    ASSERT_EQ(r.c.out,
              size_line(r.path, static_cast<int>(model.size()), static_cast<int>(model_edges.size())));
    ASSERT_EQ(by_number(*r.g), model);
    ASSERT_EQ(r.g->edge_count, static_cast<int32_t>(model_edges.size()));
    for (std::size_t i = 0; i < model_edges.size(); ++i)
      ASSERT_EQ(edge_cmp(r.g->edges[i], model_edges[i]), 0);
    // Names are unique in these two formats, so the search through the sorted view and the one
    // that does not rely on it must give the same number.
    for (const auto& name : model)
      ASSERT_EQ(graph_find_vertex_number_unsorted(*r.g, name), graph_find_vertex_number(*r.g, name));
    expect_finished(*r.g);
  }
}

TEST(GraphReadSif, ReadsALineOfSeveralThousandCharactersWhole) {
  std::string line = "hub pp";
  for (int i = 0; i < 2000; ++i) line += numbered(" t", i);
  // Guards the point of the test: the 2000 targets bring the line to 10,896 characters, and a
  // shorter one might fit a fixed buffer.
  ASSERT_GT(line.size(), 10000u);
  zt::temp_dir dir;
  const auto r = read_text(dir, "long.sif", line + "\n");
  ASSERT_EQ(r.c.status, -1);
  EXPECT_EQ(r.g->vertex_count, 2001);
  EXPECT_EQ(r.g->edge_count, 2000);
  // hub has number 0 and t0 number 1, so t1999 has number 2000. A line read in pieces would cut a
  // name in two or take a target for a new source, and the counts and this name would be off.
  EXPECT_EQ(r.g->vertex_by_number[2000]->name, "t1999");
  for (const edge& e : r.g->edges) EXPECT_EQ(e.u, 0);
}

TEST(GraphReadEdgeList, ReadsLongNamesAndAMegabyteLineWhole) {
  const std::string a(600, 'a');
  const std::string b(512, 'b');
  // The second line has 524,288 + 1 + 524,295 + 5 = 1,048,589 characters, just over 2^20. Its
  // third token, tail, must not become a fifth vertex.
  const std::string huge(1 << 19, 'h');
  const std::string other((1 << 19) + 7, 'o');
  zt::temp_dir dir;
  const auto r = read_text(dir, "long.txt", a + " " + b + "\n" + huge + "\t" + other + " tail\n");
  ASSERT_EQ(r.c.status, -1);
  EXPECT_EQ(by_number(*r.g), (names{a, b, huge, other}));
  EXPECT_EQ(edge_pairs(*r.g), (pairs{{2, 3}, {0, 1}}));
}

// Each allocation of a read fails in turn: every run ends with status 1 and an allocation message,
// never with an exception or a partial network. A run may also get through whole when the failed
// allocation had a fallback (the sorts' scratch buffer).
TEST(GraphRead, EveryAllocationFailureEndsWithItsMessage) {
  const std::string name_a(40, 'a');  // longer than the small-string buffer: name copies allocate
  const std::string name_b(40, 'b');
  struct row {
    const char* file;
    std::string content;
    int repeated, self_loops;  // of the note a completed read gives
  };
  // The rows are chosen so that a completed read writes no note except the dropped one: the SIF
  // line has three names, the edge list repeats name_a on its second line, and each network keeps
  // at least one edge.
  const row rows[] = {
      {"net.gw", gw({"|{" + name_a + "}|", "|{" + name_b + "}|"}, {"1 2", "2 2", "2 1"}), 1, 1},
      {"net.sif", name_a + " pp " + name_b + " c\n# x\n", 0, 0},
      {"net.txt", name_a + " " + name_b + "\nc " + name_a + "\nc c\n", 0, 1},
  };
  // Each of the three formats has to produce all six messages, so a new allocation message, or a
  // format that stops reaching one of these, means changing this set.
  const std::set<std::string> expected = {
      "Error allocating graph. Not enough memory?\n",
      "Error allocating line buffer. Not enough memory?\n",
      "Error allocating vertex. Not enough memory?\n",
      "Error allocating vertex name. Not enough memory?\n",
      "Error allocating vertex set by name/number. Not enough memory?\n",
      "Error allocating edge set. Not enough memory?\n",
  };
  for (const auto& r : rows) {
    zt::temp_dir dir;
    const std::string path = (dir / r.file).string();
    zt::write_file(path, r.content);
    const auto runs = zt::alloc::fail_each_allocation([&] { graph_read(path); });
    ASSERT_FALSE(runs.empty());
    std::set<std::string> seen;
    for (const auto& run : runs) {
      // The failed allocation had a fallback and the read completed. Its output must then be as
      // usual; the 6 below is the length of "Graph " before the path.
      if (run.result.status == -1) {
        EXPECT_EQ(run.result.out.substr(0, 6 + path.size()), "Graph " + path);
        EXPECT_EQ(run.result.err, dropped_note(path, r.repeated, r.self_loops));
        continue;
      }
      EXPECT_EQ(run.result.status, 1) << r.file << " allocation " << run.failed_allocation;
      // A failed run must not already have announced the size of a network it cannot deliver.
      EXPECT_EQ(run.result.out, "");
      // The whole error text goes into the set, so a note written ahead of the allocation message
      // would show up as an unexpected entry in the comparison below.
      seen.insert(run.result.err);
    }
    EXPECT_EQ(seen, expected) << r.file;
  }
}

}  // namespace
