// Result files whose write fails (a full disk, a folder in the way): the run ends with the writer's
// message and status 1, and every file written before the failure is intact.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/params.hpp"
#include "support/run_fixture.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace fs = std::filesystem;

namespace {

// A network of 600 vertices and 1200 edges (a ring with chords), large enough that its alignment
// file and conserved subgraph outgrow the output buffer: a full disk then fails inside the writes,
// not only when the file is closed.
constexpr int ring = 600;
std::string vertex_name(int i) { return "vertex_" + std::to_string(i % ring); }
std::string ring_sif() {
  std::string text;
  for (int i = 0; i < ring; ++i)
    text += vertex_name(i) + " pp " + vertex_name(i + 1) + " " + vertex_name(i + 7) + "\n";
  return text;
}
std::string ring_identity() {
  std::string text;
  for (int i = 0; i < ring; ++i) text += vertex_name(i) + " " + vertex_name(i) + "\n";
  return text;
}

void write_inputs(const fs::path& dir) {
  zt::write_file(dir / "ring.sif", ring_sif());
  zt::write_file(dir / "id.txt", ring_identity());
  zt::write_file(dir / "list.txt", "id.txt\n");
}

// The ring aligned onto itself from the identity with P = 1: every result is fixed.
std::vector<std::string> run_args(const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"-G", "ring.sif", "-H", "ring.sif", "-i", "list.txt",
                                   "-o", "out",      "-m", "EC",       "-p", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

const std::string opening =
    "Graph ring.sif read. 600 vertices, 1200 edges.\nGraph ring.sif read. 600 vertices, "
    "1200 edges.\nReading alignments from: list.txt\nAlignment ./id.txt read.\n";
// What a previous run with the same prefix left in the appended statistics file.
const std::string previous_stats = "generation 7\nscore 0.500000\n\n";
const std::string stats_line = "Final alignment statistics saved to out_final_stats.txt\n";
const std::string alignment_line = "Final alignment saved to out_final_alignment.txt\n";

struct failed_write {
  const char* what;
  std::vector<std::string> extra;    // -n and -f
  const char* blocked;               // the result file whose write fails
  bool full;                         // true: a link to /dev/full; false: a folder in its place
  std::string printed;               // standard output after the opening lines
  std::vector<int> stats_blocks;     // generations appended to out_stats.txt before the failure
  std::vector<std::string> written;  // files written before the failure, equal to a clean run's
  std::vector<std::string> never;    // result files that come after the failure
};

void PrintTo(const failed_write& f, std::ostream* os) { *os << f.what; }

class FailedWrite : public testing::TestWithParam<failed_write> {};

TEST_P(FailedWrite, EndsWithTheWritersMessageAndStatusOneAndLosesNothingWrittenBefore) {
  const failed_write& f = GetParam();
  if (f.full && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  zt::temp_dir clean;
  write_inputs(clean.path());
  ASSERT_EQ(zt::run_zelka(run_args(f.extra), clean.path()).status, 0);

  zt::temp_dir dir;
  write_inputs(dir.path());
  zt::write_file(dir / "out_stats.txt", previous_stats);
  if (f.full) {
    fs::create_symlink("/dev/full", dir / f.blocked);
  } else {
    fs::create_directory(dir / f.blocked);
  }
  const zt::process_result r = zt::run_zelka(run_args(f.extra), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, opening + f.printed);

  std::string stats = previous_stats;
  for (int generation : f.stats_blocks) stats += zt::identity_block(generation);
  EXPECT_EQ(zt::read_file(dir / "out_stats.txt"), stats);
  for (const auto& name : f.written)
    EXPECT_EQ(zt::read_file(dir / name), zt::read_file(clean / name)) << name;
  for (const auto& name : f.never) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

const std::vector<std::string> two_periods = {"-n", "2", "-f", "2"};
const std::vector<std::string> finals = {"out_final_stats.txt", "out_final_alignment.txt",
                                         "out_final_visualize.sif"};

INSTANTIATE_TEST_SUITE_P(
    ResultFiles, FailedWrite,
    testing::Values(
        failed_write{"the first periodic alignment on a full disk",
                     two_periods,
                     "out_EC_1_2_1.txt",
                     true,
                     "alignment_write: Couldn't write file: out_EC_1_2_1.txt\n",
                     {},
                     {},
                     {"out_EC_1_2_2.txt", finals[0], finals[1], finals[2]}},
        failed_write{"the second periodic alignment on a full disk",
                     two_periods,
                     "out_EC_1_2_2.txt",
                     true,
                     zt::identity_block(1) + "alignment_write: Couldn't write file: out_EC_1_2_2.txt\n",
                     {1},
                     {"out_EC_1_2_1.txt"},
                     finals},
        failed_write{"a folder in place of the second periodic alignment",
                     two_periods,
                     "out_EC_1_2_2.txt",
                     false,
                     zt::identity_block(1) + "alignment_write: Couldn't open file: out_EC_1_2_2.txt\n",
                     {1},
                     {"out_EC_1_2_1.txt"},
                     finals},
        failed_write{"the final alignment on a full disk",
                     two_periods,
                     "out_final_alignment.txt",
                     true,
                     zt::identity_block(1) + zt::identity_block(2) + zt::identity_block(-1) + stats_line +
                         "alignment_write: Couldn't write file: out_final_alignment.txt\n",
                     {1, 2},
                     {"out_EC_1_2_1.txt", "out_EC_1_2_2.txt", "out_final_stats.txt"},
                     {"out_final_visualize.sif"}},
        failed_write{"a folder in place of the final alignment",
                     {"-n", "0", "-f", "0"},
                     "out_final_alignment.txt",
                     false,
                     zt::identity_block(-1) + stats_line +
                         "alignment_write: Couldn't open file: out_final_alignment.txt\n",
                     {},
                     {"out_final_stats.txt"},
                     {"out_final_visualize.sif"}},
        failed_write{
            "the conserved subgraph on a full disk",
            two_periods,
            "out_final_visualize.sif",
            true,
            zt::identity_block(1) + zt::identity_block(2) + zt::identity_block(-1) + stats_line +
                alignment_line +
                "alignment_common_subgraph_write: Couldn't write file: out_final_visualize.sif\n",
            {1, 2},
            {"out_EC_1_2_1.txt", "out_EC_1_2_2.txt", "out_final_stats.txt", "out_final_alignment.txt"},
            {}},
        failed_write{"a folder in place of the conserved subgraph",
                     {"-n", "0", "-f", "0"},
                     "out_final_visualize.sif",
                     false,
                     zt::identity_block(-1) + stats_line + alignment_line +
                         "alignment_common_subgraph_write: Couldn't open file: out_final_visualize.sif\n",
                     {},
                     {"out_final_stats.txt", "out_final_alignment.txt"},
                     {}}),
    [](const testing::TestParamInfo<failed_write>& info) {
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// The parameter file is written by callers that hold a record, not by a run: its failure is
// reported and returned, and the caller goes on. A record whose texts outgrow the output buffer
// fails inside the write itself rather than when the file is closed.
TEST(ParameterFileWrite, FailingPartWayThroughIsReportedAndReturnsZeroWithoutEndingTheProcess) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  zt::temp_dir dir;
  fs::create_symlink("/dev/full", dir / "run_params.txt");
  const std::string prefix = (dir / "run").string();
  const std::string long_source(1 << 16, 's');
  zelkaparams p;
  p.source_graph_file = long_source.c_str();
  p.target_graph_file = "target.sif";
  p.output_file_prefix = prefix.c_str();
  p.population_size = 10;
  p.number_of_generations = 5;
  int32_t written = -1;
  const zt::captured c = zt::capture([&] { written = write_simulation_parameters(&p); });
  EXPECT_EQ(written, 0);
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err, "Error writing parameter file: " + prefix + "_params.txt\n");
}

}  // namespace
