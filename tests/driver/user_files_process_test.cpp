// The files users really have, through the built binaries: gzip-compressed inputs of every kind
// (whole, truncated, damaged), header lines, sparse similarity tables, the run record of --params
// with the seed of a clock-seeded run, and the final measures as JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/gzip.hpp"
#include "support/random_pair.hpp"
#include "support/run_fixture.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the evaluator binary with cwd as its working directory, so the relative file names in args
// are looked up in the test's own folder. The macro must hold the path of that binary; the main
// program is started through zt::run_zelka instead.
zt::process_result run_eval(const std::vector<std::string>& args, const fs::path& cwd) {
  return zt::run_program(ZELKA_EVAL_BINARY, args, cwd);
}

// Every regular file directly in dir whose name starts with prefix, by name, with its contents.
std::map<std::string, std::string> results_of(const fs::path& dir, const std::string& prefix) {
  // The key is the file name with the prefix cut off, so "plain_final_stats.txt" and
  // "packed_final_stats.txt" both become "final_stats.txt" and the maps of two runs can be
  // compared with ==. Callers pass the underscore as part of the prefix: with "dense" alone the
  // input file dense.txt would be taken for a result.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.starts_with(prefix))
      files[name.substr(prefix.size())] = zt::read_file(entry.path());
  }
  return files;
}

// The search goes on behind the text just inserted, so a replacement that contains the searched
// text is not replaced again. from must not be empty: an empty text is found at every position and
// the loop would not end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// --- gzip input ----------------------------------------------------------------------------------

const std::string net_gw =
    "LEDA.GRAPH\nstring\nlong\n-2\n4\n|{a}|\n|{b}|\n|{c}|\n|{d}|\n4\n1 2 0 |{}|\n1 3 0 |{}|\n2 3 0 |{}|\n3 4 "
    "0 "
    "|{}|\n";
// The same graph as net_gw, whose numbered edges 1 2, 1 3, 2 3 and 3 4 are a b, a c, b c and c d
// here.
const std::string net_txt = "a b\na c\nb c\nc d\n";
// The 4 x 4 node data of net onto itself: a..d onto themselves 1, 0.5, 0.25, 1, every other pair 0.
const std::string node_csv = [] {
  std::string text;
  const char* diagonal[] = {"1", "0.5", "0.25", "1"};
  // Sixteen lines in row order, beginning "a,a,1", "a,b,0". Each line starts from a std::string so
  // that the following + signs append characters instead of adding character codes.
  for (int g = 0; g < 4; ++g)
    for (int h = 0; h < 4; ++h)
      text += std::string(1, static_cast<char>('a' + g)) + "," + static_cast<char>('a' + h) + "," +
              (g == h ? diagonal[g] : "0") + "\n";
  return text;
}();
// The values of node_csv as a grid: the two sizes, then one row for each of a..d. There are no
// names in it, so a value belongs to its pair by position alone.
const std::string node_txt = "4 4\n1 0 0 0\n0 0.5 0 0\n0 0 0.25 0\n0 0 0 1\n";
// Divided by their largest, 4, the scores become 1, 0.5, 0.25 and 1, the diagonal of the two node
// files above. The twelve pairs left out stand for the zeros.
const std::string hits_tsv = "a\ta\t4\nb\tb\t2\nc\tc\t1\nd\td\t4\n";

// The run fixture and every input format beside it, each also gzip-compressed as <name>.gz; the
// list listgz.txt names the compressed identity alignment.
void write_formats(const fs::path& dir) {
  // Has to come first: net.sif and id.txt are not written here but come from this fixture, and the
  // loop at the end reads them back.
  zt::write_run_fixture(dir);
  zt::write_file(dir / "net.gw", net_gw);
  zt::write_file(dir / "net.txt", net_txt);
  zt::write_file(dir / "node.csv", node_csv);
  zt::write_file(dir / "node.txt", node_txt);
  zt::write_file(dir / "hits.tsv", hits_tsv);
  // A plain list that names a compressed alignment. The loop below compresses the list too, so
  // listgz.txt.gz tests both levels at once.
  zt::write_file(dir / "listgz.txt", "id.txt.gz\n");
  // Each file is read back from disk before it is compressed, so the .gz file holds exactly the
  // bytes of its plain neighbour. list.txt has no compressed copy, which is why PackedInput treats
  // that name apart.
  for (const char* name :
       {"net.sif", "net.gw", "net.txt", "node.csv", "node.txt", "hits.tsv", "id.txt", "listgz.txt"})
    zt::write_file(dir / (std::string(name) + ".gz"), zt::gzip_of(zt::read_file(dir / name)));
}

// A run of P = 1 and no generation with the given inputs: fixed and quick.
std::vector<std::string> fixed_run(const std::string& prefix, std::vector<std::string> inputs) {
  std::vector<std::string> args = std::move(inputs);
  // "-o" must stay last in this list, because the prefix pushed after the loop is its value. The
  // fixed seed lets the output of two such runs be compared byte for byte.
  for (const char* a : {"-m", "S3", "-p", "1", "-n", "0", "-f", "0", "--seed", "1", "-o"}) args.push_back(a);
  args.push_back(prefix);
  return args;
}

// One kind of input. The entries of names do two jobs: they pick the arguments to be changed for
// the compressed run, and they tell which lines of the expected output must name another file.
// Each must be spelled exactly as in plain, or the comparison for equality passes over it.
struct packed_case {
  const char* what;
  std::vector<std::string> plain;  // the inputs as plain files
  std::vector<std::string> names;  // the plain names that the compressed run gives with ".gz"
};

// GoogleTest calls this to print a parameter, so a failure shows the description and not the raw
// bytes of the struct. It is found through the argument's type and so has to stand in the same
// namespace as packed_case.
void PrintTo(const packed_case& c, std::ostream* os) { *os << c.what; }

