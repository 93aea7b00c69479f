// zelka-multi through the built binary: its refusals (each one line and status 1), a seeded run
// that repeats byte for byte and whose files zelka-eval scores as its statistics say, two networks
// scored as zelka scores them, a stop by signal that keeps the best, and checkpoints a run resumes
// from.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/download_samples.hpp"
#include "support/gzip.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

zt::process_result run_multi(const std::vector<std::string>& args, const fs::path& cwd) {
  return zt::run_program(ZELKA_MULTI_BINARY, args, cwd);
}

std::map<std::string, std::string> keys_of(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  for (std::string key, value; in >> key >> value;) keys[key] = value;
  return keys;
}

// The example pair and a third network: the source with every tenth interaction left out.
void write_networks(const fs::path& dir) {
  const fs::path examples = ZELKA_EXAMPLES_DIR;
  fs::copy_file(examples / "source.txt", dir / "source.txt");
  fs::copy_file(examples / "target.sif", dir / "target.sif");
  std::istringstream in(zt::read_file(dir / "source.txt"));
  std::string third;
  int line = 0;
  for (std::string text; std::getline(in, text);)
    if (++line % 10 != 0) third += text + "\n";
  zt::write_file(dir / "third.txt", third);
}

const std::vector<std::string> three = {"source.txt", "target.sif", "third.txt"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& networks = three) {
  args.insert(args.end(), networks.begin(), networks.end());
  return args;
}

TEST(MultiCommand, RefusesWhatItCannotRunWithOneLineAndStatusOne) {
  zt::temp_dir dir;
  write_networks(dir.path());
  zt::write_file(dir.path() / "s.txt", "a b 1\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-o", "r", "-p", "5", "-n", "1", "source.txt"}, "zelka-multi needs at least two networks: N1 N2 ... (1 given).\n"},
      {{"-p", "5", "-n", "1", "source.txt", "third.txt"}, "Output file name undefined.\n"},
      {with({"-o", "r", "-n", "1"}), "Population size must be specified as a positive integer.\n"},
      {with({"-o", "r", "-p", "5"}), "Number of generations must be specified a nonnegative integer.\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "-m", "XY"}), "Unknown measure: XY\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "-a", "0.5"}),
       "-a needs --similarity I J TABLE: without a table there is no node score to weigh.\n"},
      {with({"-o", "r", "--quality"}),
       "--quality without -n needs --time-limit SECONDS: the time limit then bounds the run.\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "-t", "0"}), "Number of threads must be a positive integer.\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "--slots", "0"}), "Invalid value for --slots: 0\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "--min-score", "high"}), "Invalid value for --min-score: high\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "--biogrid-names", "uniprot"}),
       "Invalid value for --biogrid-names: uniprot\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "--experimental-system-type", "both"}),
       "Invalid value for --experimental-system-type: both\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "--polsh", "3"}), "Unknown option: --polsh (did you mean --polish?)\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "--similarity", "1"}),
       "--similarity 1 source.txt target.sif: I and J are the networks' numbers, from 1.\n"},
      {{"-o", "r", "-p", "5", "-n", "1", "--similarity", "1", "2"},
       "--similarity takes three values: --similarity I J TABLE\n"},
      {with({"-o", "r", "-p", "5", "-n", "1", "--similarity", "1", "4", "s.txt"}),
       "--similarity 1 4 s.txt: the networks are numbered 1 to 3.\n"},
      {with({"-o", "r", "-p", "5", "-n", "1"}, {"source.txt", "target.sif", "source.txt"}),
       "The same network is given twice (networks 1 and 3: source.txt): give each network once.\n"},
      {with({"-o", "none/r", "-p", "5", "-n", "1"}),
       "Can't write the output of -o none/r: folder 'none' does not exist\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const zt::process_result r = run_multi(c.args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
  }
  // Checked once the networks are read: fewer slots than the largest network has proteins.
  const zt::process_result slots = run_multi(with({"-o", "r", "-p", "5", "-n", "1", "--slots", "700"}), dir.path());
  EXPECT_EQ(slots.status, 1);
  EXPECT_NE(slots.err.find("--slots 700 is fewer than the 1000 proteins of target.sif: every protein needs a slot of its own.\n"),
            std::string::npos)
      << slots.err;
  EXPECT_FALSE(fs::exists(dir.path() / "r_multi_alignment.tsv"));
}

