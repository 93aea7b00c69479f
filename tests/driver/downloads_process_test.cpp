// The programs on files laid out as the databases ship them: what they read from each and the
// counts they print (the figures of the formats page), run as a user runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/download_samples.hpp"
#include "support/gzip.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// One program run: the files to lay out, the command, and the start of what it must print. The
// cases below fill it by position, so the order of the fields matters.
struct download_case {
  const char* what;
  // Names are relative to the test's own directory, and the same names come back in args and in
  // the expected log lines, so a rename has to be made in all three.
  std::vector<std::pair<std::string, std::string>> files;  // name, content
  std::string program;
  std::vector<std::string> args;
  // Compared as a prefix, so it must begin with the very first line printed and may stop anywhere
  // after that. Left empty, it would match every output.
  std::string log_head;  // standard output and error joined, up to the search
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// download_case. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const download_case& c, std::ostream* os) { *os << c.what; }

// A short run of zelka on the networks, the rest of args before them.
std::vector<std::string> run_of(const std::string& g, const std::string& h, std::vector<std::string> rest) {
  // The seed is fixed, and the output name is relative, like the names of the networks.
  std::vector<std::string> args = {"-G", g,    "-H", h,    "-o", "out",    "-m",
                                   "S3", "-p", "4",  "-n", "2",  "--seed", "1"};
  // The extra options go after the fixed ones: {"--skip-header"} gives a command ending in --seed
  // 1 --skip-header.
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

// Carries only the parameter. Each case makes its own directory in the test body, so cases share
// no files.
class Download : public testing::TestWithParam<download_case> {};

TEST_P(Download, IsReadAsItComesWithItsCounts) {
  const download_case& c = GetParam();
  zt::temp_dir dir;
  // All inputs must be in place before the program starts, as args refers to them by name.
  for (const auto& [name, content] : c.files) zt::write_file(dir / name, content);
  const zt::process_result r = zt::run_program_logged(c.program, c.args, dir.path());
  // EXPECT rather than ASSERT, so a failed run still has its log compared, and both messages show
  // the whole output.
  EXPECT_EQ(r.status, 0) << r.out;
  // substr stops at the end of a shorter output, so a log cut short fails the comparison instead
  // of throwing.
  EXPECT_EQ(r.out.substr(0, c.log_head.size()), c.log_head) << r.out;
}

// Compressed once and used by both STRING cases, which therefore read the same bytes with and
// without the score cut.
const std::string string_yeast = zt::gzip_of(zt::string_links());
const std::string string_human = zt::gzip_of(zt::string_links("9606"));

// The counts of the cases check one another. STRING: 6 edges and 6 repeats make 12 links; with the
// cut, 3 edges, 3 repeats and 6 lines left out make 12 again. BioGRID: 5 edges, 1 repeat and 1
// self-interaction make 7 lines; the physical filter leaves 4, 1 and 1, with 1 line left out. A
// change to a sample in support therefore alters several heads. Tests are named by position, case0
// onwards, because a GoogleTest name cannot hold the spaces and commas of what; inserting a case
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Sources, Download,
    testing::Values(
        download_case{
            "STRING links with a score cut",
            {{"yeast.links.txt.gz", string_yeast}, {"human.links.txt.gz", string_human}},
            ZELKA_BINARY,
            run_of("yeast.links.txt.gz", "human.links.txt.gz", {"--skip-header", "--min-score", "700"}),
            "yeast.links.txt.gz: 6 lines scoring below 700 are left out (--min-score).\n"
            "Graph yeast.links.txt.gz read. 4 vertices, 3 edges.\n"
            "yeast.links.txt.gz: 3 repeated interactions and 0 self-interactions ignored.\n"
            "human.links.txt.gz: 6 lines scoring below 700 are left out (--min-score).\n"
            "Graph human.links.txt.gz read. 4 vertices, 3 edges.\n"
            "human.links.txt.gz: 3 repeated interactions and 0 self-interactions ignored.\n"},
        download_case{
            "STRING links and BLAST hits",
            {{"yeast.links.txt.gz", string_yeast},
             {"human.links.txt.gz", string_human},
             {"hits.tsv", zt::blast_hits()}},
            ZELKA_BINARY,
            run_of("yeast.links.txt.gz", "human.links.txt.gz",
                   {"--skip-header", "--similarity", "hits.tsv", "-a", "0.9"}),
            "yeast.links.txt.gz: the first line (protein1 protein2) looks like a header; it is skipped.\n"
            "Graph yeast.links.txt.gz read. 5 vertices, 6 edges.\n"
            "yeast.links.txt.gz: 6 repeated interactions and 0 self-interactions ignored.\n"
            "human.links.txt.gz: the first line (protein1 protein2) looks like a header; it is skipped.\n"
            "Graph human.links.txt.gz read. 5 vertices, 6 edges.\n"
            "human.links.txt.gz: 6 repeated interactions and 0 self-interactions ignored.\n"
            "hits.tsv: the first line (4932.YAL001C 9606.YAL001C 247.2) is a pair with a score; it is "
            "read as data, not skipped as a header.\n"
            "hits.tsv: 1 pair names proteins missing from G (first column) or H (second column); it is "
            "ignored.\n"
            "Similarity table hits.tsv read. 4 pairs.\n"},
        download_case{
            "BioGRID TAB3, physical interactions",
            {{"yeast.tab3.txt", zt::biogrid_tab3()}},
            ZELKA_BINARY,
            run_of("yeast.tab3.txt", "yeast.tab3.txt", {"--experimental-system-type", "physical"}),
            "yeast.tab3.txt: a BioGRID table; its proteins are the official symbols of columns 8 and 9.\n"
            "yeast.tab3.txt: 1 line of an experimental system type other than physical is left out "
            "(--experimental-system-type).\n"
            "Graph yeast.tab3.txt read. 7 vertices, 4 edges.\n"
            "yeast.tab3.txt: 1 repeated interactions and 1 self-interactions ignored.\n"},
        download_case{
            "IntAct PSI-MITAB 2.7",
            {{"intact.txt", zt::intact_mitab(true)}},
            ZELKA_BINARY,
            run_of("intact.txt", "intact.txt", {}),
            "intact.txt: a PSI-MITAB table; its proteins are the identifiers of columns 1 and 2 without "
            "their database prefix (uniprotkb:P49418 is read as P49418).\n"
            "intact.txt: 1 line names no protein in column 1 or 2 (a \"-\"); it is left out.\n"
            "Graph intact.txt read. 5 vertices, 4 edges.\n"
            "intact.txt: 1 repeated interactions and 0 self-interactions ignored.\n"},
        download_case{"a CSV network with quoted commas",
                      {{"net.csv", zt::quoted_csv()}},
                      ZELKA_BINARY,
                      run_of("net.csv", "net.csv", {"--skip-header"}),
                      "net.csv: the first line (protein_a protein_b) looks like a header; it is skipped.\n"
                      "Graph net.csv read. 4 vertices, 4 edges.\n"},
        download_case{
            "GO annotations of the BioGRID proteins",
            {{"yeast.tab3.txt", zt::biogrid_tab3()}, {"sgd.gaf", zt::gaf_sample()}},
            ZELKA_GO_TABLE_BINARY,
            {"-G", "yeast.tab3.txt", "-H", "yeast.tab3.txt", "--go", "sgd.gaf", "sgd.gaf"},
            "yeast.tab3.txt: a BioGRID table; its proteins are the official symbols of columns 8 and 9.\n"
            "Graph yeast.tab3.txt read. 8 vertices, 5 edges.\n"
            "yeast.tab3.txt: 1 repeated interactions and 1 self-interactions ignored.\n"
            "yeast.tab3.txt: a BioGRID table; its proteins are the official symbols of columns 8 and 9.\n"
            "Graph yeast.tab3.txt read. 8 vertices, 5 edges.\n"
            "yeast.tab3.txt: 1 repeated interactions and 1 self-interactions ignored.\n"
            "GO annotations sgd.gaf read. 6 of 8 proteins annotated (7 protein-term pairs).\n"
            "GO annotations sgd.gaf read. 6 of 8 proteins annotated (7 protein-term pairs).\n"
            "GO similarity table: 26 pairs share a term.\n"}),
    [](const testing::TestParamInfo<download_case>& info) { return "case" + std::to_string(info.index); });

// A TAB3 file read as before (its first two columns, the interaction ID and Entrez A, as if it were
// an edge list) gave 12 "proteins" of 7 lines; cut to the symbol columns, it is the same network.
TEST(DownloadBioGrid, GivesTheNetworkOfItsSymbolColumns) {
  zt::temp_dir dir;
  zt::write_file(dir / "yeast.tab3.txt", zt::biogrid_tab3());
  // cut splits on tabs, and tail -n +2 drops the header row, so symbols.txt is a bare edge list
  // that needs no --skip-header. The test stops here on failure, as the second run has nothing to
  // read without it.
  ASSERT_EQ(
      zt::run_program("/bin/sh", {"-c", "cut -f 8,9 yeast.tab3.txt | tail -n +2 > symbols.txt"}, dir.path())
          .status,
      0);
  // Each network is aligned with itself. Using its name for -o keeps the two results apart in the
  // one directory, and the equal seed leaves the input file as the only difference between the
  // runs.
  const auto args = [](const std::string& g) {
    return std::vector<std::string>{"-G", g,    "-H", g,    "-o", g,        "-m",
                                    "S3", "-p", "4",  "-n", "3",  "--seed", "2"};
  };
  const zt::process_result tab3 = zt::run_zelka(args("yeast.tab3.txt"), dir.path());
  const zt::process_result cut = zt::run_zelka(args("symbols.txt"), dir.path());
  // Both runs must have succeeded before their alignment files are worth comparing.
  ASSERT_EQ(tab3.status, 0) << tab3.err;
  ASSERT_EQ(cut.status, 0) << cut.err;
  // Whole files are compared, so the proteins need the same names and the same order, not just
  // equal counts.
  EXPECT_EQ(zt::read_file(dir / "yeast.tab3.txt_final_alignment.txt"),
            zt::read_file(dir / "symbols.txt_final_alignment.txt"));
  // Searched for anywhere in standard output, since other lines come before it. The 5 edges are
  // the 7 lines less 1 repeat and 1 self-interaction.
  EXPECT_NE(tab3.out.find("Graph yeast.tab3.txt read. 8 vertices, 5 edges.\n"), std::string::npos)
      << tab3.out;
}

}  // namespace
