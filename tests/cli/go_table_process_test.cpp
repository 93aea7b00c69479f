// The built zelka-go-table binary: the table it writes, that zelka-eval reads it as a similarity
// table, and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_fixture.hpp"
#include "support/support.hpp"

namespace {

zt::process_result run_table(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
  return zt::run_program(ZELKA_GO_TABLE_BINARY, args, cwd);
}

// net.sif (a..d) onto big.sif (a..e); G's terms a {1, 2}, b {2 (IEA)}, c {3}; H's a {1}, b {2},
// c {2, 3}, e {9}.
void write_go_fixture(const std::filesystem::path& dir) {
  zt::write_run_fixture(dir);
  zt::write_file(dir / "g.txt", "a GO:0000001\na GO:0000002\nb GO:0000002 IEA\nc GO:0000003\n");
  zt::write_file(dir / "h.gaf",
                 "!gaf-version: 2.2\n"
                 "DB\tP1\ta\t\tGO:0000001\tref\tIDA\n"
                 "DB\tP2\tb\t\tGO:0000002\tref\tIDA\n"
                 "DB\tc\tCC\t\tGO:0000002\tref\tIDA\n"
                 "DB\tc\tCC\t\tGO:0000003\tref\tIDA\n"
                 "DB\tP5\te\t\tGO:0000009\tref\tIDA\n");
}

TEST(GoTable, WritesTheJaccardOfEveryPairSharingATerm) {
  zt::temp_dir dir;
  write_go_fixture(dir.path());
  const zt::process_result r =
      run_table({"-G", "net.sif", "-H", "big.sif", "--go", "g.txt", "h.gaf"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // a-a 1/2, a-b 1/2, a-c 1/3, b-b 1, b-c 1/2, c-c 1/2.
  EXPECT_EQ(
      r.out,
      "a\ta\t0.500000\na\tb\t0.500000\na\tc\t0.333333\nb\tb\t1.000000\nb\tc\t0.500000\nc\tc\t0.500000\n");
  EXPECT_EQ(r.err,
            "Graph net.sif read. 4 vertices, 4 edges.\nGraph big.sif read. 5 vertices, 5 edges.\n"
            "GO annotations g.txt read. 3 of 4 proteins annotated (4 protein-term pairs).\n"
            "GO annotations h.gaf read. 4 of 5 proteins annotated (5 protein-term pairs).\n"
            "GO similarity table: 6 pairs share a term.\n");

  const zt::process_result no_iea =
      run_table({"-G", "net.sif", "-H", "big.sif", "--go", "g.txt", "h.gaf", "--no-iea"}, dir.path());
  EXPECT_EQ(no_iea.status, 0);
  EXPECT_EQ(no_iea.out, "a\ta\t0.500000\na\tb\t0.500000\na\tc\t0.333333\nc\tc\t0.500000\n");

  // GO:0000002 is held by a and b in G and by b and c in H: above a limit of 1 it makes no pair,
  // but it still counts in a-a's score.
  const zt::process_result narrow = run_table(
      {"-G", "net.sif", "-H", "big.sif", "--go", "g.txt", "h.gaf", "--max-term-proteins", "1"}, dir.path());
  EXPECT_EQ(narrow.status, 0);
  EXPECT_EQ(narrow.out, "a\ta\t0.500000\nc\tc\t0.500000\n");

  // zelka-eval reads it as it is: the identity's node score is (1/2 + 1 + 1/2 + 0) / 4.
  zt::write_file(dir / "go.tsv", r.out);
  const zt::process_result eval =
      zt::run_program(ZELKA_EVAL_BINARY,
                      {"-G", "net.sif", "-H", "big.sif", "-A", "id.txt", "--similarity", "go.tsv",
                       "--similarity-scale", "none", "--go", "g.txt", "h.gaf"},
                      dir.path());
  EXPECT_EQ(eval.status, 0) << eval.err;
  EXPECT_NE(eval.out.find("\nnode_score 0.500000\n"), std::string::npos) << eval.out;
  EXPECT_NE(eval.out.find("\ngo_annotated_pairs 3\ngo_consistency 0.666667\ngo_sharing 1.000000\n"),
            std::string::npos)
      << eval.out;
}

TEST(GoTable, RefusesMissingOptionsAndBadFilesAndAnswersHelp) {
  zt::temp_dir dir;
  write_go_fixture(dir.path());
  const struct {
    std::vector<std::string> args;
    std::string err_start;
  } cases[] = {
      {{"-G", "net.sif", "-H", "big.sif"},
       "zelka-go-table: -G, -H and --go are required\nUsage: zelka-go-table"},
      {{"-G", "net.sif", "--go", "g.txt", "h.gaf"}, "zelka-go-table: -G, -H and --go are required\n"},
      {{"-G", "net.sif", "-H", "big.sif", "--go", "g.txt"},
       "zelka-go-table: --go needs two annotation files: --go G_ANNOTATIONS H_ANNOTATIONS\n"},
      {{"-G", "net.sif", "-H", "big.sif", "--go", "g.txt", "none.gaf"},
       "Graph net.sif read. 4 vertices, 4 edges.\nGraph big.sif read. 5 vertices, 5 edges.\n"
       "GO annotations g.txt read. 3 of 4 proteins annotated (4 protein-term pairs).\n"
       "Couldn't open annotation file: none.gaf\n"},
      {{"-x"}, ""},
      {{"-G", "net.sif", "-H", "big.sif", "--go", "g.txt", "h.gaf", "--max-term-proteins", "0"},
       "zelka-go-table: Invalid value for --max-term-proteins: 0 (a whole number, 1 or more)\n"},
      {{"-G", "net.sif", "-H", "big.sif", "--go", "g.txt", "h.gaf", "--max-term-proteins", "2x"},
       "zelka-go-table: Invalid value for --max-term-proteins: 2x (a whole number, 1 or more)\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.args.front());
    const zt::process_result r = run_table(k.args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(k.err_start)) << r.err;
  }
  const zt::process_result help = run_table({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(
      help.out.starts_with("Usage: zelka-go-table -G SOURCE -H TARGET --go G_ANNOTATIONS H_ANNOTATIONS"));
  const zt::process_result version = run_table({"--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "zelka-go-table " ZELKA_VERSION "\n");
}

}  // namespace