// Carries no state: the test body makes a new temporary folder for each case, so no case sees the
// files of another.
class PackedInput : public testing::TestWithParam<packed_case> {};

// Both runs work in one folder and differ in their prefix and in the names of the inputs. The
// output of the plain run is rewritten into what the compressed run has to print, so no expected
// text is spelled out for each format.
TEST_P(PackedInput, GivesTheRunOfThePlainFileByteForByte) {
  const packed_case& k = GetParam();
  zt::temp_dir dir;
  write_formats(dir.path());
  std::vector<std::string> packed = k.plain;
  // Appends ".gz" wherever a listed name is an argument, so "-G net.sif -H net.sif" changes in
  // both places. list.txt is left alone here, as no list.txt.gz exists; the next loop swaps it for
  // listgz.txt.gz, which also names the compressed alignment.
  for (std::string& arg : packed)
    for (const std::string& name : k.names)
      if (arg == name) arg += name == "list.txt" ? "" : ".gz";
  for (std::string& arg : packed)
    if (arg == "list.txt") arg = "listgz.txt.gz";

  const zt::process_result plain = zt::run_zelka(fixed_run("plain", k.plain), dir.path());
  const zt::process_result gz = zt::run_zelka(fixed_run("packed", packed), dir.path());
  // Stops the case with the program's own message if a run failed; comparing the output of a
  // failed run would only bury the cause.
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(gz.status, 0) << gz.err;
  // Compared without any renaming, so a message that named a compressed input on standard error
  // would fail here.
  EXPECT_EQ(gz.err, plain.err);
  // The same lines, naming the compressed files.
  std::string expected = replace_all(plain.out, "plain_", "packed_");
  for (const std::string& name : k.names) {
    // A list changes two lines: the one that announces the list, and the one for the alignment it
    // names, since listgz.txt.gz leads to id.txt.gz.
    if (name == "list.txt") {
      expected = replace_all(expected, "from: list.txt\n", "from: listgz.txt.gz\n");
      expected = replace_all(expected, "Alignment ./id.txt read.", "Alignment ./id.txt.gz read.");
    } else {
      // The blank before the name and " read." behind it tie the replacement to the reader's line.
      // With the same file for both networks that line is printed twice, and both are changed.
      expected = replace_all(expected, " " + name + " read.", " " + name + ".gz read.");
    }
  }
  EXPECT_EQ(gz.out, expected);
  const auto plain_files = results_of(dir.path(), "plain_");
  // The count keeps the next comparison from passing on two empty maps. With -f 0 there are no
  // periodic files, so the three final files remain.
  EXPECT_EQ(plain_files.size(), 3u);
  EXPECT_EQ(results_of(dir.path(), "packed_"), plain_files);
}

// The cases are named case0, case1 and so on by their place in the list, since GoogleTest takes no
// blanks in a test name and the descriptions have them. Inserting a case in the middle therefore
// renames those behind it.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, PackedInput,
    testing::Values(packed_case{"SIF networks", {"-G", "net.sif", "-H", "net.sif"}, {"net.sif"}},
                    packed_case{"gw networks", {"-G", "net.gw", "-H", "net.gw"}, {"net.gw"}},
                    packed_case{"edge lists", {"-G", "net.txt", "-H", "net.sif"}, {"net.txt", "net.sif"}},
                    packed_case{"a triples node file",
                                {"-G", "net.sif", "-H", "net.sif", "-d", "node.csv", "-a", "0.5"},
                                {"node.csv"}},
                    packed_case{"a dimensioned node file",
                                {"-G", "net.sif", "-H", "net.sif", "-d", "node.txt", "-a", "0.5"},
                                {"node.txt"}},
                    packed_case{"a similarity table",
                                {"-G", "net.sif", "-H", "net.sif", "--similarity", "hits.tsv", "-a", "0.5"},
                                {"hits.tsv"}},
                    packed_case{"a population list naming a compressed alignment",
                                {"-G", "net.sif", "-H", "net.sif", "-i", "list.txt"},
                                {"list.txt"}}),
    [](const testing::TestParamInfo<packed_case>& info) { return "case" + std::to_string(info.index); });

// One damaged input and everything the run must print about it. The file replaces the intact one
// of that name from write_formats, while the other inputs stay good, so the message can come from
// this file alone.
struct damaged_case {
  const char* what;
  const char* file;  // written with the damaged data
  std::string data;
  std::vector<std::string> inputs;
  std::string out;  // exact standard output
  std::string err;  // exact standard error
};

void PrintTo(const damaged_case& c, std::ostream* os) { *os << c.what; }

class DamagedInput : public testing::TestWithParam<damaged_case> {};

TEST_P(DamagedInput, EndsTheRunWithTheReadersMessageAndNoResult) {
  const damaged_case& k = GetParam();
  zt::temp_dir dir;
  write_formats(dir.path());
  // Must follow write_formats, which would otherwise put the intact file back over the damaged
  // one.
  zt::write_file(dir / k.file, k.data);
  const zt::process_result r = zt::run_zelka(fixed_run("out", k.inputs), dir.path());
  EXPECT_EQ(r.status, 1);
  // The exact output also fixes how far the run got. A damaged source network leaves it empty, a
  // damaged target network leaves one line for net.sif, and damaged node data or a damaged
  // population leaves two.
  EXPECT_EQ(r.out, k.out);
  EXPECT_EQ(r.err, k.err);
  // The run must not leave even a part of its results behind when an input turns out to be
  // damaged.
  EXPECT_TRUE(results_of(dir.path(), "out_").empty());
}

// The line printed for each reading of net.sif. Cases that use the file for both networks expect
// it twice, hence net_read + net_read.
const std::string net_read = "Graph net.sif read. 4 vertices, 4 edges.\n";