// Networks as STRING and BioGRID ship them, read with zelka's filters: STRING's links above a
// score, BioGRID's physical interactions; zelka-eval --multi reads them alike.
TEST(MultiCommand, ReadsTheNetworksAsTheDatabasesShipThemWithZelkasFilters) {
  zt::temp_dir dir;
  zt::write_file(dir.path() / "yeast.links.txt.gz", zt::gzip_of(zt::string_links()));
  zt::write_file(dir.path() / "human.links.txt", zt::string_links("9606"));
  zt::write_file(dir.path() / "yeast.tab3.txt", zt::biogrid_tab3());
  const std::vector<std::string> networks = {"yeast.links.txt.gz", "human.links.txt", "yeast.tab3.txt"};
  const std::vector<std::string> filters = {"--skip-header", "--min-score", "700", "--experimental-system-type",
                                            "physical"};
  std::vector<std::string> args = {"-o", "db", "-p", "4", "-n", "1", "--seed", "2", "--polish-moves", "1000",
                                   "--no-progress", "--params", "db_params.txt"};
  args.insert(args.end(), filters.begin(), filters.end());
  const zt::process_result r = run_multi(with(args, networks), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Graph yeast.links.txt.gz read. 4 vertices, 3 edges.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Graph human.links.txt read. 4 vertices, 3 edges.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Graph yeast.tab3.txt read. 7 vertices, 4 edges.\n"), std::string::npos) << r.out;
  const std::string params = zt::read_file(dir.path() / "db_params.txt");
  EXPECT_NE(params.find("min_score = 700\n"), std::string::npos) << params;
  EXPECT_NE(params.find("experimental_system_type = physical\n"), std::string::npos) << params;
  const auto stats = keys_of(zt::read_file(dir.path() / "db_multi_stats.txt"));
  EXPECT_EQ(stats.at("slots"), "7");
  std::vector<std::string> eval_args = {"--multi", "db_multi_alignment.tsv"};
  eval_args.insert(eval_args.end(), filters.begin(), filters.end());
  const zt::process_result eval = zt::run_program(ZELKA_EVAL_BINARY, with(eval_args, networks), dir.path());
  ASSERT_EQ(eval.status, 0) << eval.err;
  EXPECT_EQ(eval.out, zt::read_file(dir.path() / "db_multi_stats.txt"));
}

TEST(MultiCommand, ASeededRunRepeatsByteForByteAndItsFilesScoreAsItsStatisticsSay) {
  zt::temp_dir dir;
  write_networks(dir.path());
  std::string first_stats;
  for (const char* prefix : {"a", "b"}) {
    const zt::process_result r = run_multi(
        with({"-o", prefix, "-p", "10", "-n", "5", "-t", "3", "--seed", "7", "--polish-moves", "200000", "--pairs",
              "--no-progress", "--params", std::string(prefix) + "_params.txt"}),
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string p = prefix;
    EXPECT_NE(r.out.find("Multiple alignment saved to " + p + "_multi_alignment.tsv\nStatistics saved to " + p +
                         "_multi_stats.txt\nPair alignment saved to " + p + "_pair_1_2_alignment.txt\n"),
              std::string::npos)
        << r.out;
  }
  EXPECT_EQ(zt::read_file(dir.path() / "a_multi_alignment.tsv"), zt::read_file(dir.path() / "b_multi_alignment.tsv"));
  // The run record names every network and the seed.
  const std::string params = zt::read_file(dir.path() / "a_params.txt");
  EXPECT_NE(params.find("networks = source.txt target.sif third.txt\n"), std::string::npos) << params;
  EXPECT_NE(params.find("polish_moves = 200000\n"), std::string::npos) << params;
  EXPECT_NE(params.find("seed = 7\n"), std::string::npos) << params;
  const std::string stats = zt::read_file(dir.path() / "a_multi_stats.txt");
  EXPECT_EQ(stats, zt::read_file(dir.path() / "b_multi_stats.txt"));
  // The multiple file through zelka-eval --multi gives the statistics.
  const zt::process_result eval =
      zt::run_program(ZELKA_EVAL_BINARY, with({"--multi", "a_multi_alignment.tsv"}), dir.path());
  ASSERT_EQ(eval.status, 0) << eval.err;
  EXPECT_EQ(eval.out, stats);
  // The whole pair (source -> target: every source protein aligned) through zelka-eval -A.
  const auto multi = keys_of(stats);
  EXPECT_EQ(multi.at("pair_1_2_aligned"), "593");
  const zt::process_result pair = zt::run_program(
      ZELKA_EVAL_BINARY, {"-G", "source.txt", "-H", "target.sif", "-A", "a_pair_1_2_alignment.txt"}, dir.path());
  ASSERT_EQ(pair.status, 0) << pair.err;
  const auto pairwise = keys_of(pair.out);
  for (const char* key : {"conserved_edges", "induced_edges", "union_edges", "EC", "ICS", "S3", "node_correctness"})
    EXPECT_EQ(pairwise.at(key), multi.at(std::string("pair_1_2_") + key)) << key;
  // The polish improves on the random start by far.
  EXPECT_GT(std::stod(multi.at("mean_S3")), 0.2);
}

TEST(MultiCommand, TwoNetworksScoreAsZelkaScoresTheSameAlignment) {
  zt::temp_dir dir;
  write_networks(dir.path());
  const zt::process_result r = run_multi(
      with({"-o", "two", "-p", "10", "-n", "2", "--seed", "3", "--polish-moves", "100000", "--pairs", "-m", "EC"},
           {"target.sif", "source.txt"}),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto multi = keys_of(zt::read_file(dir.path() / "two_multi_stats.txt"));
  // source.txt (network 2) is the smaller: the pair's source, zelka's G.
  const zt::process_result eval = zt::run_program(
      ZELKA_EVAL_BINARY, {"-G", "source.txt", "-H", "target.sif", "-A", "two_pair_2_1_alignment.txt"}, dir.path());
  ASSERT_EQ(eval.status, 0) << eval.err;
  const auto z = keys_of(eval.out);
  for (const char* key : {"source_edges", "conserved_edges", "induced_edges", "union_edges", "EC", "ICS", "S3"})
    EXPECT_EQ(z.at(key), multi.at(std::string("pair_2_1_") + key)) << key;
  EXPECT_EQ(multi.at("score"), z.at("EC"));
  EXPECT_EQ(multi.at("mean_S3"), z.at("S3"));
}

// SIGTERM during a --quality polish's star start (the pairwise searches onto the hub), SIGINT
// during the multiple polish: each ends the run with the best so far written out and status 0.
TEST(MultiCommand, AStopBySignalEndsThePolishWithTheBestSoFarWrittenOut) {
  zt::temp_dir dir;
  write_networks(dir.path());
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const std::string prefix = sig == SIGTERM ? "term" : "int";
    const std::vector<std::string> budget = sig == SIGTERM ? std::vector<std::string>{"--quality", "--time-limit", "60"}
                                                           : std::vector<std::string>{"-p", "10", "-n", "1", "--polish", "60"};
    std::vector<std::string> args = {"-o", prefix, "-t", "2", "--seed", "1", "--history", prefix + ".tsv"};
    args.insert(args.end(), budget.begin(), budget.end());
    zt::running_program run(ZELKA_MULTI_BINARY, with(args), dir.path());
    const fs::path history = dir.path() / (prefix + ".tsv");
    ASSERT_TRUE(run.wait_until([&] {
      if (!fs::exists(history)) return false;
      const std::string rows = zt::read_file(history);
      // The star start writes no rows: a moment after the first generation's row it is on.
      return sig == SIGTERM ? rows.find("\n1\t") != std::string::npos : rows.find("\tpolish\t") != std::string::npos;
    }));
    if (sig == SIGTERM) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.signal(sig);
    const zt::process_result r = run.finish(30.0);
    EXPECT_EQ(r.status, 0) << r.err;
    if (sig == SIGTERM) {
      EXPECT_NE(r.err.find("Polish ended by a stop request (SIGTERM) after "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(", from generation 1.\n"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find("Stopped by SIGINT during the polish ("), std::string::npos) << r.err;
    }
    const auto stats = keys_of(zt::read_file(dir.path() / (prefix + "_multi_stats.txt")));
    EXPECT_GT(std::stod(stats.at("score")), 0.001);
    // The alignment written is the one the statistics describe.
    const zt::process_result eval =
        zt::run_program(ZELKA_EVAL_BINARY, with({"--multi", prefix + "_multi_alignment.tsv"}), dir.path());
    EXPECT_EQ(eval.out, zt::read_file(dir.path() / (prefix + "_multi_stats.txt")));
  }
}

TEST(MultiCommand, WritesCheckpointsThatARunStartsFrom) {
  zt::temp_dir dir;
  write_networks(dir.path());
  const zt::process_result r = run_multi(
      with({"-o", "c", "-p", "10", "-n", "1", "--polish", "1.5", "--checkpoint", "0.3", "-t", "2", "--seed", "4"}),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(dir.path() / "c_multi_checkpoint_alignment.tsv"));
  const auto checkpoint = keys_of(zt::read_file(dir.path() / "c_multi_checkpoint_stats.txt"));
  const zt::process_result eval =
      zt::run_program(ZELKA_EVAL_BINARY, with({"--multi", "c_multi_checkpoint_alignment.tsv"}), dir.path());
  EXPECT_EQ(eval.out, zt::read_file(dir.path() / "c_multi_checkpoint_stats.txt"));
  // Started from the checkpoint, the first generation's best is at least the checkpoint's.
  const zt::process_result resumed = run_multi(
      with({"-o", "d", "-p", "10", "-n", "0", "--start", "c_multi_checkpoint_alignment.tsv", "--seed", "5"}),
      dir.path());
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  const auto after = keys_of(zt::read_file(dir.path() / "d_multi_stats.txt"));
  EXPECT_EQ(after.at("score"), checkpoint.at("score"));
  EXPECT_GT(std::stod(after.at("score")), 0.05);
}

}  // namespace
