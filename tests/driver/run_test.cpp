// In-process tests of the driver: statistics block, its file modes, diagnostics and the summary text.
#include "driver/run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>

#include "permutation/random.hpp"
#include "support/run_fixture.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

// A population of P = 2, E = 1 over two copies of a five-vertex network (identity alignments),
// its best member given the counts and scores of a case.
struct stats_fixture {
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  std::unique_ptr<population> pop;

  explicit stats_fixture(bool g_has_edges = true) {
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    const std::vector<std::pair<int32_t, int32_t>> edges = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}};
    G = zt::make_graph(names, g_has_edges ? edges : std::vector<std::pair<int32_t, int32_t>>{});
    H = zt::make_graph(names, edges);
    pop = population_malloc(2, 1, *G, *H, 1);
  }
  void set_best(int32_t conserved, int32_t induced, int32_t union_edges, float score, float node_score) {
    alignment& a = *pop->alignments[0];
    a.conserved_edges = conserved;
    a.induced_edges = induced;
    a.union_edges = union_edges;
    a.score = score;
    a.node_score = node_score;
    a.computed = 1;
  }
};

const std::string block7 =
    "generation 7\nscore 0.750000\nnode_score 0.250000\nEC_score 0.600000\nICS_score 0.750000\nS3_score "
    "0.500000\nnode_correctness 1.000000\n\n";

TEST(StatisticsBlock, GoesToStandardOutputAndToTheFile) {
  stats_fixture f;
  f.set_best(3, 4, 6, 0.75f, 0.25f);
  zt::temp_dir dir;
  const zt::captured c =
      zt::capture([&] { population_save_best_stats(7, *f.pop, (dir / "s.txt").string()); });
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.out, block7);
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(zt::read_file(dir / "s.txt"), block7);
}

TEST(StatisticsBlock, ReplacesTheFileForGenerationsMinusOneAndZeroAndAppendsOtherwise) {
  stats_fixture f;
  f.set_best(3, 4, 6, 0.75f, 0.25f);
  const std::string old = "earlier run\n";
  for (int32_t generation : {-1, 0, 1, 7, -2}) {
    zt::temp_dir dir;
    zt::write_file(dir / "s.txt", old);
    const zt::captured c =
        zt::capture([&] { population_save_best_stats(generation, *f.pop, (dir / "s.txt").string()); });
    const std::string block = "generation " + std::to_string(generation) + block7.substr(block7.find('\n'));
    EXPECT_EQ(c.out, block);
    const bool fresh = generation == -1 || generation == 0;
    EXPECT_EQ(zt::read_file(dir / "s.txt"), fresh ? block : old + block) << generation;
  }
}

TEST(StatisticsBlock, PrintsDivisionsByZeroAsThePlatformPrintsThem) {
  struct ratio_case {
    bool g_has_edges;
    int32_t conserved, induced, union_edges;
    std::string ratios;
  };
  const std::string nan = zt::zero_over_zero_text();
  const ratio_case cases[] = {
      {true, 0, 0, 5, "EC_score 0.000000\nICS_score " + nan + "\nS3_score 0.000000\n"},
      {true, 2, 0, 0, "EC_score 0.400000\nICS_score inf\nS3_score inf\n"},
      {false, 0, 3, 3, "EC_score " + nan + "\nICS_score 0.000000\nS3_score 0.000000\n"},
  };
  for (const ratio_case& rc : cases) {
    stats_fixture f(rc.g_has_edges);
    f.set_best(rc.conserved, rc.induced, rc.union_edges, 0.0f, 0.0f);
    zt::temp_dir dir;
    const zt::captured c =
        zt::capture([&] { population_save_best_stats(1, *f.pop, (dir / "s.txt").string()); });
    EXPECT_EQ(c.status, -1);
    EXPECT_NE(c.out.find(rc.ratios), std::string::npos) << c.out;
  }
}

TEST(StatisticsBlock, PrintsTheBlockBeforeReportingAFileThatCannotBeOpened) {
  stats_fixture f;
  f.set_best(3, 4, 6, 0.75f, 0.25f);
  zt::temp_dir dir;
  const std::string path = (dir / "missing" / "s.txt").string();
  const zt::captured c = zt::capture([&] { population_save_best_stats(7, *f.pop, path); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, block7 + "population_save_best_stats: Couldn't open file: " + path + "\n");
  EXPECT_EQ(c.err, "");
}

TEST(StatisticsBlock, ReportsAFullDiskAsAWriteFailure) {
  stats_fixture f;
  f.set_best(3, 4, 6, 0.75f, 0.25f);
  zt::temp_dir dir;
  fs::create_symlink("/dev/full", dir / "s.txt");
  const std::string path = (dir / "s.txt").string();
  for (int32_t generation : {-1, 3}) {
    const zt::captured c = zt::capture([&] { population_save_best_stats(generation, *f.pop, path); });
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(c.out.ends_with("population_save_best_stats: Couldn't write file: " + path + "\n")) << c.out;
  }
}

TEST(PopulationPrint, ListsEverySlotWithItsAddressPositionAndConservedEdges) {
  stats_fixture f;
  for (size_t i = 0; i < f.pop->alignments.size(); ++i)
    f.pop->alignments[i]->conserved_edges = 10 + int32_t(i);
  const zt::captured c = zt::capture([&] { population_print(*f.pop); });
  std::string expected;
  for (size_t i = 0; i < f.pop->alignments.size(); ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "EC %p %d: %d\n", static_cast<void*>(f.pop->alignments[i].get()), int(i),
                  10 + int(i));
    expected += line;
  }
  EXPECT_EQ(f.pop->alignments.size(), 3u);
  EXPECT_EQ(c.out, expected);
}