// The number given to gzip_truncated is the count of bytes cut from the end. A gzip file ends in 8
// bytes of checksum and length, so a cut of 8 leaves all the text readable, while 10, 12 or 30
// also take away compressed data. The wording depends on the reader: a gw network gives a format
// error where SIF files and edge lists give a reading error. In the last case the list itself is
// the intact one, and the damage lies in the alignment it names.
INSTANTIATE_TEST_SUITE_P(
    TruncatedOrCorrupt, DamagedInput,
    testing::Values(damaged_case{"a truncated SIF network",
                                 "net.sif.gz",
                                 zt::gzip_truncated("a pp b c\nb pp c\nc pp d\n", 12),
                                 {"-G", "net.sif.gz", "-H", "net.sif"},
                                 "",
                                 "Error reading network file: net.sif.gz\n"},
                    // Every edge line inflates; only the trailer with the checksum is missing.
                    damaged_case{"a gw network without its gzip trailer",
                                 "net.gw.gz",
                                 zt::gzip_truncated(net_gw, 8),
                                 {"-G", "net.sif", "-H", "net.gw.gz"},
                                 net_read,
                                 "File format error in network file: net.gw.gz\n"},
                    damaged_case{"an edge list with a wrong checksum",
                                 "net.txt.gz",
                                 zt::gzip_bad_checksum(net_txt),
                                 {"-G", "net.txt.gz", "-H", "net.sif"},
                                 "",
                                 "Error reading network file: net.txt.gz\n"},
                    damaged_case{"plain text under a gz name",
                                 "net.sif.gz",
                                 "a pp b c\nb pp c\nc pp d\n",
                                 {"-G", "net.sif.gz", "-H", "net.sif"},
                                 "",
                                 "Error reading network file: net.sif.gz\n"},
                    damaged_case{"a truncated triples node file",
                                 "node.csv.gz",
                                 zt::gzip_truncated(node_csv, 30),
                                 {"-G", "net.sif", "-H", "net.sif", "-d", "node.csv.gz"},
                                 net_read + net_read,
                                 "Error reading matrix file: node.csv.gz\n"},
                    damaged_case{"a dimensioned node file with a wrong checksum",
                                 "node.txt.gz",
                                 zt::gzip_bad_checksum(node_txt),
                                 {"-G", "net.sif", "-H", "net.sif", "-d", "node.txt.gz"},
                                 net_read + net_read,
                                 "Error reading matrix file: node.txt.gz\n"},
                    damaged_case{"a truncated similarity table",
                                 "hits.tsv.gz",
                                 zt::gzip_truncated(hits_tsv, 10),
                                 {"-G", "net.sif", "-H", "net.sif", "--similarity", "hits.tsv.gz"},
                                 net_read + net_read,
                                 "Error reading similarity file: hits.tsv.gz\n"},
                    damaged_case{"a truncated population list",
                                 "listgz.txt.gz",
                                 zt::gzip_truncated("id.txt.gz\n", 8),
                                 {"-G", "net.sif", "-H", "net.sif", "-i", "listgz.txt.gz"},
                                 // Its only line inflates whole: the damage shows at the end of the list.
                                 net_read + net_read +
                                     "Reading alignments from: listgz.txt.gz\nAlignment ./id.txt.gz read.\n",
                                 "Error reading population file: listgz.txt.gz\n"},
                    damaged_case{"a listed alignment with a wrong checksum",
                                 "id.txt.gz",
                                 zt::gzip_bad_checksum("a a\nb b\nc c\nd d\n"),
                                 {"-G", "net.sif", "-H", "net.sif", "-i", "listgz.txt.gz"},
                                 net_read + net_read + "Reading alignments from: listgz.txt.gz\n",
                                 "File format error in alignment file: ./id.txt.gz\n"
                                 "its gzip data is damaged or cut short\n"}),
    [](const testing::TestParamInfo<damaged_case>& info) { return "case" + std::to_string(info.index); });

// --- header lines --------------------------------------------------------------------------------

std::string header_warning(const std::string& file, const std::string& a, const std::string& b) {
  // a and b are the two names the reader takes from the first line, not its raw text: "source
  // interaction target" in a SIF file is reported as (source target), without the middle column.
  return file + ": the first line (" + a + " " + b + ") looks like a header; use --skip-header to skip it.\n";
}

TEST(HeaderLine, IsReportedOnceForEachFileAndReadAsBeforeUnlessSkipped) {
  zt::temp_dir dir;
  // The three lines below the header give 4 proteins and 3 edges. Read as an interaction, the
  // header adds Node1, Node2 and one edge, which makes 6 and 4.
  zt::write_file(dir / "y.tsv", "Node1\tNode2\nA\tB\nB\tC\nC\tD\n");
  // "A pp B C" holds two edges, A-B and A-C, so the lines below the header give 5 proteins and 4
  // edges. The header read as an interaction makes that 7 and 5.
  zt::write_file(dir / "h.sif", "source\tinteraction\ttarget\nA pp B C\nC pp D\nD pp E\n");
  zt::write_file(dir / "y.tsv.gz", zt::gzip_of(zt::read_file(dir / "y.tsv")));

  const zt::process_result read = zt::run_zelka(fixed_run("out", {"-G", "y.tsv", "-H", "h.sif"}), dir.path());
  // A suspected header is only reported: the run goes on and ends with status 0.
  EXPECT_EQ(read.status, 0) << read.err;
  // The warnings come in the order of reading, the source network before the target network, and
  // one for each file.
  EXPECT_EQ(read.err,
            header_warning("y.tsv", "Node1", "Node2") + header_warning("h.sif", "source", "target"));
  // The header is read as an interaction, as it always was.
  EXPECT_TRUE(read.out.starts_with(
      "Graph y.tsv read. 6 vertices, 4 edges.\nGraph h.sif read. 7 vertices, 5 edges.\n"))
      << read.out;

  // The compressed copy must be judged like the plain file, and the message must give the name
  // from the command line, with its ".gz".
  for (const char* g : {"y.tsv", "y.tsv.gz"}) {
    const zt::process_result skipped =
        zt::run_zelka(fixed_run("out", {"-G", g, "-H", "h.sif", "--skip-header"}), dir.path());
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    // Skipping is reported as well, so a user can see that a line of the input was left out.
    EXPECT_EQ(skipped.err, std::string(g) +
                               ": the first line (Node1 Node2) looks like a header; it is skipped.\n" +
                               "h.sif: the first line (source target) looks like a header; it is skipped.\n");
    EXPECT_TRUE(skipped.out.starts_with(
        "Graph " + std::string(g) + " read. 4 vertices, 3 edges.\nGraph h.sif read. 5 vertices, 4 edges.\n"))
        << skipped.out;
  }
}

