// In-process tests of the driver: statistics block, its file modes, diagnostics and the summary text.
#include "driver/run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/progress.hpp"
#include "driver/results.hpp"
#include "support/run_fixture.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace fs = std::filesystem;

namespace {

// A population of P = 2, E = 1 over two copies of a five-vertex network (identity alignments),
// its best member given the counts and scores of a case.
struct stats_fixture {
  // pop is built over *G and *H. Members are destroyed in reverse order of declaration, so keeping
  // pop last means that it goes before the two networks.
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  std::unique_ptr<population> pop;

  explicit stats_fixture(bool g_has_edges = true) {
    // The five edges form a ring, and they are the denominator of EC in the blocks below. Without
    // edges in G that denominator is 0, which is what g_has_edges is for.
    const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
    const std::vector<std::pair<int32_t, int32_t>> edges = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}};
    G = zt::make_graph(names, g_has_edges ? edges : std::vector<std::pair<int32_t, int32_t>>{});
    H = zt::make_graph(names, edges);
    pop = population_malloc(2, 1, *G, *H, 1);
  }
  // Slot 0 is the best member. Only the counts and the two scores are set; the ratios are worked
  // out from the counts when the block is printed, so a case may combine counts that no real
  // alignment would have.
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

// This is the block for set_best(3, 4, 6, 0.75f, 0.25f): EC is 3 / 5 = 0.6 with the ring's five
// edges, ICS is 3 / 4 and S3 is 3 / 6. The score is printed as set, and the node correctness of 1
// comes from the identity alignment.
const std::string block7 =
    "generation 7\nscore 0.750000\nnode_score 0.250000\nEC_score 0.600000\nICS_score 0.750000\nS3_score "
    "0.500000\nnode_correctness 1.000000\n\n";

TEST(StatisticsBlock, GoesToStandardOutputAndToTheFile) {
  stats_fixture f;
  f.set_best(3, 4, 6, 0.75f, 0.25f);
  zt::temp_dir dir;
  const zt::captured c =
      zt::capture([&] { population_save_best_stats(7, *f.pop, (dir / "s.txt").string()); });
  // A status of -1 means that the captured call returned; a reported failure gives 1, as in the
  // tests with files that cannot be opened or written.
  EXPECT_EQ(c.status, -1);
  EXPECT_EQ(c.out, block7);
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(zt::read_file(dir / "s.txt"), block7);
}

