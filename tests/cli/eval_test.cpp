// In-process tests of zelka_eval_main: its results on standard output with the readers'
// announcements on standard error, its refusals and its help.
#include "cli/eval.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_fixture.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

int eval(std::vector<std::string> args) {
  args.insert(args.begin(), "zelka-eval");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return zelka_eval_main(static_cast<int>(args.size()), argv.data());
}

TEST(ZelkaEvalMain, PrintsTheResultsAndSendsTheAnnouncementsToStandardError) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string big = (dir / "big.sif").string();
  const std::string id = (dir / "id.txt").string();
  int status = -1;
  const zt::captured c = zt::capture([&] { status = eval({"-G", net, "-H", big, "-A", id}); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(
      c.out,
      "source_edges 4\nconserved_edges 4\ninduced_edges 4\nunion_edges 4\nEC 1.000000\nICS 1.000000\n"
      "S3 1.000000\nnode_score 0.000000\nnode_correctness 1.000000\nlccs_proteins 4\nlccs_interactions 4\n");
  EXPECT_EQ(c.err, "Graph " + net + " read. 4 vertices, 4 edges.\nGraph " + big +
                       " read. 5 vertices, 5 edges.\nAlignment " + id + " read.\n");
}

TEST(ZelkaEvalMain, RefusesMissingFilesAndAnswersHelpWithStatusZero) {
  int status = -1;
  const zt::captured missing = zt::capture([&] { status = eval({"-G", "g.txt"}); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err.substr(0, missing.err.find('\n') + 1), "zelka-eval: -G, -H and -A are required\n");
  const zt::captured help = zt::capture([&] { status = eval({"--help"}); });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(help.out.starts_with(
      "Usage: zelka-eval -G SOURCE -H TARGET -A ALIGNMENT [-d NODE_MATRIX | --similarity FILE]\n"
      "                  [--similarity-scale MODE] [--truth FILE]\n"
      "                  [--go G_ANNOTATIONS H_ANNOTATIONS [--no-iea]] [--skip-header] [--json]\n"
      "                  [--graphml FILE] [--unconserved FILE]\n"
      "                  [--min-score SCORE] [--biogrid-names NAMES] [--experimental-system-type TYPE]\n"
      "       zelka-eval --multi FILE [--similarity I J TABLE]... [--similarity-scale MODE]\n"
      "                  [--truth FILE] [--skip-header] [--json] [--min-score SCORE]\n"
      "                  [--biogrid-names NAMES] [--experimental-system-type TYPE] N1 N2 ... Nk\n"
      "       zelka-eval -h | --help | --version\n\n"))
      << help.out;
}

}  // namespace