TEST(HeaderLine, SkipHeaderLeavesGwFilesAndFilesWithoutAHeaderLikeLineAloneWithANote) {
  zt::temp_dir dir;
  write_formats(dir.path());
  // net.gw has its own header; net.sif's first line names three proteins.
  const zt::process_result r = zt::run_zelka(fixed_run("out", {"-G", "net.gw", "-H", "net.sif"}), dir.path());
  // Now the option is given. The gw file gets no message at all, so the whole of the expected
  // error text is about net.txt.
  const zt::process_result s =
      zt::run_zelka(fixed_run("out", {"-G", "net.gw", "-H", "net.txt", "--skip-header"}), dir.path());
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with("Graph net.gw read. 4 vertices, 4 edges.\n" + net_read)) << r.out;
  // Line 1 of net.txt (a b) names proteins of other lines: an interaction, kept with a note.
  EXPECT_EQ(
      s.err,
      "net.txt: the first line (a b) names proteins that other lines name; it is read as an interaction, "
      "not skipped as a header.\n");
  // Four edges for net.txt show that its first line was counted: had "a b" been skipped, there
  // would be three.
  EXPECT_TRUE(s.out.starts_with(
      "Graph net.gw read. 4 vertices, 4 edges.\nGraph net.txt read. 4 vertices, 4 edges.\n"))
      << s.out;
}

// --- sparse similarity ---------------------------------------------------------------------------

// A hit table over the random pair (g0..g29 onto h0..h35): a few hits per G protein with integer
// scores, some pairs twice, some lines naming proteins of neither network; and the same scores as a
// dense matrix (each pair's largest score over the largest of all, every float written exactly).
// Returns the number of distinct pairs of known proteins.
std::size_t write_hit_tables(const fs::path& dir) {
  // A fixed seed, and the raw generator with % in place of a standard distribution: the sequence
  // of mt19937 is laid down by the C++ standard, while that of the distributions may differ
  // between libraries. The same tables therefore arise everywhere.
  std::mt19937 rng(77);
  // The largest score of each pair of known proteins. A pair can come up more than once, both by
  // chance and on purpose below, and the dense matrix has room for one value.
  std::map<std::pair<int, int>, int> best;
  // A leading comment line, which the reader has to pass over without taking it for a hit or a
  // header.
  std::string hits = "# qseqid sseqid bitscore\n";
  // Appends one formatted line to hits. The format must take three integers in the order source
  // number, target number, score.
  const auto hit = [&hits](const char* format, int g, int h, int score) {
    char line[64];
    std::snprintf(line, sizeof line, format, g, h, score);
    hits += line;
  };
  for (int g = 0; g < 30; ++g) {
    for (int k = 0; k < 3; ++k) {
      // The target and the score are drawn in separate statements, which fixes the order of the
      // draws and with it the content of the table.
      const int h = static_cast<int>(rng() % 36);
      const int score = 1 + static_cast<int>(rng() % 500);
      hit("g%d\th%d\t%d\n", g, h, score);
      // A new entry starts at 0, below the smallest possible score of 1, so the first score of a
      // pair is kept without a special case.
      int& kept = best[{g, h}];
      kept = std::max(kept, score);
      // Written after the real score and never higher than it, so a reader that kept the last line
      // of a pair, or added the scores up, would differ from the dense matrix. best needs no
      // update, as a 1 cannot raise it.
      if (k == 0) hit("g%d\th%d\t%d\n", g, h, 1);  // the same pair again, lower
    }
    // Written for g = 0, 10 and 20, which gives the 3 pairs that unknown_note counts. The target
    // names h0, h10 and h20 do exist, so one unknown name is enough to drop a pair. The score 999
    // lies above the 500 that known pairs can reach: if ignored lines still counted for the
    // largest score, all scaled values would shift and the comparison would fail.
    if (g % 10 == 0) hit("YAL%03dC\th%d\t%d\n", g, g, 999);  // a protein of neither network
  }
  // Taken over best, so over known pairs only; this is the divisor that the program's own scaling
  // has to arrive at.
  int largest = 0;
  for (const auto& [pair, score] : best) largest = std::max(largest, score);
  std::string dense = "30 36\n";
  for (int g = 0; g < 30; ++g) {
    for (int h = 0; h < 36; ++h) {
      // A pair without a hit becomes 0 in the matrix, the value an absent pair must have in the
      // sparse table.
      const auto it = best.find({g, h});
      const float value =
          it == best.end() ? 0.0f : static_cast<float>(static_cast<double>(it->second) / largest);
      char cell[32];
      // Nine significant digits are enough to bring a float back exactly, so reading the matrix
      // adds no rounding of its own and the results can be compared byte for byte.
      std::snprintf(cell, sizeof cell, "%.9g", static_cast<double>(value));
      dense += cell;
      dense += h + 1 < 36 ? " " : "\n";
    }
  }
  zt::write_file(dir / "hits.tsv", hits);
  zt::write_file(dir / "dense.txt", dense);
  // The test expects this number in the program's line about the table, which therefore counts a
  // repeated pair once and an unknown one not at all.
  return best.size();
}

