// Tests of the parameter file: its lines in order, the optional lines, replacement and failures.
#include "driver/params.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/support.hpp"

using namespace zelka;

namespace {

// A record with every text set; the caller clears what a case leaves out.
zelkaparams full_record(const std::string& prefix) {
  // Static, so that the pointer taken with c_str() stays valid after the return even when the
  // caller passes a temporary. Each call overwrites it, so only the newest record may be used.
  static std::string stored;
  stored = prefix;
  zelkaparams p;
  p.source_graph_file = "yeast.gw";
  p.target_graph_file = "human.sif";
  p.output_file_prefix = stored.c_str();
  p.population_size = 200;
  p.number_of_generations = 1000;
  p.number_of_threads = 4;
  p.initial_population_file = "start/list.txt";
  // A quarter is exact in binary, so the six printed decimals are certain to be 0.250000.
  p.fraction_elite = 0.25f;
  p.output_frequency = 10;
  p.edge_node_weight = 1.0f;
  // Code 1 is the measure written as M, the one that brings the matrix line with it.
  p.node_optimizing_measure = 1;
  p.node_matrix_comparison_file = "blast.csv";
  p.edge_optimizing_measure = 1;
  return p;
}

struct layout {
  // Used only to describe the case in a failure message.
  const char* what;
  // When false, the test sets the initial file to null, and its line must then be absent rather
  // than empty.
  bool initial;
  int32_t node_measure;
  // The cases below expect 0 as EC, 1 as ICS and 2 as S3, and another code as its plain number.
  int32_t edge_measure;
  std::string expected_middle;  // the lines between output_file_prefix and edge_node_weight
};

// GoogleTest finds this through the argument's type, so it has to stay in the same namespace as
// layout. Without it, failures would show the raw bytes of the struct.
void PrintTo(const layout& l, std::ostream* os) { *os << l.what; }

// Only the TEST_P below uses this fixture. The plain tests further down share its name but have no
// parameter to ask for.
class ParameterFile : public testing::TestWithParam<layout> {};

TEST_P(ParameterFile, HoldsItsLinesInTheFileOrder) {
  const layout& l = GetParam();
  zt::temp_dir dir;
  // The prefix is a full path, which puts the file into the temporary folder and also appears in
  // the expected text.
  const std::string prefix = (dir / "out").string();
  zelkaparams p = full_record(prefix);
  if (!l.initial) p.initial_population_file = nullptr;
  p.node_optimizing_measure = l.node_measure;
  p.edge_optimizing_measure = l.edge_measure;

  const zt::captured c = zt::capture([&] { EXPECT_EQ(write_simulation_parameters(&p), 1); });
  // A status of -1 stands for a call that came back without ending the process; the failure tests
  // below rely on the same value.
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err, "");
  // Three lines stand before the middle part and six after it, so a middle of two lines gives 11,
  // three gives 12 and four gives 13, as the case names say. The whole text is compared, which
  // fixes order and number format as well.
  const std::string expected =
      "source_graph_file = yeast.gw\ntarget_graph_file = human.sif\noutput_file_prefix = " + prefix + "\n" +
      l.expected_middle +
      "edge_node_weight = 1.000000\npopulation_size = 200\nnumber_of_generations = "
      "1000\nfraction_elite = 0.250000\noutput_frequency = 10\nnumber_of_threads = 4\n";
  EXPECT_EQ(zt::read_file(dir / "out_params.txt"), expected);
}

// The cases are named by index because test names may not contain the blanks that the descriptions
// have.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParameterFile,
    testing::Values(layout{"eleven lines without initial file and matrix", false, 0, 0,
                           "edge_optimizing_measure = EC\nnode_optimizing_measure = Z\n"},
                    layout{"twelve lines with an initial file", true, 0, 1,
                           "initial_population_file = start/list.txt\nedge_optimizing_measure = "
                           "ICS\nnode_optimizing_measure = Z\n"},
                    layout{"twelve lines with a matrix", false, 1, 2,
                           "edge_optimizing_measure = S3\nnode_optimizing_measure = "
                           "M\nnode_matrix_comparison_file = blast.csv\n"},
                    layout{"thirteen lines with both", true, 1, 0,
                           "initial_population_file = start/list.txt\nedge_optimizing_measure = "
                           "EC\nnode_optimizing_measure = "
                           "M\nnode_matrix_comparison_file = blast.csv\n"},
                    layout{"a node measure other than 1 is Z", false, 2, 0,
                           "edge_optimizing_measure = EC\nnode_optimizing_measure = Z\n"},
                    layout{"an unknown edge measure code is written as its number", false, 0, 7,
                           "edge_optimizing_measure = 7\nnode_optimizing_measure = Z\n"}),
    [](const testing::TestParamInfo<layout>& info) { return "case" + std::to_string(info.index); });

