// scripts/plot-history.py on the history of a real run: a well-formed SVG with both curves and axes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/random_pair.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

const std::string script = ZELKA_SOURCE_DIR "/scripts/plot-history.py";

// Parses the SVG as XML and prints the number of polylines, then the texts of the axis labels.
const char* svg_check =
    "import sys, xml.etree.ElementTree as ET\n"
    "root = ET.parse(sys.argv[1]).getroot()\n"
    "ns = '{http://www.w3.org/2000/svg}'\n"
    "assert root.tag == ns + 'svg', root.tag\n"
    "print(len(root.findall(ns + 'polyline')))\n"
    "texts = [t.text for t in root.iter(ns + 'text')]\n"
    "print('generation' in texts, 'score' in texts, 'best' in texts, 'mean' in texts)\n";

TEST(PlotHistory, DrawsBestAndMeanScoreOfARunAsWellFormedSvg) {
  zt::temp_dir dir;
  if (zt::run_program("/usr/bin/env", {"python3", "-c", "pass"}, dir.path()).status != 0)
    GTEST_SKIP() << "python3 is not available";
  zt::write_random_pair(dir.path());
  const zt::process_result run = zt::run_zelka(
      {"-G", "g.txt", "-H", "h.sif", "-o", "out", "-m", "S3", "-p", "10", "-n", "20", "--history", "h.tsv"},
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err;

  const zt::process_result plot =
      zt::run_program("/usr/bin/env", {"python3", script, "h.tsv", "h.svg"}, dir.path());
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(plot.out, "");
  const zt::process_result check =
      zt::run_program("/usr/bin/env", {"python3", "-c", svg_check, "h.svg"}, dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "2\nTrue True True True\n");
}

TEST(PlotHistory, DrawsTwoRunsAgainstElapsedTimeWithTime) {
  zt::temp_dir dir;
  if (zt::run_program("/usr/bin/env", {"python3", "-c", "pass"}, dir.path()).status != 0)
    GTEST_SKIP() << "python3 is not available";
  zt::write_random_pair(dir.path());
  for (const char* name : {"a", "b"}) {
    const zt::process_result run = zt::run_zelka({"-G", "g.txt", "-H", "h.sif", "-o", name, "-m", "S3", "-p", "10",
                                                  "-n", "20", "--history", std::string(name) + ".tsv"},
                                                 dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const zt::process_result plot =
      zt::run_program("/usr/bin/env", {"python3", script, "--time", "a.tsv", "t.svg", "b.tsv"}, dir.path());
  ASSERT_EQ(plot.status, 0) << plot.err;
  const zt::process_result check =
      zt::run_program("/usr/bin/env",
                      {"python3", "-c",
                       "import sys, xml.etree.ElementTree as ET\n"
                       "root = ET.parse(sys.argv[1]).getroot()\n"
                       "ns = '{http://www.w3.org/2000/svg}'\n"
                       "texts = [t.text for t in root.iter(ns + 'text')]\n"
                       "print(len(root.findall(ns + 'polyline')), 'elapsed seconds' in texts)\n",
                       "t.svg"},
                      dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "4 True\n");
}

TEST(PlotHistory, RefusesAHistoryWithoutRows) {
  zt::temp_dir dir;
  if (zt::run_program("/usr/bin/env", {"python3", "-c", "pass"}, dir.path()).status != 0)
    GTEST_SKIP() << "python3 is not available";
  zt::write_file(
      dir / "empty.tsv",
      "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score\n");
  const zt::process_result plot =
      zt::run_program("/usr/bin/env", {"python3", script, "empty.tsv", "e.svg"}, dir.path());
  EXPECT_NE(plot.status, 0);
  EXPECT_EQ(plot.err, "empty.tsv: no rows\n");
}

}  // namespace