std::vector<std::string> evolving_run(const std::string& prefix, std::vector<std::string> node_data) {
  // Seed and thread count are fixed, so two calls differ only in the prefix and the node data.
  // With two threads the comparison also rests on the result not depending on how the threads are
  // timed.
  std::vector<std::string> args = {"-G", "g.txt", "-H", "h.sif", "-m", "S3",  "-p",     "12", "-n", "15",
                                   "-f", "5",     "-t", "2",     "-a", "0.5", "--seed", "4",  "-o", prefix};
  args.insert(args.end(), node_data.begin(), node_data.end());
  return args;
}

// The 3 comes from the YAL lines of write_hit_tables and has to change with them.
const std::string unknown_note =
    "hits.tsv: 3 pairs name proteins missing from G (first column) or H (second column); they are ignored.\n";

// Runs one evolution twice, with the dense matrix and with the hit table, and asks for the same
// output and files. A single differing score could send the search another way, so this checks the
// values far more sharply than a comparison of the final score.
TEST(Similarity, FeedsTheNodeScoreExactlyAsTheDenseMatrixOfTheSameScores) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  const std::size_t pairs = write_hit_tables(dir.path());
  const zt::process_result dense = zt::run_zelka(evolving_run("dense", {"-d", "dense.txt"}), dir.path());
  const zt::process_result sparse =
      zt::run_zelka(evolving_run("sparse", {"--similarity", "hits.tsv"}), dir.path());
  ASSERT_EQ(dense.status, 0) << dense.err;
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  EXPECT_EQ(dense.err, "");
  EXPECT_EQ(sparse.err, unknown_note);
  // The same evolution: every line but the table's announcement, and every result file.
  const std::string announced = "Similarity table hits.tsv read. " + std::to_string(pairs) + " pairs.\n";
  // The dense run prints no such line, so it is cut out of the sparse output before the two are
  // compared.
  const std::size_t at = sparse.out.find(announced);
  // Has to stop the test when the line is absent, because the position is used to cut the text
  // just below.
  ASSERT_NE(at, std::string::npos) << sparse.out;
  EXPECT_EQ(
      replace_all(sparse.out.substr(0, at) + sparse.out.substr(at + announced.size()), "sparse_", "dense_"),
      dense.out);
  const auto dense_files = results_of(dir.path(), "dense_");
  EXPECT_EQ(dense_files.size(), 9u);  // five periodic alignments, the statistics and the three final files
  EXPECT_EQ(results_of(dir.path(), "sparse_"), dense_files);
  // Guards against an empty success: if both runs ignored their node data, they would agree as
  // well, but with a node score of zero.
  EXPECT_EQ(dense_files.at("final_stats.txt").find("node_score 0.000000"), std::string::npos);

  // zelka-eval scores the final alignment alike with either.
  const zt::process_result e_dense = run_eval(
      {"-G", "g.txt", "-H", "h.sif", "-A", "dense_final_alignment.txt", "-d", "dense.txt"}, dir.path());
  // Both evaluations score the alignment of the dense run, so the source of the node data is all
  // that differs between them.
  const zt::process_result e_sparse =
      run_eval({"-G", "g.txt", "-H", "h.sif", "-A", "dense_final_alignment.txt", "--similarity", "hits.tsv"},
               dir.path());
  EXPECT_EQ(e_dense.status, 0);
  EXPECT_EQ(e_sparse.status, 0);
  EXPECT_EQ(e_sparse.out, e_dense.out);
}

TEST(Similarity, GivesThePolishTheSameMovesAsTheDenseMatrixOfTheSameScores) {
  // The fast moves of the polish (and the children's hill climbing) read the node data through the
  // same lookup: a reproducible polish (--polish-moves, --seed) ends on the same alignment.
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  write_hit_tables(dir.path());
  // Bounding the polish by a number of moves makes it end at the same point on a fast and a slow
  // machine.
  const std::vector<std::string> polish = {"--local-search", "5", "--polish-moves", "40000"};
  // Adds the polish options behind the node data. The argument is taken by value, so the caller's
  // list stays as it was.
  const auto with = [&polish](std::vector<std::string> node_data) {
    node_data.insert(node_data.end(), polish.begin(), polish.end());
    return node_data;
  };
  const zt::process_result dense =
      zt::run_zelka(evolving_run("dense", with({"-d", "dense.txt"})), dir.path());
  const zt::process_result sparse =
      zt::run_zelka(evolving_run("sparse", with({"--similarity", "hits.tsv"})), dir.path());
  // Keeps --local-search and drops only --polish-moves, so a different final alignment can be put
  // down to the polish. Without this third run, a polish that did nothing would pass the
  // comparison.
  const zt::process_result unpolished =
      zt::run_zelka(evolving_run("unpolished", {"-d", "dense.txt", "--local-search", "5"}), dir.path());
  ASSERT_EQ(dense.status, 0) << dense.err;
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  ASSERT_EQ(unpolished.status, 0) << unpolished.err;
  const auto dense_files = results_of(dir.path(), "dense_");
  EXPECT_EQ(dense_files.size(), 9u);
  EXPECT_EQ(results_of(dir.path(), "sparse_"), dense_files);
  // The polish did move the alignment.
  EXPECT_NE(results_of(dir.path(), "unpolished_").at("final_alignment.txt"),
            dense_files.at("final_alignment.txt"));
}

// Holds the complete argument list, unlike damaged_case with its inputs alone, because some cases
// are about the options themselves.
struct refused_case {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  std::string err;
};

