// In-process tests of a watched run and of a run for a library caller: driver_run on networks in
// memory, without result files, with a watch that sees every row and can stop the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/text_output.hpp"
#include "driver/run.hpp"
#include "network/readers.hpp"
#include "support/random_graphs.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// Writes a random edge list of `vertices` names v0 .. and `edges` lines (with repeats and
// self-loops) to path.
void write_random_edge_list(const std::filesystem::path& path, uint32_t seed, int32_t vertices,
                            int32_t edges) {
  // Seeding the generator here makes the edges depend on the arguments alone, so every
  // watched_pair holds the same two networks and the runs of one test can be compared with each
  // other.
  std::mt19937 rng(seed);
  std::string text;
  for (auto [u, v] : zt::messy_edges(rng, vertices, edges)) {
    // An edge (3, 17) becomes the line "v3 v17".
    text += 'v';
    text += std::to_string(u);
    text += " v";
    text += std::to_string(v);
    text += '\n';
  }
  zt::write_file(path, text);
}

// A pair of random networks in a temporary folder, read as the run reads them, and the
// configuration of a seeded run over them (S3, P = 20, E = 10, 2 threads, no periodic output).
struct watched_pair {
  // Declared first and so destroyed last: the folder outlives the other members.
  zt::temp_dir dir;
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  run_config config;

  watched_pair() {
    write_random_edge_list(dir / "g.txt", 1, 30, 80);
    write_random_edge_list(dir / "h.txt", 2, 45, 140);
    // The capture keeps whatever the readers print out of the test's own output.
    const zt::captured read = zt::capture([this] {
      G = graph_read((dir / "g.txt").string());
      H = graph_read((dir / "h.txt").string());
    });
    // The paths are set although the graphs are already loaded, so that one configuration serves
    // both forms of driver_run: the one that reads the files and the one that is handed G and H.
    config.networks.source = (dir / "g.txt").string();
    config.networks.target = (dir / "h.txt").string();
    config.population.size = 20;
    config.population.elite = 10;
    config.search.generations = 15;
    config.search.threads = 2;
    // The fixed seed is what lets two separate runs be expected to give the same alignment.
    config.search.seed = 77u;
    config.output.prefix = (dir / "out").string();
    config.output.frequency = 0;
  }
};

TEST(LibraryRun, OnNetworksInMemoryWithoutResultsIsTheRunOfTheFilesAndWritesNothing) {
  watched_pair p;
  run_result from_files;
  p.config.output.history = (p.dir / "history.tsv").string();
  // This run from the files is the reference. A status of -1 means that the captured code returned
  // instead of ending the process; the assertion stops the test before from_files is used if it
  // did not.
  const zt::captured files = zt::capture([&] { from_files = driver_run(p.config); });
  ASSERT_EQ(files.status, -1) << files.err;
  const std::string history = zt::read_file(p.dir / "history.tsv");

  run_config library = p.config;
  library.output.results = false;
  // A prefix and a history name of their own keep the reference run's files from being taken for
  // this run's, which the check for library_final_stats.txt relies on.
  library.output.prefix = (p.dir / "library").string();
  library.output.history = (p.dir / "library.tsv").string();
  run_result in_memory;
  const zt::captured quiet = zt::capture([&] { in_memory = driver_run(library, *p.G, *p.H); });
  ASSERT_EQ(quiet.status, -1) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  EXPECT_FALSE(std::filesystem::exists(p.dir / "library_final_stats.txt"));
  EXPECT_EQ(in_memory.summary, "");
  EXPECT_FALSE(in_memory.stopped);
  EXPECT_EQ(in_memory.seed, 77u);
  EXPECT_EQ(in_memory.generations_run, from_files.generations_run);
  EXPECT_EQ(in_memory.best_permutation, from_files.best_permutation);
  EXPECT_EQ(in_memory.best.score, from_files.best.score);
  EXPECT_EQ(in_memory.best.s3, from_files.best.s3);
  // The history file is kept when one is named; apart from the times it is the same.
  const auto without_times = [](const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string row;
      int column = 0;
      // Column 1 is elapsed_seconds, which differs between two runs of the same seed. The fields
      // "5", "0.123", "0.4" give the row "5;0.4;".
      for (std::string field; std::getline(fields, field, '\t'); ++column)
        if (column != 1) row += field + ";";
      rows.push_back(row);
    }
    return rows;
  };
  EXPECT_EQ(without_times(zt::read_file(p.dir / "library.tsv")), without_times(history));
}