TEST(PopulationSaveBest, WritesTheBestAlignment) {
  stats_fixture f;
  zt::temp_dir dir;
  population_save_best(*f.pop, (dir / "best.txt").string());
  EXPECT_EQ(zt::read_file(dir / "best.txt"), "a a\nb b\nc c\nd d\ne e\n");
}

TEST(RunSimulation, LeavesExactlyTheClosingLineAndTheThreeResultLinesInTheSummary) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string list = (dir / "list.txt").string();
  const std::string prefix = (dir / "out").string();
  for (int round = 0; round < 2; ++round) {
    const zt::captured c = zt::capture([&] {
      run_simulation(net.c_str(), net.c_str(), list.c_str(), prefix.c_str(), 0, 1, 0, 2, 1, 1.0f, nullptr, 1);
    });
    ASSERT_EQ(c.status, -1) << c.err;
    EXPECT_EQ(zk_finalstr, "ZELKA++ has finished running.\n" + zt::result_lines(prefix));
    EXPECT_TRUE(c.out.ends_with(zt::identity_block(2) + zt::identity_block(-1) + zt::result_lines(prefix)));
  }
  EXPECT_EQ(zt::read_file(dir / "out_stats.txt"), zt::identity_block(2) + zt::identity_block(2));
}

TEST(RunSimulation, TakesAFrequencyAboveTheGenerationsAsOutputAfterEveryGeneration) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string list = (dir / "list.txt").string();
  const std::string prefix = (dir / "out").string();
  const zt::captured c = zt::capture([&] {
    run_simulation(net.c_str(), net.c_str(), list.c_str(), prefix.c_str(), 2, 1, 0, 2, 5, 1.0f, nullptr, 1);
  });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_TRUE(fs::exists(dir / "out_S3_1_2_1.txt"));
  EXPECT_TRUE(fs::exists(dir / "out_S3_1_2_2.txt"));
}

TEST(ProgressDuration, ShowsTenthsBelowAMinuteThenMinutesThenHours) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.0, "0.0s"},
      {3.24, "3.2s"},
      {59.94, "59.9s"},
      {59.96, "1m00s"},
      {125.0, "2m05s"},
      {3599.4, "59m59s"},
      {3599.6, "1h00m00s"},
      {7387.0, "2h03m07s"},
      {360000.0, "100h00m00s"},
      {-1.0, "0.0s"},
      {std::numeric_limits<double>::quiet_NaN(), "0.0s"},
  };
  for (const auto& c : cases) EXPECT_EQ(progress_duration_text(c.seconds), c.text) << c.seconds;
}

TEST(RunSimulation, FixesTheSeedForItsOwnRunOnlyAndGivesTheClockBackAfterwards) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string big = (dir / "big.sif").string();
  const std::string prefix = (dir / "out").string();
  run_extras extras;
  extras.seed = 12345u;
  std::string alignments[2];
  for (std::string& text : alignments) {
    const zt::captured c = zt::capture([&] {
      run_simulation(net.c_str(), big.c_str(), nullptr, prefix.c_str(), 0, 6, 3, 3, 0, 1.0f, nullptr, 2,
                     extras);
    });
    ASSERT_EQ(c.status, -1) << c.err;
    text = zt::read_file(dir / "out_final_alignment.txt");
  }
  EXPECT_EQ(alignments[0], alignments[1]);
  const auto before = static_cast<uint32_t>(std::time(nullptr));
  const uint32_t seconds = run_seed_seconds();
  const auto after = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);

  // Also when the run ends through zk_quit.
  const zt::captured failed = zt::capture([&] {
    run_simulation(big.c_str(), net.c_str(), nullptr, prefix.c_str(), 0, 6, 3, 3, 0, 1.0f, nullptr, 1,
                   extras);
  });
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(run_seed_seconds(), 12345u);
}

TEST(RunSimulation, WithDefaultExtrasWritesExactlyWhatThePlainRunWrites) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string list = (dir / "list.txt").string();
  const std::string prefix = (dir / "out").string();
  // Seeded alike and not by the clock, so neither prints a seed.
  run_seed_set(77u);
  const zt::captured plain = zt::capture([&] {
    run_simulation(net.c_str(), net.c_str(), list.c_str(), prefix.c_str(), 0, 1, 0, 2, 2, 1.0f, nullptr, 1);
  });
  const zt::captured extended = zt::capture([&] {
    run_simulation(net.c_str(), net.c_str(), list.c_str(), prefix.c_str(), 0, 1, 0, 2, 2, 1.0f, nullptr, 1,
                   run_extras{});
  });
  run_seed_set(std::nullopt);
  EXPECT_EQ(extended.status, plain.status);
  EXPECT_EQ(extended.out, plain.out);
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(extended.err, "");
  EXPECT_EQ(zt::read_file(dir / "out_stats.txt"),
            zt::identity_block(1) + zt::identity_block(2) + zt::identity_block(1) + zt::identity_block(2));
}

}  // namespace
