// The built zelka binary: usage text, refusals in their order, the divisibility hint and exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.hpp"
#include "support/run_fixture.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

const std::string usage =
    "Usage: algorithm_name [options]\n\n"
    "Where options are:\n"
    "  -G <value>\n\tsource network\n"
    "  -H <value>\n\ttarget network\n"
    "  -i <value>\n\tinitial population (default: random)\n"
    "  -o <value>\n\toutput file\n"
    "  -m <value>\n\toptimizing measure, edge\n"
    "  -d <file name>\n\tnode comparison data file\n"
    "  -a <value>\n\tedge to node score weight (default: 1.0)\n"
    "  -p <value>\n\tpopulation size\n"
    "  -e <value>\n\tpercentage elite members (default: 0.5)\n"
    "  -n <value>\n\tnumber of generations\n"
    "  -f <value>\n\tfrequency of output (default: 1)\n"
    "  -t <value>\n\tnumber of threads to use\n"
    "  -h\n\tshow this help text\n";

const std::string hint = "You probably want the frequency of output to divide the number of generations.\n";
const std::string graphs =
    "Graph net.sif read. 4 vertices, 4 edges.\nGraph net.sif read. 4 vertices, 4 edges.\n";
const std::string reading = "Reading alignments from: list.txt\nAlignment ./id.txt read.\n";
const std::string finish = zt::identity_block(-1) + zt::result_lines("out");