TEST(LibraryRun, WithoutResultsLeavesOutTheTimeLimitNotice) {
  watched_pair p;
  p.config.output.results = false;
  // Far more generations than 0.2 seconds allow, so the time limit is what ends the run; the last
  // check, of fewer than 1000000 generations, confirms it.
  p.config.search.generations = 1000000;
  p.config.search.time_limit = 0.2;
  run_result result;
  const zt::captured c = zt::capture([&] { result = driver_run(p.config, *p.G, *p.H); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(c.err, "");
  EXPECT_LT(result.generations_run, 1000000);
}

TEST(WatchedRun, TheWatchSeesTheHistoryRowOfEveryGenerationOnTheRunsThread) {
  watched_pair p;
  p.config.output.results = false;
  p.config.output.history = (p.dir / "history.tsv").string();
  std::vector<history_row> rows;
  bool elsewhere = false;
  const auto caller = std::this_thread::get_id();
  // Answering false lets the run go on. The locals captured by reference outlive the calls,
  // because driver_run returns before the test does.
  p.config.watch.poll = [&](run_phase phase, const history_row& row) {
    EXPECT_EQ(phase, run_phase::generations);
    // Once true the flag stays true, so a single call from another thread is enough to fail the
    // check after the run.
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
    rows.push_back(row);
    return false;
  };
  run_result result;
  const zt::captured c = zt::capture([&] { result = driver_run(p.config, *p.G, *p.H); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_FALSE(elsewhere);
  ASSERT_EQ(rows.size(), 16u);  // generation 0, then 1 .. 15
  // The file is rebuilt from the rows the watch received and compared as text, elapsed times
  // included: the watch must get the very values that are written, not a second measurement.
  std::string expected =
      "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score\n";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const history_row& r = rows[k];
    EXPECT_EQ(r.generation, static_cast<int32_t>(k));
    expected += text_format("%d\t%.3f\t%f\t%f\t%f\t%f\t%f\t%f\n", r.generation, r.elapsed_seconds,
                            static_cast<double>(r.best_score), r.mean_score, static_cast<double>(r.best_ec),
                            static_cast<double>(r.best_ics), static_cast<double>(r.best_s3),
                            static_cast<double>(r.best_node_score));
  }
  EXPECT_EQ(zt::read_file(p.dir / "history.tsv"), expected);
  // No polish is configured here, so the best of the last generation is also the final result.
  EXPECT_EQ(rows.back().best_score, result.best.score);
  EXPECT_EQ(rows.back().best_s3, result.best.s3);
}

TEST(WatchedRun, ATrueAnswerStopsTheGenerationsAndSkipsThePolish) {
  // Generation 0 is the row before any generation has run. All three values lie below the 15
  // generations of watched_pair, so the run cannot end by itself first.
  for (const int32_t stop_at : {0, 1, 6}) {
    watched_pair p;
    p.config.output.results = false;
    // A polish that was not skipped would take up to 30 seconds and break the 10-second bound
    // below.
    p.config.search.polish = 30.0;
    int32_t asked = 0;
    int32_t polish_rows = 0;
    p.config.watch.poll = [&](run_phase phase, const history_row& row) {
      if (phase == run_phase::polish) ++polish_rows;
      ++asked;
      // With stop_at 6 the answers for rows 0 to 5 are false and the one for row 6 is true: seven
      // calls, hence stop_at + 1 below. A further call after the true answer would raise the count
      // and fail the test.
      return row.generation == stop_at;
    };
    run_result result;
    const auto start = std::chrono::steady_clock::now();
    const zt::captured c = zt::capture([&] { result = driver_run(p.config, *p.G, *p.H); });
    ASSERT_EQ(c.status, -1) << c.err;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    EXPECT_TRUE(result.stopped) << stop_at;
    EXPECT_EQ(result.generations_run, stop_at);
    EXPECT_EQ(asked, stop_at + 1);
    EXPECT_EQ(polish_rows, 0);
  }
}

TEST(WatchedRun, ThePolishIsWatchedWithItsBestSoFarAndStopsSoonAfterATrueAnswer) {
  watched_pair p;
  p.config.output.results = false;
  p.config.search.generations = 3;
  p.config.search.polish = 30.0;
  std::vector<history_row> polish_rows;
  p.config.watch.poll = [&](run_phase phase, const history_row& row) {
    // False for these rows lets all three generations finish, so the polish is reached, and keeps
    // them out of polish_rows.
    if (phase == run_phase::generations) return false;
    polish_rows.push_back(row);
    // Only the twentieth polish row is answered with true. One more call would make the size 21,
    // so the later check for exactly 20 also shows that the watch is not asked again.
    return polish_rows.size() == 20;
  };
  run_result result;
  const auto start = std::chrono::steady_clock::now();
  const zt::captured c = zt::capture([&] { result = driver_run(p.config, *p.G, *p.H); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.generations_run, 3);
  ASSERT_EQ(polish_rows.size(), 20u);
  for (std::size_t k = 0; k < polish_rows.size(); ++k) {
    const history_row& r = polish_rows[k];
    // Polish rows keep the number of the last generation.
    EXPECT_EQ(r.generation, 3);
    // A polish row has no mean score. NaN is unequal even to itself, so it needs isnan rather than
    // a comparison.
    EXPECT_TRUE(std::isnan(r.mean_score));
    EXPECT_EQ(r.best_score, r.best_s3);  // S3 without a node matrix
    // The first row has no predecessor; from the second on, neither the best score nor the time
    // may fall.
    if (k > 0) {
      EXPECT_GE(r.best_score, polish_rows[k - 1].best_score);
      EXPECT_GE(r.elapsed_seconds, polish_rows[k - 1].elapsed_seconds);
    }
  }
  // The final measures are those of the polished alignment, scored afresh.
  EXPECT_GE(result.best.s3, polish_rows.back().best_s3);
}

}  // namespace
