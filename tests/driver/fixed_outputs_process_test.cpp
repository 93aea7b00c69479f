// Seeded runs on the example pair write exactly the bytes they wrote before the stop requests, the
// checkpoints and the writer through a temporary: every file and standard output, by size and
// CRC-32 (standard error, which is not a result, as text). A change that is meant to change these
// results (the search, the breeding) updates the table with the values of the new build and says
// so in its commit.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

// The expected print of one output, its name relative to the run's folder; "stdout" stands for the
// captured standard output instead of a file.
struct file_print {
  const char* name;
  std::size_t size;
  uint32_t crc;
};

struct fixed_run {
  const char* what;
  std::vector<std::string> args;
  // The list must be complete: a file left by the run but absent here fails the test, as does a
  // listed one that was not written. The two input files are added by the test and don't belong
  // here.
  std::vector<file_print> files;  // every file the run leaves, and "stdout"
  std::string err;                // standard error, which is not a result
};

// GoogleTest finds this overload by the argument's type and shows the short description in
// failures instead of a dump of the object.
void PrintTo(const fixed_run& r, std::ostream* os) { *os << r.what; }

// zlib's CRC-32 started from 0, the initial value for a new checksum. The length is narrowed to
// uInt, which is ample for outputs of a few kilobytes.
uint32_t crc_of(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

class FixedOutputs : public testing::TestWithParam<fixed_run> {};

// Runs each case in a fresh folder holding just the two networks, so whatever else is found there
// afterwards came from the run. Contents are checked file by file, then the set of names as a
// whole.
TEST_P(FixedOutputs, AreTheBytesOfTheEarlierBuild) {
  const fixed_run& run = GetParam();
  zt::temp_dir dir;
  const fs::path examples = ZELKA_EXAMPLES_DIR;
  fs::copy_file(examples / "source.txt", dir / "source.txt");
  fs::copy_file(examples / "target.sif", dir / "target.sif");
  // Shared by all cases; the prefix out is why the table's file names begin with "out_".
  std::vector<std::string> args = {"-G", "source.txt", "-H", "target.sif", "-o", "out"};
  args.insert(args.end(), run.args.begin(), run.args.end());
  const zt::process_result r = zt::run_zelka(args, dir.path());
  // Stops here on failure, since the reads below rely on files that only a completed run is sure
  // to leave.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, run.err);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  // Standard output is not in the folder listing, so its name is added by hand to match the
  // table's "stdout" entry.
  names.push_back("stdout");
  std::vector<std::string> expected_names = {"source.txt", "target.sif"};
  for (const file_print& f : run.files) {
    expected_names.push_back(f.name);
    const std::string bytes = std::string(f.name) == "stdout" ? r.out : zt::read_file(dir / f.name);
    // Size and checksum are checked separately, so a failure shows whether the length changed or
    // only the content.
    EXPECT_EQ(bytes.size(), f.size) << f.name;
    EXPECT_EQ(crc_of(bytes), f.crc) << f.name;
  }
  // The order of a directory listing is unspecified, so both lists are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(names, expected_names);
}

// Names follow the options: -m S3 -p 40 -n 30 gives out_S3_40_30_30.txt, the last number being the
// generation. With -n 12, -f 12 leaves twelve such files, one per generation. In the first two
// cases the last of them has the checksum of out_final_alignment.txt; in the quality case they
// differ (0xe7864534 and 0x7bf27153), because the polish runs on from generation 5.
INSTANTIATE_TEST_SUITE_P(
    ExamplePair, FixedOutputs,
    testing::Values(fixed_run{"plain",
                              {"-m", "S3", "-p", "40", "-n", "30", "--seed", "7", "-t", "2"},
                              {{"out_S3_40_30_30.txt", 8302, 0xa1e38024u},
                               {"out_final_alignment.txt", 8302, 0xa1e38024u},
                               {"out_final_stats.txt", 131, 0x7284a32cu},
                               {"out_final_visualize.sif", 930, 0xfa3714c4u},
                               {"out_stats.txt", 131, 0x3d313bf4u},
                               {"stdout", 525, 0x25e212b6u}},
                              ""},
                    fixed_run{"periodic",
                              {"-m", "EC", "-p", "30", "-n", "12", "-f", "12", "--seed", "11", "-t", "3"},
                              {{"out_EC_30_12_1.txt", 8302, 0x55fdd02cu},
                               {"out_EC_30_12_10.txt", 8302, 0x891cd4b5u},
                               {"out_EC_30_12_11.txt", 8302, 0x6f20ca23u},
                               {"out_EC_30_12_12.txt", 8302, 0xfe67dcb2u},
                               {"out_EC_30_12_2.txt", 8302, 0x55fdd02cu},
                               {"out_EC_30_12_3.txt", 8302, 0x55fdd02cu},
                               {"out_EC_30_12_4.txt", 8302, 0x55fdd02cu},
                               {"out_EC_30_12_5.txt", 8302, 0x9ef11603u},
                               {"out_EC_30_12_6.txt", 8302, 0xe37ce9a0u},
                               {"out_EC_30_12_7.txt", 8302, 0x4b123000u},
                               {"out_EC_30_12_8.txt", 8302, 0x4b123000u},
                               {"out_EC_30_12_9.txt", 8302, 0x6f20ca23u},
                               {"out_final_alignment.txt", 8302, 0xfe67dcb2u},
                               {"out_final_stats.txt", 131, 0x3e30c10cu},
                               {"out_final_visualize.sif", 420, 0x6b0b492fu},
                               {"out_stats.txt", 1563, 0xc390f1eau},
                               {"stdout", 1957, 0xf74cf3a9u}},
                              ""},
                    fixed_run{
                        "quality with a move budget",
                        {"-m", "ICS", "-p", "20", "-n", "5", "-f", "5", "--seed", "9", "--quality",
                         "--polish-moves", "30000", "-t", "2"},
                        {{"out_ICS_20_5_1.txt", 8302, 0x76c51b42u},
                         {"out_ICS_20_5_2.txt", 8302, 0xb1147857u},
                         {"out_ICS_20_5_3.txt", 8302, 0x801e4211u},
                         {"out_ICS_20_5_4.txt", 8302, 0xf7cc2b1au},
                         {"out_ICS_20_5_5.txt", 8302, 0xe7864534u},
                         {"out_final_alignment.txt", 8302, 0x7bf27153u},
                         {"out_final_stats.txt", 131, 0xdd27b1beu},
                         {"out_final_visualize.sif", 8610, 0x517d0bf9u},
                         {"out_stats.txt", 650, 0x250aaadcu},
                         {"stdout", 1044, 0xff310df6u}},
                        "Polish ended: move budget of 30000 moves per annealer used, from generation 5.\n"}),
    [](const testing::TestParamInfo<fixed_run>& info) {
      // Blanks become underscores to make a valid test name: "quality with a move budget" gives
      // "quality_with_a_move_budget".
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c) name += *c == ' ' ? '_' : *c;
      return name;
    });

}  // namespace