TEST(ParameterFile, ASecondCallReplacesTheFile) {
  zt::temp_dir dir;
  zelkaparams p = full_record((dir / "run").string());
  ASSERT_EQ(write_simulation_parameters(&p), 1);
  // Read before the second call, which overwrites the same path.
  const std::string first = zt::read_file(dir / "run_params.txt");
  p.initial_population_file = nullptr;
  p.node_optimizing_measure = 0;
  ASSERT_EQ(write_simulation_parameters(&p), 1);
  const std::string second = zt::read_file(dir / "run_params.txt");
  EXPECT_NE(first, second);
  // The first file has 13 lines and the second must have 11. Had the second call appended, there
  // would be 24, and the dropped initial file would still be found.
  EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 11);
  EXPECT_EQ(second.find("initial_population_file"), std::string::npos);
}

TEST(ParameterFile, AMissingDirectoryIsReportedAndReturnsZeroWithoutEndingTheProcess) {
  zt::temp_dir dir;
  // The folder "missing" is never created, so opening the file fails whatever rights the test runs
  // with.
  const std::string prefix = (dir / "missing" / "out").string();
  zelkaparams p = full_record(prefix);
  // Starts at a value that is neither success nor failure, so a call that never returned cannot
  // look like a 0.
  int32_t result = -1;
  const zt::captured c = zt::capture([&] { result = write_simulation_parameters(&p); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err, "Error creating parameter file: " + prefix + "_params.txt\n");
}

TEST(ParameterFile, AFullDiskIsReportedAsAWriteFailureAndReturnsZero) {
  zt::temp_dir dir;
  // Opening /dev/full works but writing to it fails for lack of space. The link must bear the
  // exact name built from the prefix. Because output is buffered, the error may show only on
  // flushing or closing, so checking the opening alone would miss it.
  std::filesystem::create_symlink("/dev/full", dir / "full_params.txt");
  const std::string prefix = (dir / "full").string();
  zelkaparams p = full_record(prefix);
  int32_t result = -1;
  const zt::captured c = zt::capture([&] { result = write_simulation_parameters(&p); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.err, "Error writing parameter file: " + prefix + "_params.txt\n");
}

TEST(ParameterFile, APrefixLongerThan255CharactersIsKeptWhole) {
  zt::temp_dir dir;
  // File systems commonly limit one name to 255 bytes, so the length is spread over parts of 120,
  // 120 and 100 characters, with room left for the added "_params.txt".
  const std::filesystem::path deep = dir / std::string(120, 'a') / std::string(120, 'b');
  std::filesystem::create_directories(deep);
  const std::string prefix = (deep / std::string(100, 'c')).string();
  ASSERT_GT(prefix.size(), 255u);
  zelkaparams p = full_record(prefix);
  ASSERT_EQ(write_simulation_parameters(&p), 1);
  const std::string text = zt::read_file(prefix + "_params.txt");
  EXPECT_NE(text.find("output_file_prefix = " + prefix + "\n"), std::string::npos);
}

TEST(ParameterFile, UnsetTextsAreWrittenAsEmptyValues) {
  zt::temp_dir dir;
  zelkaparams p = full_record((dir / "bare").string());
  // The node measure stays at 1, so the matrix line is still due and is written with nothing after
  // the equals sign. A null initial file behaves differently: its line is left out.
  p.source_graph_file = nullptr;
  p.node_matrix_comparison_file = nullptr;
  ASSERT_EQ(write_simulation_parameters(&p), 1);
  const std::string text = zt::read_file(dir / "bare_params.txt");
  EXPECT_EQ(text.rfind("source_graph_file = \n", 0), 0u);
  EXPECT_NE(text.find("node_matrix_comparison_file = \n"), std::string::npos);
}

}  // namespace