struct invocation {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

void PrintTo(const invocation& c, std::ostream* os) { *os << c.what; }

std::vector<std::string> run(std::vector<std::string> extra) {
  std::vector<std::string> args = {"-G",       "net.sif", "-H",  "net.sif", "-i",
                                   "list.txt", "-o",      "out", "-m",      "EC"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

class Command : public testing::TestWithParam<invocation> {};

TEST_P(Command, WritesExactlyItsOutputAndEndsWithItsStatus) {
  const invocation& c = GetParam();
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  zt::write_file(dir / "diag.txt", "4 4\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n");
  zt::write_file(dir / "half.txt",
                 "4 4\n0.5 0.5 0.5 0.5\n0.5 0.5 0.5 0.5\n0.5 0.5 0.5 0.5\n0.5 0.5 0.5 0.5\n");
  const zt::process_result r = zt::run_zelka(c.args, dir.path());
  EXPECT_EQ(r.out, c.out) << c.what;
  EXPECT_EQ(r.err, c.err) << c.what;
  EXPECT_EQ(r.status, c.status) << c.what;
}

const char* alpha_msg = "edge-node weight value, alpha, needs to be between 0 and 1\n";
const char* elite_msg = "The ratio of elite members must be a real number between 0 and 1.\n";

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Command,
    testing::Values(
        invocation{"no arguments", {}, usage, "", 1}, invocation{"-h alone", {"-h"}, usage, "", 1},
        invocation{"-h among valid options", run({"-p", "1", "-n", "0", "-f", "0", "-h"}), usage, "", 1},
        invocation{"an operand only", {"foo"}, "", "ignored from 'foo' on: foo\nNetwork 1 undefined.\n", 1},
        invocation{"options after an operand", {"foo", "-G", "x"}, "",
                   "ignored from 'foo' on: foo -G x\nNetwork 1 undefined.\n", 1},
        invocation{"only the first failure", {"-G", "g", "-H", "h"}, "", "Output file name undefined.\n", 1},
        invocation{"no measure", {"-G", "g", "-H", "h", "-o", "o"}, "", "Optimizing measure undefined.\n", 1},
        invocation{"lower-case measure",
                   {"-G", "g", "-H", "h", "-o", "o", "-m", "ec"},
                   "",
                   "Unknown measure: ec\n",
                   1},
        invocation{"weight without node file", run({"-a", "1", "-p", "1", "-n", "0", "-f", "0"}), "",
                   "Node comparison data file needs to be specified using the -d option\n", 1},
        invocation{"weight -0.1", run({"-a", "-0.1", "-d", "diag.txt"}), "", alpha_msg, 1},
        invocation{"weight 1.5", run({"-a", "1.5", "-d", "diag.txt"}), "", alpha_msg, 1},
        invocation{"weight nan", run({"-a", "nan", "-d", "diag.txt"}), "", alpha_msg, 1},
        invocation{"population abc", run({"-p", "abc", "-n", "0"}), "",
                   "Population size must be specified as a positive integer.\n", 1},
        invocation{"no generations", run({"-p", "1"}), "",
                   "Number of generations must be specified a nonnegative integer.\n", 1},
        invocation{"elite nan", run({"-p", "1", "-n", "0", "-e", "nan"}), "", elite_msg, 1},
        invocation{"elite -0.5", run({"-p", "1", "-n", "0", "-e", "-0.5"}), "", elite_msg, 1},
        invocation{"elite 2", run({"-p", "1", "-n", "0", "-e", "2"}), "", elite_msg, 1},
        invocation{
            "n 0 with the default frequency", run({"-p", "1", "-n", "0"}), "",
            "Frequency of output must be a non-negative integer no more than the number of generations.\n",
            1},
        invocation{"hint before the thread refusal", run({"-p", "1", "-n", "10", "-f", "3", "-t", "0"}), hint,
                   "Number of threads must be a positive integer.\n", 1},
        invocation{"a completed run", run({"-p", "1", "-n", "0", "-f", "0"}), graphs + reading + finish, "",
                   0},
        invocation{"generations abc convert to 0", run({"-p", "1", "-n", "abc", "-f", "0"}),
                   graphs + reading + finish, "", 0},
        invocation{"n 10 with f 3 hints and writes after 3, 6 and 9", run({"-p", "1", "-n", "10", "-f", "3"}),
                   hint + graphs + reading + zt::identity_block(3) + zt::identity_block(6) +
                       zt::identity_block(9) + finish,
                   "", 0},
        invocation{"the last population size wins", run({"-p", "6", "-p", "1", "-n", "2", "-f", "2"}),
                   graphs + reading + zt::identity_block(1) + zt::identity_block(2) + finish, "", 0},
        invocation{
            "a node file without a weight keeps the weight 1",
            run({"-d", "diag.txt", "-p", "1", "-n", "0", "-f", "0"}),
            graphs + reading + zt::identity_block(-1, "1.000000", "1.000000") + zt::result_lines("out"), "",
            0},
        invocation{
            "weight 0 scores by the node matrix alone",
            run({"-a", "0", "-d", "half.txt", "-p", "1", "-n", "0", "-f", "0"}),
            graphs + reading + zt::identity_block(-1, "0.500000", "0.500000") + zt::result_lines("out"), "",
            0}),
    [](const testing::TestParamInfo<invocation>& info) { return "case" + std::to_string(info.index); });

TEST(Command, UnknownOptionsAreReportedByGetoptAndTheRunGoesOn) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r = zt::run_zelka(run({"-x", "-p", "1", "-n", "0", "-f", "0"}), dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("invalid option"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, graphs + reading + finish);
}

TEST(Command, AnswersHelpAndVersionOnStandardOutputWithStatusZero) {
  const std::string full_help = zt::capture([] { show_full_help(); }).out;
  const invocation cases[] = {
      {"--help", {"--help"}, full_help, "", 0},
      {"--help among options", run({"-p", "0", "--help"}), full_help, "", 0},
      {"--version", {"--version"}, "zelka " ZELKA_VERSION "\n", "", 0},
      {"a bad seed", run({"--seed", "-3"}), "", "Invalid value for --seed: -3\n", 1},
      {"a bad time limit", run({"--time-limit=0"}), "", "Invalid value for --time-limit: 0\n", 1},
  };
  zt::temp_dir dir;
  for (const invocation& c : cases) {
    const zt::process_result r = zt::run_zelka(c.args, dir.path());
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
  }
  EXPECT_TRUE(full_help.starts_with("Usage: zelka "));
}

}  // namespace

namespace {

// A completed run whose standard output cannot be written has lost its statistics and result
// lines: it must not end with status 0.
TEST(StandardOutput, ThatCannotBeWrittenMakesACompletedRunEndWithStatusOne) {
  zt::temp_dir dir;
  zt::write_file(dir / "net.sif", "a pp b c\nb pp c\nc pp d\n");
  const std::string run =
      std::string("'") + ZELKA_BINARY + "' -G net.sif -H net.sif -o out -m S3 -p 2 -n 1 > /dev/full";
  const zt::process_result full = zt::run_program("/bin/sh", {"-c", run}, dir.path());
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(zt::without_seed_line(full.err), "Error writing standard output: No space left on device\n");
  const zt::process_result fine = zt::run_program(
      "/bin/sh", {"-c", std::string("'") + ZELKA_BINARY + "' -G net.sif -H net.sif -o ok -m S3 -p 2 -n 1"},
      dir.path());
  EXPECT_EQ(fine.status, 0);
}

}  // namespace