TEST(StatisticsBlock, ReplacesTheFileForGenerationsMinusOneAndZeroAndAppendsOtherwise) {
  stats_fixture f;
  f.set_best(3, 4, 6, 0.75f, 0.25f);
  const std::string old = "earlier run\n";
  // -2 is here to show that the rule is not about the sign: -1 and 0 start the file anew, and the
  // other values keep the earlier text and add to it.
  for (int32_t generation : {-1, 0, 1, 7, -2}) {
    zt::temp_dir dir;
    zt::write_file(dir / "s.txt", old);
    const zt::captured c =
        zt::capture([&] { population_save_best_stats(generation, *f.pop, (dir / "s.txt").string()); });
    // Only the heading depends on the generation, so the rest of block7 is reused from its first
    // line break on.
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
  // In order: 0/5, 0/0 and 0/5; then 2/5, 2/0 and 2/0, where a nonzero count over zero prints
  // "inf"; then, with no edges in G, 0/0, 0/3 and 0/3. A zero denominator therefore reaches each
  // of the three ratios at least once.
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
  // The directory "missing" is not created, so the file cannot be opened. The block must already
  // be on standard output by then, with the message after it on the same stream.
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
  // -1 replaces the file and 3 appends to it, so both ways of opening are tried against a device
  // that accepts no data.
  for (int32_t generation : {-1, 3}) {
    const zt::captured c = zt::capture([&] { population_save_best_stats(generation, *f.pop, path); });
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(c.out.ends_with("population_save_best_stats: Couldn't write file: " + path + "\n")) << c.out;
  }
}

TEST(PopulationPrint, ListsEverySlotWithItsAddressPositionAndConservedEdges) {
  stats_fixture f;
  // The values 10, 11 and 12 differ from the positions 0, 1 and 2, so a mix-up of the two columns
  // would show.
  for (size_t i = 0; i < f.pop->alignments.size(); ++i)
    f.pop->alignments[i]->conserved_edges = 10 + int32_t(i);
  const zt::captured c = zt::capture([&] { population_print(*f.pop); });
  std::string expected;
  for (size_t i = 0; i < f.pop->alignments.size(); ++i) {
    // How %p looks is up to the platform, so the expected line is made with the same conversion
    // instead of a fixed text.
    char line[64];
    std::snprintf(line, sizeof line, "EC %p %d: %d\n", static_cast<void*>(f.pop->alignments[i].get()), int(i),
                  10 + int(i));
    expected += line;
  }
  // The population has P + E = 2 + 1 slots, and the listing covers all of them, not just the first
  // P.
  EXPECT_EQ(f.pop->alignments.size(), 3u);
  EXPECT_EQ(c.out, expected);
}

TEST(PopulationSaveBest, WritesTheBestAlignment) {
  stats_fixture f;
  zt::temp_dir dir;
  population_save_best(*f.pop, (dir / "best.txt").string());
  EXPECT_EQ(zt::read_file(dir / "best.txt"), "a a\nb b\nc c\nd d\ne e\n");
}

// The configuration of a run over the fixture's files, as the command line would make it.
run_config config_of(const std::string& source, const std::string& target, std::optional<std::string> initial,
                     const std::string& prefix, edge_measure measure, int32_t size, int32_t elite,
                     int32_t generations, int32_t frequency, int32_t threads) {
  // The seed is left unset, so a run takes it from the clock unless the test sets one. Without an
  // initial list the population starts at random.
  run_config config;
  config.networks.source = source;
  config.networks.target = target;
  config.population.initial = std::move(initial);
  config.population.size = size;
  config.population.elite = elite;
  config.search.measure = measure;
  config.search.generations = generations;
  config.search.threads = threads;
  config.output.prefix = prefix;
  config.output.frequency = frequency;
  return config;
}

TEST(DriverRun, ReturnsExactlyTheClosingLineAndTheThreeResultLinesAsItsSummary) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string list = (dir / "list.txt").string();
  const std::string prefix = (dir / "out").string();
  // The second round uses the same prefix, so it checks that the summary does not depend on files
  // left by the first, and that the periodic file gains one more block. Frequency 1 over two
  // generations gives a block for generation 2 alone.
  for (int round = 0; round < 2; ++round) {
    run_result result;
    const zt::captured c = zt::capture(
        [&] { result = driver_run(config_of(net, net, list, prefix, edge_measure::ec, 1, 0, 2, 1, 1)); });
    ASSERT_EQ(c.status, -1) << c.err;
    EXPECT_EQ(result.summary, "ZELKA++ has finished running.\n" + zt::result_lines(prefix));
    // The closing line belongs to the returned summary: on standard output the result lines follow
    // the final block directly.
    EXPECT_TRUE(c.out.ends_with(zt::identity_block(2) + zt::identity_block(-1) + zt::result_lines(prefix)));
  }
  EXPECT_EQ(zt::read_file(dir / "out_stats.txt"), zt::identity_block(2) + zt::identity_block(2));
}