void PrintTo(const refused_case& c, std::ostream* os) { *os << c.what; }

class RefusedSimilarity : public testing::TestWithParam<refused_case> {};

// All the faulty tables are written for each case, and the arguments pick the one that is read.
TEST_P(RefusedSimilarity, EndsWithItsMessageAndStatusOne) {
  const refused_case& k = GetParam();
  zt::temp_dir dir;
  write_formats(dir.path());
  zt::write_file(dir / "bad.tsv", "# hits\na a 1\nb b -2\n");
  zt::write_file(dir / "nan.tsv", "a a nan\n");
  zt::write_file(dir / "word.tsv", "a a high\n");
  zt::write_file(dir / "above.tsv", "a a 1\nb b 0.5\nc c 2\n");
  zt::write_file(dir / "head.tsv", "qseqid\tsseqid\tbitscore\na\ta\t1\n");
  const zt::process_result r = zt::run_zelka(k.args, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, k.out);
  EXPECT_EQ(r.err, k.err);
}

// Puts the extra options behind a complete fixed run of net.sif onto itself with the prefix "out".
std::vector<std::string> with_net(std::vector<std::string> extra) {
  std::vector<std::string> args = fixed_run("out", {"-G", "net.sif", "-H", "net.sif"});
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The expected output separates two kinds of refusal. Contradictory or invalid options are found
// before any file is read, so nothing is printed; a fault in the table, or a missing table, shows
// after both networks were read and leaves their two lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSimilarity,
    testing::Values(
        refused_case{"a negative score", with_net({"--similarity", "bad.tsv"}), net_read + net_read,
                     "Disallowed score in similarity file (line = 3): bad.tsv\n"},
        refused_case{"a nan score", with_net({"--similarity", "nan.tsv"}), net_read + net_read,
                     "Disallowed score in similarity file (line = 1): nan.tsv\n"},
        refused_case{"a score that is no number", with_net({"--similarity", "word.tsv"}), net_read + net_read,
                     "Error in similarity file (line = 1): word.tsv\n"},
        refused_case{"a score above 1 taken as it is",
                     with_net({"--similarity", "above.tsv", "--similarity-scale", "none"}),
                     net_read + net_read, "Score above 1 in similarity file (line = 3): above.tsv\n"},
        refused_case{
            "a header line without --skip-header", with_net({"--similarity", "head.tsv"}),
            net_read + net_read,
            "Error in similarity file (line = 1): head.tsv\nhead.tsv: the first line (qseqid sseqid) looks "
            "like a header; use --skip-header to skip it.\n"},
        refused_case{"a missing table", with_net({"--similarity", "none.tsv"}), net_read + net_read,
                     "Couldn't open similarity file: none.tsv\n"},
        refused_case{"both -d and --similarity", with_net({"-d", "node.txt", "--similarity", "hits.tsv"}), "",
                     "-d and --similarity are alternatives: give one node data file, not both.\n"},
        refused_case{"an unknown scale", with_net({"--similarity", "hits.tsv", "--similarity-scale", "log"}),
                     "", "Invalid value for --similarity-scale: log\n"},
        refused_case{"a scale without a table", with_net({"--similarity-scale", "none"}), "",
                     "--similarity-scale needs --similarity FILE.\n"},
        refused_case{"an empty table name", with_net({"--similarity="}), "",
                     "Invalid value for --similarity: \n"}),
    [](const testing::TestParamInfo<refused_case>& info) { return "case" + std::to_string(info.index); });

