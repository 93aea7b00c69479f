// scripts/plot-history.py on the history of a real run: a well-formed SVG with both curves and axes,
// drawn against time whenever the history holds rows of the polish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/random_pair.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

const std::string script = ZELKA_SOURCE_DIR "/scripts/plot-history.py";
// Debian's interpreter, with matplotlib (the python3 first on PATH may be another).
const std::string python = "/usr/bin/python3";

// Parses the SVG as XML and prints the ids of the drawn curves, then which texts it holds of
// "generation", "elapsed seconds", "score", "best score", "mean score" and "polish".
const char* svg_check =
    "import sys, xml.etree.ElementTree as ET\n"
    "root = ET.parse(sys.argv[1]).getroot()\n"
    "ns = '{http://www.w3.org/2000/svg}'\n"
    "assert root.tag == ns + 'svg', root.tag\n"
    "print(' '.join(sorted(g.get('id') for g in root.iter(ns + 'g') if g.get('id', '').startswith('curve-'))))\n"
    "texts = [t.text for t in root.iter(ns + 'text')]\n"
    "print([w in texts for w in ('generation', 'elapsed seconds', 'score', 'best score', 'mean score', 'polish')])\n";

bool plotting_available(const zt::temp_dir& dir) {
  return zt::run_program(python, {"-c", "import matplotlib"}, dir.path()).status == 0;
}

TEST(PlotHistory, DrawsBestAndMeanScoreOfARunAsWellFormedSvg) {
  zt::temp_dir dir;
  if (!plotting_available(dir)) GTEST_SKIP() << "matplotlib is not available to " << python;
  zt::write_random_pair(dir.path());
  const zt::process_result run = zt::run_zelka(
      {"-G", "g.txt", "-H", "h.sif", "-o", "out", "-m", "S3", "-p", "10", "-n", "20", "--history", "h.tsv"},
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err;

  const zt::process_result plot = zt::run_program(python, {script, "h.tsv", "h.svg"}, dir.path());
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(plot.out, "");
  const zt::process_result check = zt::run_program(python, {"-c", svg_check, "h.svg"}, dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "curve-best-0 curve-mean-0\n[True, False, True, True, True, False]\n");
}

// Every row of the polish carries the last generation's number: such a history is drawn against
// time, with the phases marked.
TEST(PlotHistory, DrawsAHistoryWithAPolishAgainstTimeWithItsPhases) {
  zt::temp_dir dir;
  if (!plotting_available(dir)) GTEST_SKIP() << "matplotlib is not available to " << python;
  zt::write_random_pair(dir.path());
  const zt::process_result run =
      zt::run_zelka({"-G", "g.txt", "-H", "h.sif", "-o", "out", "-m", "S3", "-p", "10", "-n", "3", "--seed", "2",
                     "--polish-moves", "200000", "--history", "h.tsv"},
                    dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(zt::read_file(dir / "h.tsv").find("\tpolish\t"), std::string::npos);
  const zt::process_result plot = zt::run_program(python, {script, "h.tsv", "h.svg"}, dir.path());
  ASSERT_EQ(plot.status, 0) << plot.err;
  const zt::process_result check = zt::run_program(python, {"-c", svg_check, "h.svg"}, dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "curve-best-0 curve-mean-0\n[False, True, True, True, True, True]\n");
}

TEST(PlotHistory, DrawsTwoRunsAgainstElapsedTimeWithTime) {
  zt::temp_dir dir;
  if (!plotting_available(dir)) GTEST_SKIP() << "matplotlib is not available to " << python;
  zt::write_random_pair(dir.path());
  for (const char* name : {"a", "b"}) {
    const zt::process_result run = zt::run_zelka({"-G", "g.txt", "-H", "h.sif", "-o", name, "-m", "S3", "-p", "10",
                                                  "-n", "20", "--history", std::string(name) + ".tsv"},
                                                 dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const zt::process_result plot = zt::run_program(python, {script, "--time", "a.tsv", "t.svg", "b.tsv"}, dir.path());
  ASSERT_EQ(plot.status, 0) << plot.err;
  const zt::process_result check = zt::run_program(python, {"-c", svg_check, "t.svg"}, dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  // Two runs are not shaded by phase; their legend names the files.
  EXPECT_EQ(check.out, "curve-best-0 curve-best-1 curve-mean-0 curve-mean-1\n[False, True, True, False, False, False]\n");
}

TEST(PlotHistory, RefusesAHistoryWithoutRows) {
  zt::temp_dir dir;
  if (!plotting_available(dir)) GTEST_SKIP() << "matplotlib is not available to " << python;
  zt::write_file(
      dir / "empty.tsv",
      "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score\n");
  const zt::process_result plot = zt::run_program(python, {script, "empty.tsv", "e.svg"}, dir.path());
  EXPECT_NE(plot.status, 0);
  EXPECT_EQ(plot.err, "empty.tsv: no rows\n");
  const zt::process_result missing = zt::run_program(python, {script, "none.tsv", "e.svg"}, dir.path());
  EXPECT_NE(missing.status, 0);
  EXPECT_EQ(missing.err, "[Errno 2] No such file or directory: 'none.tsv'\n");
}

}  // namespace