TEST(DriverRun, ReturnsTheMeasuresAndThePermutationOfTheFinalBestAlignment) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string big = (dir / "big.sif").string();
  const std::string list = (dir / "list.txt").string();
  const std::string prefix = (dir / "out").string();
  run_result result;
  const zt::captured c = zt::capture(
      [&] { result = driver_run(config_of(net, big, list, prefix, edge_measure::s3, 1, 0, 3, 0, 1)); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(result.generations_run, 3);
  EXPECT_EQ(result.best.source_edges, 4);
  EXPECT_EQ(result.best.conserved_edges, 4);
  EXPECT_EQ(result.best.induced_edges, 4);
  EXPECT_EQ(result.best.union_edges, 4);
  EXPECT_EQ(result.best.score, 1.0f);
  EXPECT_EQ(result.best.ec, 1.0f);
  EXPECT_EQ(result.best.ics, 1.0f);
  EXPECT_EQ(result.best.s3, 1.0f);
  EXPECT_EQ(result.best.node_correctness, 1.0f);
  // The permutation has five entries, one for each vertex of big.sif, although net.sif has only
  // four vertices.
  EXPECT_EQ(result.best_permutation, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(DriverRun, TakesAFrequencyAboveTheGenerationsAsOutputAfterEveryGeneration) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string list = (dir / "list.txt").string();
  const std::string prefix = (dir / "out").string();
  const zt::captured c =
      zt::capture([&] { driver_run(config_of(net, net, list, prefix, edge_measure::s3, 1, 0, 2, 5, 1)); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_TRUE(fs::exists(dir / "out_S3_1_2_1.txt"));
  EXPECT_TRUE(fs::exists(dir / "out_S3_1_2_2.txt"));
}

TEST(ProgressDuration, ShowsTenthsBelowAMinuteThenMinutesThenHours) {
  // Rounding comes before the choice of form: 59.96 rounds to 60.0 and so becomes 1m00s, not
  // 60.0s, and 3599.6 becomes a full hour. 7387 is 2 * 3600 + 3 * 60 + 7. Hours are not folded
  // into days, and negative or undefined times show as zero.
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

TEST(DriverRun, TakesItsSeedFromTheConfigurationAndReportsTheSeedItUsed) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string big = (dir / "big.sif").string();
  const std::string prefix = (dir / "out").string();
  run_config config = config_of(net, big, std::nullopt, prefix, edge_measure::ec, 6, 3, 3, 0, 2);
  config.search.seed = 12345u;
  std::string alignments[2];
  for (std::string& text : alignments) {
    run_result result;
    const zt::captured c = zt::capture([&] { result = driver_run(config); });
    ASSERT_EQ(c.status, -1) << c.err;
    EXPECT_EQ(result.seed, 12345u);
    // The text is read at once, because the next round writes to the same file. Equal texts show
    // that the seed fixes the result with two threads as well.
    text = zt::read_file(dir / "out_final_alignment.txt");
  }
  EXPECT_EQ(alignments[0], alignments[1]);

  // Without a seed the run takes the clock's seconds and says which.
  config.search.seed.reset();
  run_result clocked;
  // The clock is read on both sides of the run, and the bounds include equality because the whole
  // run can fall within one second.
  const auto before = static_cast<uint32_t>(std::time(nullptr));
  const zt::captured c = zt::capture([&] { clocked = driver_run(config); });
  const auto after = static_cast<uint32_t>(std::time(nullptr));
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_GE(clocked.seed, before);
  EXPECT_LE(clocked.seed, after);
}

TEST(DriverRun, RunsTwiceWithTheSamePrefixAppendTheirPeriodicBlocks) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string list = (dir / "list.txt").string();
  const std::string prefix = (dir / "out").string();
  run_config config = config_of(net, net, list, prefix, edge_measure::ec, 1, 0, 2, 2, 1);
  // Seeded alike and not by the clock, so neither prints a seed.
  config.search.seed = 77u;
  const zt::captured first = zt::capture([&] { driver_run(config); });
  const zt::captured second = zt::capture([&] { driver_run(config); });
  EXPECT_EQ(second.status, first.status);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(second.err, "");
  // Each run adds its blocks for generations 1 and 2, so the file holds both runs although their
  // standard output is the same.
  EXPECT_EQ(zt::read_file(dir / "out_stats.txt"),
            zt::identity_block(1) + zt::identity_block(2) + zt::identity_block(1) + zt::identity_block(2));
}

TEST(DriverRun, RefusesASourceNetworkLargerThanTheTarget) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string big = (dir / "big.sif").string();
  run_config config =
      config_of(big, net, std::nullopt, (dir / "out").string(), edge_measure::ec, 6, 3, 3, 0, 1);
  config.search.seed = 1u;  // no "Seed: N" line in front of the message
  const zt::captured c = zt::capture([&] { driver_run(config); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err,
            "The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2\n");
}

TEST(DriverRun, RunsSideBySideOnTwoThreadsAsItRunsAlone) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string net = (dir / "net.sif").string();
  const std::string big = (dir / "big.sif").string();
  run_config configs[3];
  for (int k = 0; k < 3; ++k) {
    // Run 0 has one thread and runs 1 and 2 have two. Run 2 repeats run 1 under another prefix, to
    // be the one that runs alone. Separate prefixes keep runs at the same time from writing to the
    // same files.
    configs[k] = config_of(net, big, std::nullopt, (dir / ("out" + std::to_string(k))).string(),
                           edge_measure::s3, 12, 4, 20, 0, k == 0 ? 1 : 2);
    configs[k].search.seed = 2024u;
  }
  configs[2].output.prefix = (dir / "alone").string();
  run_result side_by_side[2];
  const zt::captured c = zt::capture([&] {
    std::thread first([&] { side_by_side[0] = driver_run(configs[0]); });
    std::thread second([&] { side_by_side[1] = driver_run(configs[1]); });
    // Both threads are joined inside the captured call, so the two runs are over before their
    // results are read and before configs[0] is changed.
    first.join();
    second.join();
  });
  ASSERT_EQ(c.status, -1) << c.err;
  run_result alone[2];
  // Without a new prefix the repeat of run 0 would overwrite out0's files, and the comparison
  // below would hold a file against itself.
  configs[0].output.prefix = (dir / "alone0").string();
  const zt::captured a = zt::capture([&] {
    alone[0] = driver_run(configs[0]);
    alone[1] = driver_run(configs[2]);
  });
  ASSERT_EQ(a.status, -1) << a.err;
  // Index 1 pairs run 1 with its twin, run 2. Both results and files are compared with exact
  // equality, so one run must not draw on the random state of the other.
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(side_by_side[k].best_permutation, alone[k].best_permutation) << k;
    EXPECT_EQ(side_by_side[k].best.score, alone[k].best.score) << k;
  }
  EXPECT_EQ(zt::read_file(dir / "out0_final_alignment.txt"),
            zt::read_file(dir / "alone0_final_alignment.txt"));
  EXPECT_EQ(zt::read_file(dir / "out1_final_alignment.txt"),
            zt::read_file(dir / "alone_final_alignment.txt"));
}

}  // namespace