// One individual and no generation leave the listed identity alignment as the final one, so the
// scores can be worked out by hand.
TEST(Similarity, ScaleNoneTakesTheScoresAsTheyAreAndAlphaWeighsThem) {
  zt::temp_dir dir;
  write_formats(dir.path());
  // Already between 0 and 1, as the scale "none" demands.
  zt::write_file(dir / "unit.tsv", "a a 1\nb b 0.5\nc c 0.25\nd d 1\n");
  // The identity start: node score (1 + 0.5 + 0.25 + 1) / 4, fitness 0.5 * 1 + 0.5 * 0.6875.
  const zt::process_result r = zt::run_zelka(
      with_net({"-i", "list.txt", "--similarity", "unit.tsv", "--similarity-scale", "none", "-a", "0.5"}),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(zt::read_file(dir / "out_final_stats.txt"), zt::identity_block(-1, "0.843750", "0.687500"));
  // Scaled by the largest score, hits.tsv gives the same scores 1, 0.5, 0.25, 1.
  const zt::process_result s =
      zt::run_zelka(with_net({"-i", "list.txt", "--similarity", "hits.tsv", "-a", "0.5"}), dir.path());
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(zt::read_file(dir / "out_final_stats.txt"), zt::identity_block(-1, "0.843750", "0.687500"));
}

// --- the run record and the seed -----------------------------------------------------------------

TEST(RunRecord, HoldsTheSettingsTheVersionTheSeedAndTheCommandLine) {
  zt::temp_dir dir;
  write_formats(dir.path());
  // The prefix "my out" has a blank on purpose: the record must give it bare as a setting but in
  // quotes in the command line, so that the line can be pasted into a shell.
  const zt::process_result r = zt::run_zelka({"-G",
                                              "net.sif",
                                              "-H",
                                              "net.txt",
                                              "-o",
                                              "my out",
                                              "-m",
                                              "ICS",
                                              "-p",
                                              "3",
                                              "-n",
                                              "4",
                                              "-f",
                                              "2",
                                              "-e",
                                              "0.25",
                                              "-t",
                                              "2",
                                              "--similarity",
                                              "hits.tsv",
                                              "-a",
                                              "0.75",
                                              "--seed",
                                              "99",
                                              "--skip-header",
                                              "--params",
                                              "run.params"},
                                             dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // A seed given by the user is not printed again; it appears in the record alone.
  EXPECT_EQ(r.seed_line, "");
  // The record also lists settings that were not given, such as time_limit = none, so it describes
  // the whole run. Fractions have six decimals, while the command line keeps the user's spelling:
  // 0.25 stands there beside 0.250000 above.
  EXPECT_EQ(
      zt::read_file(dir / "run.params"),
      "source_graph_file = net.sif\ntarget_graph_file = net.txt\noutput_file_prefix = my out\n"
      "edge_optimizing_measure = ICS\nnode_optimizing_measure = S\nnode_similarity_file = hits.tsv\n"
      "edge_node_weight = 0.750000\npopulation_size = 3\nnumber_of_generations = 4\n"
      "fraction_elite = 0.250000\noutput_frequency = 2\nnumber_of_threads = 2\n"
      "similarity_scale = max\nskip_header = yes\ntime_limit = none\nlocal_search = 0\npolish = 0\n"
      "version = " ZELKA_VERSION "\nseed = 99\ncommand_line = " ZELKA_BINARY
      " -G net.sif -H net.txt -o 'my out' -m ICS -p 3 -n 4 -f 2 -e 0.25 -t 2 --similarity hits.tsv -a 0.75 "
      "--seed 99 --skip-header --params run.params\n");
}

TEST(RunRecord, AClockSeededRunPrintsItsSeedAndIsRepeatedByIt) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  // The options both runs share. There is no --seed among them, so the first run takes its seed
  // from the clock, and no -o, so each run can add its own prefix.
  const std::vector<std::string> run = {"-G", "g.txt", "-H", "h.sif", "-m", "S3",       "-p", "12",
                                        "-n", "20",    "-t", "3",     "-d", "node.txt", "-a", "0.7"};
  std::vector<std::string> first = run;
  for (const char* a : {"-o", "first", "--params", "first.params"}) first.push_back(a);
  const zt::process_result a = zt::run_zelka(first, dir.path());
  ASSERT_EQ(a.status, 0) << a.err;
  // Must hold before the seed is cut out, since the positions below count on this beginning.
  ASSERT_TRUE(a.seed_line.starts_with("Seed: ")) << a.seed_line;
  // Drops the 6 characters of "Seed: " and the newline at the end: "Seed: 42\n" has 9 characters,
  // and 9 - 7 = 2 of them from position 6 are "42".
  const std::string seed = a.seed_line.substr(6, a.seed_line.size() - 7);
  // The newlines on both sides make this match a whole line, so a longer number that begins with
  // the same digits does not pass.
  EXPECT_NE(zt::read_file(dir / "first.params").find("\nseed = " + seed + "\n"), std::string::npos);

  std::vector<std::string> again = run;
  for (const std::string& x : {std::string("-o"), std::string("again"), std::string("--seed"), seed})
    again.push_back(x);
  const zt::process_result b = zt::run_zelka(again, dir.path());
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.seed_line, "");
  // Works without removing a line because run_zelka hands over the seed line apart from the rest
  // of the output.
  EXPECT_EQ(replace_all(b.out, "again_", "first_"), a.out);
  // The underscore in the prefix keeps first.params out; the second run writes no such file, and
  // the maps would differ.
  const auto first_files = results_of(dir.path(), "first_");
  EXPECT_EQ(first_files.size(), 5u);
  EXPECT_EQ(results_of(dir.path(), "again_"), first_files);
}

TEST(RunRecord, AParameterFileThatCannotBeWrittenStopsTheRunBeforeItsWork) {
  zt::temp_dir dir;
  write_formats(dir.path());
  // The empty output expected below shows that the folder is checked before the first network is
  // read, so a long run is not lost to a mistyped path.
  const zt::process_result r = zt::run_zelka(with_net({"--params", "no/such/folder/run.params"}), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Can't write the output of --params no/such/folder/run.params: folder 'no/such/folder' does not "
            "exist\n");
  // A parameter file that cannot be created in a folder that exists is refused as before.
  std::filesystem::create_directory(dir / "taken.params");
  const zt::process_result taken = zt::run_zelka(with_net({"--params", "taken.params"}), dir.path());
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.out, "");
  EXPECT_EQ(taken.err, "Error creating parameter file: taken.params\n");
}

// --- JSON ----------------------------------------------------------------------------------------

TEST(SummaryJson, HoldsWhatZelkaEvalJsonGivesForTheFinalAlignment) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  const zt::process_result run =
      zt::run_zelka({"-G",          "g.txt",    "-H", "h.sif", "-o",     "out", "-m",
                     "EC",          "-p",       "10", "-n",    "5",      "-f",  "0",
                     "-d",          "node.txt", "-a", "0.6",   "--seed", "21",  "--summary-json",
                     "summary.json"},
                    dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Evaluates the alignment file the run has just written, with the same networks and node data.
  // The weight -a is left out because the JSON holds no weighted score.
  const zt::process_result eval =
      run_eval({"-G", "g.txt", "-H", "h.sif", "-A", "out_final_alignment.txt", "-d", "node.txt", "--json"},
               dir.path());
  ASSERT_EQ(eval.status, 0) << eval.err;
  EXPECT_EQ(zt::read_file(dir / "summary.json"), eval.out);
  EXPECT_TRUE(eval.out.starts_with("{\"source_edges\": 60, \"conserved_edges\": ")) << eval.out;
  // A JSON parser takes it, where Debian's Python is at hand.
  if (fs::exists("/usr/bin/python3")) {
    // json.load fails on malformed text, and the assert on a number of keys other than 11; either
    // one ends Python with a status that is not 0.
    const zt::process_result parsed = zt::run_program(
        "/usr/bin/python3",
        {"-c", "import json,sys; d=json.load(open('summary.json')); assert len(d) == 11, d"}, dir.path());
    EXPECT_EQ(parsed.status, 0) << parsed.err;
  }
}

