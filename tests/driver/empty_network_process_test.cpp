// A network without interactions is read and run as before (its counts, nan measures, status 0),
// and one warning line says so right after its size line, before the search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.hpp"

using namespace zelka;

namespace {

// Starts at the colon because each case puts the file name in front, as in "g.txt: the network has
// no proteins; ...".
const std::string no_proteins =
    ": the network has no proteins; every edge measure (EC, ICS, S3) will be undefined (nan).\n";
// Expected when vertices remain but no edge does, as with a network of self-interactions;
// no_proteins is for 0 vertices.
const std::string no_interactions =
    ": the network has no interactions; every edge measure (EC, ICS, S3) will be undefined (nan) or 0, "
    "whatever the alignment.\n";

// One pair of networks with the log both programs must begin with; the alignment text becomes
// a.txt, which is passed to zelka-eval alone.
struct empty_case {
  const char* what;
  const char* g_file;
  const char* g_text;
  const char* h_file;
  const char* h_text;
  const char* alignment;
  std::string log_head;  // the log up to the search
};

// Four vertices in a chain, so its size line reads 4 vertices, 3 edges and no warning follows it.
const char* const path_net = "a b\nb c\nc d\n";

class EmptyNetwork : public testing::TestWithParam<empty_case> {};

TEST_P(EmptyNetwork, IsNamedRightAfterItsSizeLineByZelkaAndZelkaEval) {
  const empty_case& c = GetParam();
  zt::temp_dir dir;
  zt::write_file(dir / c.g_file, c.g_text);
  zt::write_file(dir / c.h_file, c.h_text);
  zt::write_file(dir / "a.txt", c.alignment);
  const zt::process_result run = zt::run_program_logged(
      ZELKA_BINARY,
      {"-G", c.g_file, "-H", c.h_file, "-o", "out", "-m", "S3", "-p", "2", "-n", "1", "--seed", "1"},
      dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  // Only the head is compared, since the search goes on writing after it. A shorter log makes
  // substr return what there is, so the check fails without throwing.
  EXPECT_EQ(run.out.substr(0, c.log_head.size()), c.log_head) << run.out;
  // zelka-eval warns in the same words (its size lines go to standard error).
  const zt::process_result eval =
      zt::run_program(ZELKA_EVAL_BINARY, {"-G", c.g_file, "-H", c.h_file, "-A", "a.txt"}, dir.path());
  EXPECT_EQ(eval.status, 0) << eval.err;
  EXPECT_EQ(eval.err.substr(0, c.log_head.size()), c.log_head) << eval.err;
}

// In the last case H holds x x, y y and x x: two vertices, no edge and 3 self-interactions. The
// second x x counts as a self-interaction again, so the repeated count stays 0.
INSTANTIATE_TEST_SUITE_P(
    Networks, EmptyNetwork,
    testing::Values(empty_case{"an empty G", "g.txt", "", "h.txt", path_net, "",
                               "Graph g.txt read. 0 vertices, 0 edges.\ng.txt" + no_proteins +
                                   "Graph h.txt read. 4 vertices, 3 edges.\n"},
                    empty_case{"a G of comments only", "g.sif", "# nothing yet\n", "h.txt", path_net, "",
                               "Graph g.sif read. 0 vertices, 0 edges.\ng.sif" + no_proteins +
                                   "Graph h.txt read. 4 vertices, 3 edges.\n"},
                    empty_case{
                        "an H of self interactions only", "g.txt", "a a\na a\n", "h.txt", "x x\ny y\nx x\n",
                        "a x\n",
                        "Graph g.txt read. 1 vertices, 0 edges.\ng.txt: 0 repeated interactions and 2 "
                        "self-interactions ignored.\ng.txt" +
                            no_interactions +
                            "Graph h.txt read. 2 vertices, 0 edges.\nh.txt: 0 repeated interactions and 3 "
                            "self-interactions ignored.\nh.txt" +
                            no_interactions}),
    [](const testing::TestParamInfo<empty_case>& info) {
      // Test names may hold only letters, digits and underscores, so "an empty G" becomes
      // "an_empty_G"; a new description must keep to letters, digits and blanks, and be unique.
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c) name += *c == ' ' ? '_' : *c;
      return name;
    });

}  // namespace
