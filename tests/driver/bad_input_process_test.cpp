// Hostile and broken input files fed to the built zelka binary: each ends with its exact message
// and status 1, or with the right result; never with a crash or a silently wrong run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_fixture.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace fs = std::filesystem;

namespace {

// Every case's folder holds, besides the case's own files: net.sif (a-b, a-c, b-c, c-d: 4 vertices,
// 4 edges), id.txt (its identity alignment) and list.txt (naming id.txt).
const std::string net_sif = "a pp b c\nb pp c\nc pp d\n";
// Vertex names by index, in the row and column order of the matrices built below.
const std::string names = "abcd";
// Long enough to overrun a line buffer of any ordinary fixed size.
const std::string mega(std::size_t{1} << 20, 'x');  // 1 MB of one byte
// Built by count, because the literal "\0" would be taken as an empty C string and add nothing.
const std::string nul(1, '\0');

// The 4 x 4 identity node matrix of net.sif onto itself as triples, cell k (row-major) replaced by
// value when k == cell, each line ending in eol.
std::string triples(const std::string& eol = "\n", int cell = -1, const std::string& value = "") {
  std::string text;
  // Cell k stands for row k / 4 and column k % 4: k = 5 gives g = 1 and h = 1, the line "b,b,1".
  // The cells are written in order, so cell k is on line k + 1. The default cell of -1 matches no
  // k and leaves the identity unchanged.
  for (int k = 0; k < 16; ++k) {
    const int g = k / 4;
    const int h = k % 4;
    text += std::string(1, names[g]) + "," + names[h] + "," + (k == cell ? value : g == h ? "1" : "0") + eol;
  }
  return text;
}
// The same matrix in the dimensioned format.
std::string dimensioned(const std::string& eol = "\n", int cell = -1, const std::string& value = "") {
  std::string text = "4 4" + eol;
  for (int k = 0; k < 16; ++k) {
    // The replaced cell is tested first, so value wins even on the diagonal.
    text += k == cell ? value : k / 4 == k % 4 ? "1" : "0";
    // Each fourth value closes its row with eol, the others are followed by one blank.
    text += k % 4 == 3 ? eol : " ";
  }
  return text;
}

// net.sif as a .gw file; lines end in eol, the first header line is header and vertex a's line
// is a_line.
std::string net_gw(const std::string& eol = "\n", const std::string& header = "LEDA.GRAPH",
                   const std::string& a_line = "|{a}|") {
  // Four header lines come first, then the vertex count and the vertices. Only the first header
  // line and a's line can be changed by a caller; the rest stays valid, so a differing result
  // comes from the changed part or the line ending.
  std::string text = header + eol + "string" + eol + "long" + eol + "-2" + eol + "4" + eol + a_line + eol;
  for (const char* v : {"|{b}|", "|{c}|", "|{d}|"}) text += v + eol;
  text += "4" + eol;
  // Edge ends are vertex numbers counted from 1: "1 3" joins a and c. The four pairs are the same
  // edges as in net_sif, so the result of a run can be compared with that of net.sif.
  for (const char* e : {"1 2", "1 3", "2 3", "3 4"}) text += std::string(e) + " 0 |{}|" + eol;
  return text;
}
// The pieces for damaged gw files: a case joins the header, a vertex block and an edge block, and
// cuts or alters one of them. The vertex count is left to the next piece, so a case can put its
// own count here.
const std::string gw_header = "LEDA.GRAPH\nstring\nlong\n-2\n";
// Starts with the count of 4, which agrees with its four lines; an edge count must follow it.
const std::string gw_vertices = "4\n|{a}|\n|{b}|\n|{c}|\n|{d}|\n";

// The usual tail of every run: P = 1 and no generation, so a run that starts is fixed and quick.
const std::vector<std::string> tail = {"-o", "out", "-m", "EC", "-p", "1", "-n", "0", "-f", "0"};

// The line that reports a network once it has been read whole. A refused network must not produce
// it, so its absence from the expected output is part of the check.
std::string size_line(const std::string& path, int vertices, int edges) {
  return "Graph " + path + " read. " + std::to_string(vertices) + " vertices, " + std::to_string(edges) +
         " edges.\n";
}
const std::string net_read = size_line("net.sif", 4, 4);
// G and H are the same file in most cases, and it is read and reported once for each. Defined
// after net_read, since these constants are initialised in the order they stand here.
const std::string both_read = net_read + net_read;
std::string reading(const std::string& list, const std::string& alignment) {
  // The first line appears when the list is opened, the second only after the alignment has passed
  // its checks. Cases that fail between the two expect just the first. The "./" is part of the
  // printed path of a member named in a list in the working folder.
  return "Reading alignments from: " + list + "\nAlignment ./" + alignment + " read.\n";
}
const std::string id_read = reading("list.txt", "id.txt");

// The final block and the result lines of a completed run.
std::string result(const std::string& score, const std::string& node, const std::string& ec,
                   const std::string& ics, const std::string& s3, const std::string& nc) {
  // The arguments follow the order in which the program prints the lines. They are text and not
  // numbers, so the comparison also covers the six decimals and the spelling of an undefined
  // ratio.
  return "generation -1\nscore " + score + "\nnode_score " + node + "\nEC_score " + ec + "\nICS_score " +
         ics + "\nS3_score " + s3 + "\nnode_correctness " + nc + "\n\n" + zt::result_lines("out");
}
// Scores are printed with six decimals, so these two texts must match to the last digit.
const std::string one = "1.000000";
const std::string zero = "0.000000";
// net.sif onto itself by the identity; with the identity node matrix the node score is 1.
const std::string identity_result = result(one, zero, one, one, one, one);
// Used with -a 0.5: the score mixes both parts equally, 0.5 * 1 + 0.5 * 1 = 1, so only the node
// score line differs from identity_result.
const std::string identity_with_nodes = result(one, one, one, one, one, one);
// A G without vertices: every ratio is 0 / 0.
std::string empty_source_result() {
  // Taken from a helper because C leaves the printed form of a NaN, such as its sign, to the
  // platform. The node score stays a plain zero, as no node similarity is given.
  const std::string nan = zt::zero_over_zero_text();
  return result(nan, zero, nan, nan, nan, nan);
}

// One run of the program: the files it finds, its arguments, and everything it must print and
// return. The cases fill the fields by position, so a new field belongs at the end and needs a
// default, as the last three have; otherwise each case below has to be changed.
struct bad_input {
  std::string what;                                        // the case, as the test's name
  std::vector<std::pair<std::string, std::string>> files;  // name, content: written into the folder
  // File names are relative to the case's folder, which keeps the expected messages free of the
  // temporary path.
  std::vector<std::string> args;                           // in front of the usual tail
  // 0 for a completed run, 1 for a refused one; it also decides whether the final files must
  // exist.
  int status;
  std::string out;                        // exact standard output (its beginning when out_is_prefix)
  std::string err;                        // exact standard error
  std::vector<std::string> folders = {};  // made in the folder
  std::vector<std::string> locked = {};   // made unreadable (chmod 000); the case is skipped as root
  bool out_is_prefix = false;             // for runs with a random first generation
};

// Without this GoogleTest would print a failing case's parameter as raw bytes.
void PrintTo(const bad_input& b, std::ostream* os) { *os << b.what; }

// Turns the case's sentence into a legal GoogleTest name: "a CRLF gw file" becomes a_CRLF_gw_file.
// Two cases of one suite must still differ after this, since GoogleTest refuses duplicate names;
// sentences that differ only in punctuation would clash.
std::string test_name(const testing::TestParamInfo<bad_input>& info) {
  std::string name;
  // isalnum is undefined for a negative char, hence the cast.
  for (char c : info.param.what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Carries no state; each test builds its own folder, so cases can run in any order or side by
// side.
class BadInput : public testing::TestWithParam<bad_input> {};

// Fills a fresh folder, runs the binary on the case's arguments plus the usual tail, and compares
// status and both output streams exactly. The exact comparison is what catches a run that ends
// normally but read its input wrongly: a lost edge changes the size line or a ratio even when the
// status is 0.
TEST_P(BadInput, EndsWithItsMessageAndStatusOrWithTheRightResult) {
  const bad_input& b = GetParam();
  // Root can read a file whatever its mode, so the run would succeed and the expected refusal
  // could not occur.
  if (!b.locked.empty() && geteuid() == 0) GTEST_SKIP() << "running as root: chmod 000 does not stop reading";
  zt::temp_dir dir;
  zt::write_file(dir / "net.sif", net_sif);
  zt::write_file(dir / "id.txt", zt::identity_alignment);
  zt::write_file(dir / "list.txt", "id.txt\n");
  // Written after the standard files, so a case that uses one of their names replaces that file.
  for (const auto& [name, content] : b.files) zt::write_file(dir / name, content);
  for (const auto& name : b.folders) fs::create_directory(dir / name);
  // Comes last because a file must be written before its permissions are taken away.
  for (const auto& name : b.locked) fs::permissions(dir / name, fs::perms::none);

  std::vector<std::string> args = b.args;
  // The tail follows the case's own arguments and adds the output name "out", on which the result
  // lines and the final file names below depend.
  args.insert(args.end(), tail.begin(), tail.end());
  // Run from inside the folder, so that relative names work in the arguments, in the list files
  // and in the messages.
  const zt::process_result r = zt::run_zelka(args, dir.path());
  EXPECT_EQ(r.status, b.status);
  // Random members make the scores differ from run to run, so only the fixed beginning and the
  // closing result lines are compared; the block of scores between them is left unchecked.
  if (b.out_is_prefix) {
    EXPECT_EQ(r.out.substr(0, b.out.size()), b.out);
    EXPECT_TRUE(r.out.ends_with(zt::result_lines("out"))) << r.out;
  } else {
    EXPECT_EQ(r.out, b.out);
  }
  // Compared even for completed runs, where it is usually empty: an unexpected warning fails the
  // case as well.
  EXPECT_EQ(r.err, b.err);
  // A refused run leaves no result behind; a completed one all three final files.
  for (const char* name : {"out_final_stats.txt", "out_final_alignment.txt", "out_final_visualize.sif"})
    EXPECT_EQ(fs::exists(dir / name), b.status == 0) << name;
}

// The default networks for cases whose damaged file is a matrix, a list or an alignment. Both load
// without trouble, so such a case starts from the output both_read.
const std::vector<std::string> net_pair = {"-G", "net.sif", "-H", "net.sif"};
std::vector<std::string> args_with(const std::vector<std::string>& more,
                                   const std::vector<std::string>& head = net_pair) {
  // The network arguments stay in front of the added ones; the head is copied, so net_pair itself
  // is never changed.
  std::vector<std::string> args = head;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}
// G read from file onto net.sif, from the identity alignment.
std::vector<std::string> source(const std::string& file) {
  // The identity start takes chance out of the run: with one member and no generations, the
  // printed scores depend only on how the file was read. An equivalent of net.sif must give
  // identity_result.
  return {"-G", file, "-H", "net.sif", "-i", "list.txt"};
}
// Both need the file name and a line break behind them. A format error means that the content does
// not fit the format; a reading error means that the bytes could not be read, as with a folder.
const std::string format_error = "File format error in network file: ";
const std::string reading_error = "Error reading network file: ";
// For cases that bring their own list l.txt and fail in its first member: the list was opened, but
// no alignment was reported as read.
const std::string list_read = "Reading alignments from: l.txt\n";

// What an empty file means depends on its format. A gw file needs its header, so it is refused,
// while SIF and edge lists simply hold no edges: the run completes with status 0, undefined ratios
// and a warning. An empty triples matrix lacks its 4 * 4 = 16 cells, and a dimensioned one already
// lacks its size line, hence two messages. An alignment with 0 pairs cannot cover G's 4 vertices.
// An empty population list is accepted and its member is random, so only that case sets
// out_is_prefix, after two empty lists for folders and locked.
INSTANTIATE_TEST_SUITE_P(
    EmptyFiles, BadInput,
    testing::Values(bad_input{"an empty gw file is a format error",
                              {{"e.gw", ""}},
                              {"-G", "e.gw", "-H", "net.sif"},
                              1,
                              "",
                              format_error + "e.gw\n"},
                    bad_input{"an empty SIF file is a network without vertices whose ratios are 0 over 0",
                              {{"e.sif", ""}},
                              {"-G", "e.sif", "-H", "net.sif"},
                              0,
                              size_line("e.sif", 0, 0) + net_read + empty_source_result(),
                              "e.sif: the network has no proteins; every edge measure (EC, ICS, S3) will be "
                              "undefined (nan).\n"},
                    bad_input{"an empty edge list is a network without vertices",
                              {{"e.txt", ""}},
                              {"-G", "e.txt", "-H", "net.sif"},
                              0,
                              size_line("e.txt", 0, 0) + net_read + empty_source_result(),
                              "e.txt: the network has no proteins; every edge measure (EC, ICS, S3) will be "
                              "undefined (nan).\n"},
                    bad_input{"an empty triples matrix lacks every cell",
                              {{"e.csv", ""}},
                              args_with({"-d", "e.csv"}),
                              1,
                              both_read,
                              "Need 16 = 4*4 elements in matrix file: e.csv\n"},
                    bad_input{"an empty dimensioned matrix has no header",
                              {{"e.mat", ""}},
                              args_with({"-d", "e.mat"}),
                              1,
                              both_read,
                              "Error reading matrix file: e.mat\n"},
                    bad_input{"an empty alignment file has too few pairs",
                              {{"e.txt", ""}, {"l.txt", "e.txt\n"}},
                              args_with({"-i", "l.txt"}),
                              1,
                              both_read + list_read,
                              "File format error in alignment file: ./e.txt\nthe file ends after 0 pairs, "
                              "but G has 4 vertices\n"},
                    bad_input{"an empty population list gives random members",
                              {{"l.txt", ""}},
                              args_with({"-i", "l.txt"}),
                              0,
                              both_read + list_read + "generation -1\n",
                              "",
                              {},
                              {},
                              true}),
    test_name);

// The expected standard output shows how far each run came. G is read first, so a folder there
// leaves it empty; a folder as H leaves net_read; one as matrix or population list leaves
// both_read. The name's ending still picks the reader for a folder: dir.sif and the bare dir give
// a reading error, while dir.gw gives a format error because no vertex count is found. A network
// that does not exist fails earlier, at opening, and has its own message.
INSTANTIATE_TEST_SUITE_P(FoldersAndMissingFiles, BadInput,
                         testing::Values(bad_input{"a folder as a SIF network cannot be read",
                                                   {},
                                                   {"-G", "dir.sif", "-H", "net.sif"},
                                                   1,
                                                   "",
                                                   reading_error + "dir.sif\n",
                                                   {"dir.sif"}},
                                         bad_input{"a folder as a gw network has no vertex count",
                                                   {},
                                                   {"-G", "dir.gw", "-H", "net.sif"},
                                                   1,
                                                   "",
                                                   format_error + "dir.gw\n",
                                                   {"dir.gw"}},
                                         bad_input{"a folder as an edge list cannot be read",
                                                   {},
                                                   {"-G", "net.sif", "-H", "dir"},
                                                   1,
                                                   net_read,
                                                   reading_error + "dir\n",
                                                   {"dir"}},
                                         bad_input{"a folder as a dimensioned matrix cannot be opened",
                                                   {},
                                                   args_with({"-d", "dir"}),
                                                   1,
                                                   both_read,
                                                   "Error opening matrix file: dir\n",
                                                   {"dir"}},
                                         bad_input{"a folder as a triples matrix cannot be opened",
                                                   {},
                                                   args_with({"-d", "dir.csv"}),
                                                   1,
                                                   both_read,
                                                   "Error opening matrix file: dir.csv\n",
                                                   {"dir.csv"}},
                                         bad_input{"a folder as the population list cannot be opened",
                                                   {},
                                                   args_with({"-i", "dir"}),
                                                   1,
                                                   both_read,
                                                   "Error reading population file: dir\n",
                                                   {"dir"}},
                                         bad_input{"a folder named as an alignment file cannot be opened",
                                                   {{"l.txt", "dir\n"}},
                                                   args_with({"-i", "l.txt"}),
                                                   1,
                                                   both_read + list_read,
                                                   "Couldn't open alignment file: ./dir\n",
                                                   {"dir"}},
                                         bad_input{"a missing network file cannot be opened",
                                                   {},
                                                   {"-G", "net.sif", "-H", "none.sif"},
                                                   1,
                                                   net_read,
                                                   "Couldn't open network file: none.sif\n"}),
                         test_name);

// Each locked file holds valid content, so the refusal can come only from its permissions. The
// messages are those of a file that cannot be opened, not of a bad format, and the output again
// stops at the last input that was read. In the last case the list is readable and only the
// alignment it names is locked, so list_read is printed before the error.
INSTANTIATE_TEST_SUITE_P(UnreadableFiles, BadInput,
                         testing::Values(bad_input{"an unreadable network file cannot be opened",
                                                   {{"x.sif", net_sif}},
                                                   {"-G", "x.sif", "-H", "net.sif"},
                                                   1,
                                                   "",
                                                   "Couldn't open network file: x.sif\n",
                                                   {},
                                                   {"x.sif"}},
                                         bad_input{"an unreadable matrix cannot be opened",
                                                   {{"m.csv", triples()}},
                                                   args_with({"-d", "m.csv"}),
                                                   1,
                                                   both_read,
                                                   "Error opening matrix file: m.csv\n",
                                                   {},
                                                   {"m.csv"}},
                                         bad_input{"an unreadable population list cannot be opened",
                                                   {{"l.txt", "id.txt\n"}},
                                                   args_with({"-i", "l.txt"}),
                                                   1,
                                                   both_read,
                                                   "Error reading population file: l.txt\n",
                                                   {},
                                                   {"l.txt"}},
                                         bad_input{"an unreadable alignment file cannot be opened",
                                                   {{"l.txt", "a.txt\n"}, {"a.txt", zt::identity_alignment}},
                                                   args_with({"-i", "l.txt"}),
                                                   1,
                                                   both_read + list_read,
                                                   "Couldn't open alignment file: ./a.txt\n",
                                                   {},
                                                   {"a.txt"}}),
                         test_name);

// A count in a gw file is checked against the lines that really follow. 2147483647 is the largest
// signed 32-bit value and parses, but two vertex lines cannot satisfy it, so the run must end with
// the format error and not with a failed allocation; 2147483648 is one too large to parse.
// Vertices are numbered from 1 to 4, so an edge end of 5 is refused. G is read first, so the
// refusals print nothing on standard output. The last case completes: the first header line is
// ignored whatever its length.
INSTANTIATE_TEST_SUITE_P(
    GwFiles, BadInput,
    testing::Values(bad_input{"a gw file cut in its vertex list",
                              {{"g.gw", gw_header + "4\n|{a}|\n|{b}|\n"}},
                              source("g.gw"),
                              1,
                              "",
                              format_error + "g.gw\n"},
                    bad_input{"a gw file cut in its edge list",
                              {{"g.gw", gw_header + gw_vertices + "4\n1 2 0 |{}|\n2 3 0 |{}|\n"}},
                              source("g.gw"),
                              1,
                              "",
                              format_error + "g.gw\n"},
                    bad_input{"a gw file cut in its last edge line",
                              {{"g.gw", gw_header + gw_vertices + "2\n1 2 0 |{}|\n3"}},
                              source("g.gw"),
                              1,
                              "",
                              format_error + "g.gw\n"},
                    bad_input{"a gw vertex count of 2 to the 31 minus 1 over two vertex lines",
                              {{"g.gw", gw_header + "2147483647\n|{a}|\n|{b}|\n"}},
                              source("g.gw"),
                              1,
                              "",
                              format_error + "g.gw\n"},
                    bad_input{"a gw edge count of 2 to the 31 minus 1 over one edge line",
                              {{"g.gw", gw_header + gw_vertices + "2147483647\n1 2 0 |{}|\n"}},
                              source("g.gw"),
                              1,
                              "",
                              format_error + "g.gw\n"},
                    bad_input{"a gw vertex count beyond 32 bits",
                              {{"g.gw", gw_header + "2147483648\n|{a}|\n"}},
                              source("g.gw"),
                              1,
                              "",
                              format_error + "g.gw\n"},
                    bad_input{"a negative gw edge count",
                              {{"g.gw", gw_header + gw_vertices + "-1\n"}},
                              source("g.gw"),
                              1,
                              "",
                              format_error + "g.gw\n"},
                    bad_input{"a gw edge end beyond the vertex count",
                              {{"g.gw", gw_header + gw_vertices + "1\n1 5 0 |{}|\n"}},
                              source("g.gw"),
                              1,
                              "",
                              format_error + "g.gw\n"},
                    bad_input{"a gw header line of 1 MB is read whole and ignored",
                              {{"g.gw", net_gw("\n", mega)}},
                              source("g.gw"),
                              0,
                              size_line("g.gw", 4, 4) + net_read + id_read + identity_result,
                              ""}),
    test_name);

// Cutting a line at its NUL can lose data. In the SIF case "a pp b c" shrinks to "a pp b", so edge
// a-c is gone: EC is 3/3 = 1, but H has 4 edges between the aligned vertices, so ICS is 3/4 and S3
// is 3 / (3 + 4 - 3) = 0.75. In the edge list the cut removes only the extra "zz". In the triples,
// substr(6) drops the good first line "a,a,1" with its line feed, as the case supplies its own.
// The 1 MB name adds a fifth vertex to H, outside the alignment, so the ratios stay 1.
INSTANTIATE_TEST_SUITE_P(
    NulBytesAndLongLines, BadInput,
    testing::Values(
        // A line ends at its first NUL byte: the rest of that line is not read.
        bad_input{"a NUL byte in a SIF name ends its line",
                  {{"g.sif", "a pp b" + nul + "zz c\nb pp c\nc pp d\n"}},
                  source("g.sif"),
                  0,
                  size_line("g.sif", 4, 3) + net_read + id_read +
                      result(one, zero, one, "0.750000", "0.750000", one),
                  ""},
        bad_input{"a NUL byte in an edge-list name ends its line",
                  {{"g.txt", "a b" + nul + "zz\na c\nb c\nc d\n"}},
                  source("g.txt"),
                  0,
                  size_line("g.txt", 4, 4) + net_read + id_read + identity_result,
                  ""},
        bad_input{"a NUL byte in a gw name ends the name",
                  {{"g.gw", net_gw("\n", "LEDA.GRAPH", "|{a" + nul + "zz}|")}},
                  source("g.gw"),
                  0,
                  size_line("g.gw", 4, 4) + net_read + id_read + identity_result,
                  ""},
        bad_input{"a NUL byte in a triples name leaves a line of one token",
                  {{"m.csv", "a" + nul + ",a,1\n" + triples().substr(6)}},
                  args_with({"-d", "m.csv"}),
                  1,
                  both_read,
                  "Error in matrix file (line = 1): m.csv\n"},
        bad_input{"a 1 MB SIF comment line is skipped",
                  {{"g.sif", "#" + mega + "\n" + net_sif}},
                  source("g.sif"),
                  0,
                  size_line("g.sif", 4, 4) + net_read + id_read + identity_result,
                  ""},
        bad_input{
            "a 1 MB edge-list name is read whole",
            {{"g.txt", "a b\na c\nb c\nc d\nd " + mega + "\n"}},
            {"-G", "net.sif", "-H", "g.txt", "-i", "list.txt"},
            0,
            net_read + size_line("g.txt", 5, 5) + id_read + result(one, zero, one, one, "1.000000", one),
            ""},
        bad_input{"a 1 MB run of blanks inside a triples line",
                  {{"m.csv", "a" + std::string(1 << 20, ' ') + "a 1\n" + triples().substr(6)}},
                  args_with({"-i", "list.txt", "-d", "m.csv", "-a", "0.5"}),
                  0,
                  both_read + id_read + identity_with_nodes,
                  ""},
        bad_input{"a 1 MB run of blanks inside a dimensioned matrix",
                  {{"m.txt", "4" + std::string(1 << 20, ' ') + dimensioned().substr(1)}},
                  args_with({"-i", "list.txt", "-d", "m.txt", "-a", "0.5"}),
                  0,
                  both_read + id_read + identity_with_nodes,
                  ""},
        bad_input{"a 1 MB run of blanks inside an alignment file",
                  {{"a.txt", "a" + std::string(1 << 20, ' ') + "a\nb b\nc c\nd d\n"}, {"l.txt", "a.txt\n"}},
                  args_with({"-i", "l.txt"}),
                  0,
                  both_read + reading("l.txt", "a.txt") + identity_result,
                  ""},
        bad_input{"a 1 MB population list line is trimmed to its name",
                  {{"l.txt", std::string(1 << 20, ' ') + "id.txt\n"}},
                  args_with({"-i", "l.txt"}),
                  0,
                  both_read + reading("l.txt", "id.txt") + identity_result,
                  ""}),
    test_name);

// Each file is the CRLF form of one that gives the identity result, and must give the same result.
// A carriage return left on the last token would show at once: in the SIF file "c\r" and "c" would
// be two vertices, and with "d\r" the size line would report 5 vertices instead of 4. In a list
// file it would become part of the name to open. The two matrix cases use -a 0.5 so that the
// values read also reach the score.
INSTANTIATE_TEST_SUITE_P(
    CrlfFiles, BadInput,
    testing::Values(bad_input{"a CRLF gw file",
                              {{"g.gw", net_gw("\r\n")}},
                              source("g.gw"),
                              0,
                              size_line("g.gw", 4, 4) + net_read + id_read + identity_result,
                              ""},
                    bad_input{"a CRLF SIF file",
                              {{"g.sif", "a pp b c\r\nb pp c\r\nc pp d\r\n"}},
                              source("g.sif"),
                              0,
                              size_line("g.sif", 4, 4) + net_read + id_read + identity_result,
                              ""},
                    bad_input{"a CRLF edge list",
                              {{"g.txt", "a b\r\na c\r\nb c\r\nc d\r\n"}},
                              source("g.txt"),
                              0,
                              size_line("g.txt", 4, 4) + net_read + id_read + identity_result,
                              ""},
                    bad_input{"a CRLF triples matrix",
                              {{"m.csv", triples("\r\n")}},
                              args_with({"-i", "list.txt", "-d", "m.csv", "-a", "0.5"}),
                              0,
                              both_read + id_read + identity_with_nodes,
                              ""},
                    bad_input{"a CRLF dimensioned matrix",
                              {{"m.txt", dimensioned("\r\n")}},
                              args_with({"-i", "list.txt", "-d", "m.txt", "-a", "0.5"}),
                              0,
                              both_read + id_read + identity_with_nodes,
                              ""},
                    bad_input{"a CRLF alignment file",
                              {{"a.txt", "a a\r\nb b\r\nc c\r\nd d\r\n"}, {"l.txt", "a.txt\n"}},
                              args_with({"-i", "l.txt"}),
                              0,
                              both_read + reading("l.txt", "a.txt") + identity_result,
                              ""},
                    bad_input{"a CRLF population list",
                              {{"l.txt", "id.txt\r\n"}},
                              args_with({"-i", "l.txt"}),
                              0,
                              both_read + reading("l.txt", "id.txt") + identity_result,
                              ""}),
    test_name);

// An alignment file a.txt named by l.txt, with the given content.
bad_input alignment_case(const std::string& what, const std::string& content, const std::string& message) {
  // Wraps one alignment file in a full case that must be refused. The message is given without its
  // final line break, which is added here; a second line inside it needs its own break. The
  // expected output ends with list_read, so a file that was reported as read before the refusal
  // fails the case.
  return bad_input{what,
                   {{"a.txt", content}, {"l.txt", "a.txt\n"}},
                   args_with({"-i", "l.txt"}),
                   1,
                   both_read + list_read,
                   message + "\n"};
}

INSTANTIATE_TEST_SUITE_P(
    AlignmentFiles, BadInput,
    testing::Values(
        alignment_case("an alignment file naming an unknown source vertex", "a a\nb b\nc c\nz d\n",
                       "Unknown source network vertex in alignment file: ./a.txt: z\n"
                       "line 4 names 'z', which is not a vertex of G"),
        alignment_case("an alignment file naming an unknown target vertex", "a a\nb b\nc c\nd z\n",
                       "Unknown target network vertex in alignment file: ./a.txt: z\n"
                       "line 4 names 'z', which is not a vertex of H"),
        alignment_case("an alignment file naming a source vertex twice", "a a\nb b\nc c\na d\n",
                       "Source network vertex named twice in alignment file: ./a.txt: a\n"
                       "line 4 names it again"),
        alignment_case("an alignment file naming a target vertex twice", "a a\nb b\nc c\nd a\n",
                       "Target network vertex named twice in alignment file: ./a.txt: a\n"
                       "line 4 maps a second vertex of G onto it"),
        alignment_case("an alignment file with too few pairs", "a a\nb b\nc c\n",
                       "File format error in alignment file: ./a.txt\n"
                       "the file ends after 3 pairs, but G has 4 vertices (not named: d)"),
        alignment_case("an alignment file ending in half a pair", "a a\nb b\nc c\nd\n",
                       "File format error in alignment file: ./a.txt\nline 4 holds one name where a "
                       "pair of names is expected; the file ends after 3 pairs, but G has 4 "
                       "vertices (not named: d)"),
        // Lines after the |V(G)| pairs are read and checked, not silently ignored.
        alignment_case("a stray line after the pairs of an alignment file",
                       "a a\nb b\nc c\nd d\nNOTAPROT P00001\n",
                       "Unknown source network vertex in alignment file: ./a.txt: NOTAPROT\n"
                       "line 5 names 'NOTAPROT', which is not a vertex of G (after the 4 pairs of "
                       "G's vertices)"),
        bad_input{"a population list naming itself as its only member",
                  {{"self.txt", "self.txt\n"}},
                  args_with({"-i", "self.txt"}),
                  1,
                  both_read + "Reading alignments from: self.txt\n",
                  "File format error in alignment file: ./self.txt\nline 1 holds one name where a "
                  "pair of names is expected; the file ends after 0 pairs, but G has 4 vertices\n"}),
    test_name);

// The identity matrix with cell 5 (b onto b, line 6 of the triples) replaced by value.
bad_input triples_value(const std::string& what, const std::string& value, bool accepted) {
  bad_input b{what,
              {{"m.csv", triples("\n", 5, value)}},
              args_with({"-i", "list.txt", "-d", "m.csv", "-a", "0.5"}),
              1,
              both_read,
              "Error in matrix file (line = 6): m.csv\n"};
  // An accepted value here is a form of zero, so one of the four diagonal cells drops out: the
  // node score is 3 / 4 = 0.75, and with -a 0.5 the score is 0.5 * 0.75 + 0.5 * 1 = 0.875. The
  // edge measures do not depend on the matrix and stay 1. Another accepted value would need other
  // numbers.
  if (accepted) {
    b.status = 0;
    b.out = both_read + id_read + result("0.875000", "0.750000", one, one, one, one);
    b.err = "";
  }
  return b;
}
bad_input dimensioned_value(const std::string& what, const std::string& value, bool accepted) {
  // The same replacement in the other format. Here the message counts cells from 0 and gives i = 5
  // itself, since values are separated by white space and a line number would not single out the
  // cell.
  bad_input b{what,
              {{"m.txt", dimensioned("\n", 5, value)}},
              args_with({"-i", "list.txt", "-d", "m.txt", "-a", "0.5"}),
              1,
              both_read,
              "Error (i = 5) reading matrix file: m.txt\n"};
  // The expected scores equal those of the triples case, so both readers must take the same value
  // from the same cell.
  if (accepted) {
    b.status = 0;
    b.out = both_read + id_read + result("0.875000", "0.750000", one, one, one, one);
    b.err = "";
  }
  return b;
}

// Number parsers such as strtod accept "nan", "NAN(12)", "inf" and "-Infinity", so a successful
// parse is not enough and the value itself must be finite. 1e39 is an ordinary double but lies
// above the largest float, about 3.4e38, and would turn into infinity when stored as one. Minus
// zero compares equal to zero and is accepted, and the six-decimal result shows that no sign leaks
// into the scores. The last argument says which of the two outcomes the builder has to expect.
INSTANTIATE_TEST_SUITE_P(
    MatrixValues, BadInput,
    testing::Values(triples_value("a triples value of nan is refused", "nan", false),
                    triples_value("a triples value of NAN with a payload is refused", "NAN(12)", false),
                    triples_value("a triples value of inf is refused", "inf", false),
                    triples_value("a triples value of minus infinity is refused", "-Infinity", false),
                    triples_value("a triples value beyond the float range is refused", "1e39", false),
                    triples_value("a triples value of minus zero is a zero", "-0", true),
                    dimensioned_value("a dimensioned value of nan is refused", "nan", false),
                    dimensioned_value("a dimensioned value of inf is refused", "inf", false),
                    dimensioned_value("a dimensioned value of minus inf is refused", "-inf", false),
                    dimensioned_value("a dimensioned value of minus zero is a zero", "-0", true),
                    dimensioned_value("a dimensioned value of minus zero point zero is a zero", "-0.0e5",
                                      true)),
    test_name);

}  // namespace