TEST(SummaryJson, WritesNullForARatioWithoutAValueAndRefusesAFileItCannotWrite) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r = zt::run_zelka(
      fixed_run("out", {"-G", "ab.txt", "-H", "apart.txt", "-i", "listab.txt", "--summary-json", "s.json"}),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // No induced edge means ICS is 0 / 0, which has no value and is written as null. EC and S3
  // divide by one edge and are a true 0.
  EXPECT_EQ(zt::read_file(dir / "s.json"),
            "{\"source_edges\": 1, \"conserved_edges\": 0, \"induced_edges\": 0, \"union_edges\": 1, \"EC\": "
            "0.000000, \"ICS\": null, \"S3\": 0.000000, \"node_score\": 0.000000, \"node_correctness\": "
            "1.000000, \"lccs_proteins\": 0, \"lccs_interactions\": 0}\n");

  // A missing folder is found before the run; a file that cannot be made in a folder that exists
  // (a folder in its place) after the final files.
  const zt::process_result early = zt::run_zelka(
      fixed_run("out", {"-G", "net.sif", "-H", "net.sif", "--summary-json", "no/s.json"}), dir.path());
  EXPECT_EQ(early.status, 1);
  EXPECT_EQ(early.out, "");
  EXPECT_EQ(early.err, "Can't write the output of --summary-json no/s.json: folder 'no' does not exist\n");
  // A folder in the place of the file passes the early check, because its parent exists; the
  // failure can come only when the file is opened.
  std::filesystem::create_directory(dir / "taken.json");
  const zt::process_result failed = zt::run_zelka(
      fixed_run("out", {"-G", "net.sif", "-H", "net.sif", "--summary-json", "taken.json"}), dir.path());
  // The status reports the failure although the alignment itself was finished and saved.
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "Couldn't open summary file: taken.json\n");
  // The final files came first and stay.
  EXPECT_TRUE(failed.out.ends_with(zt::result_lines("out"))) << failed.out;
}

TEST(EvalJson, IsOneObjectOfTheKeyValueLines) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  // The edges a-b and c-d are mapped onto each other's ends and stay conserved, 2 of 4, so EC is
  // 0.5. With 4 induced edges ICS is also 2 / 4, the union is 4 + 4 - 2 = 6, and S3 is 2 / 6. The
  // two conserved edges do not touch, so the largest common part has 2 proteins and 1 interaction.
  // No protein is mapped to itself, hence a node correctness of 0.
  zt::write_file(dir / "swap.txt", "a b\nb a\nc d\nd c\n");
  const zt::process_result text = run_eval({"-G", "net.sif", "-H", "big.sif", "-A", "swap.txt"}, dir.path());
  const zt::process_result json =
      run_eval({"-G", "net.sif", "-H", "big.sif", "-A", "swap.txt", "--json"}, dir.path());
  EXPECT_EQ(json.status, 0);
  // The option changes the form of the result on standard output, not the messages.
  EXPECT_EQ(json.err, text.err);
  EXPECT_EQ(
      text.out,
      "source_edges 4\nconserved_edges 2\ninduced_edges 4\nunion_edges 6\nEC 0.500000\nICS 0.500000\n"
      "S3 0.333333\nnode_score 0.000000\nnode_correctness 0.000000\nlccs_proteins 2\nlccs_interactions 1\n");
  EXPECT_EQ(json.out,
            "{\"source_edges\": 4, \"conserved_edges\": 2, \"induced_edges\": 4, \"union_edges\": 6, \"EC\": "
            "0.500000, \"ICS\": 0.500000, \"S3\": 0.333333, \"node_score\": 0.000000, \"node_correctness\": "
            "0.000000, \"lccs_proteins\": 2, \"lccs_interactions\": 1}\n");
}

TEST(EvalJson, RefusesBothNodeDataFilesAndAScaleWithoutATable) {
  zt::temp_dir dir;
  write_formats(dir.path());
  // A valid evaluation of the identity alignment. Each part below copies it and adds its own
  // options, so a refusal comes from what was added.
  const std::vector<std::string> base = {"-G", "net.sif", "-H", "net.sif", "-A", "id.txt"};
  std::vector<std::string> both = base;
  for (const char* a : {"-d", "node.txt", "--similarity", "hits.tsv"}) both.push_back(a);
  const zt::process_result r = run_eval(both, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zelka-eval: -d and --similarity are alternatives: give one node data file, not both.\n");
  std::vector<std::string> scale = base;
  for (const char* a : {"--similarity-scale", "none"}) scale.push_back(a);
  const zt::process_result s = run_eval(scale, dir.path());
  EXPECT_EQ(s.status, 1);
  EXPECT_EQ(s.err, "zelka-eval: --similarity-scale needs --similarity FILE.\n");
  std::vector<std::string> gz = base;
  // Index 1 is the value of -G, so the source network is compressed and the target network stays
  // plain. A change to the order of base has to be carried over here.
  gz[1] = "net.sif.gz";
  for (const char* a : {"--similarity", "hits.tsv.gz", "--json"}) gz.push_back(a);
  const zt::process_result packed = run_eval(gz, dir.path());
  EXPECT_EQ(packed.status, 0) << packed.err;
  // The compressed table gives (1 + 0.5 + 0.25 + 1) / 4 = 0.6875, and the identity keeps all 4
  // proteins and 4 interactions in one common part.
  EXPECT_TRUE(
      packed.out.ends_with("\"node_score\": 0.687500, \"node_correctness\": 1.000000, \"lccs_proteins\": 4, "
                           "\"lccs_interactions\": 4}\n"))
      << packed.out;
}

}  // namespace
