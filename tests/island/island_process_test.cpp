// zelka-mpi under mpirun: rank 0 alone writes, the files describe the best over all islands, a
// seeded job with meetings on fixed generations repeats exactly, and a failure on any rank ends
// the whole job with status 1 and its message printed once. Every job runs under a timeout, so a
// job that hangs fails its test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/random_pair.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

// The program, mpirun and its flags (as the build found them), and the wrapper that changes one
// rank's -G.
const std::string mpirun = ZELKA_MPIEXEC;
const std::string timeout_program = ZELKA_TIMEOUT_PROGRAM;
const std::string zelka_mpi = ZELKA_MPI_BINARY;
const std::string one_rank_wrapper = ZELKA_ONE_RANK;

std::vector<std::string> mpirun_flags() {
  std::vector<std::string> flags;
  std::istringstream in(ZELKA_MPIRUN_FLAGS);
  for (std::string word; in >> word;) flags.push_back(word);
  return flags;
}

struct job_result {
  zt::process_result process;
  double seconds = 0.0;
};

// Runs `mpirun -np ranks <program> args...` in cwd under a 60-second timeout; `environment` names
// variables (NAME=value) that mpirun hands to every rank.
job_result run_job(int ranks, const std::vector<std::string>& program_and_args, const fs::path& cwd,
                   const std::vector<std::string>& environment = {}) {
  std::vector<std::string> args = {"-k", "5", "60", mpirun};
  for (const std::string& flag : mpirun_flags()) args.push_back(flag);
  for (const std::string& variable : environment) {
    args.push_back("-x");
    args.push_back(variable);
  }
  args.push_back("-np");
  args.push_back(std::to_string(ranks));
  args.insert(args.end(), program_and_args.begin(), program_and_args.end());
  const auto start = std::chrono::steady_clock::now();
  job_result r;
  r.process = zt::run_program(timeout_program, args, cwd);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

job_result run_islands(int ranks, const std::vector<std::string>& args, const fs::path& cwd) {
  std::vector<std::string> all = {zelka_mpi};
  all.insert(all.end(), args.begin(), args.end());
  return run_job(ranks, all, cwd);
}

// A job of the random pair (g.txt onto h.sif) with prefix out and the given options appended.
std::vector<std::string> pair_job(std::vector<std::string> extra) {
  std::vector<std::string> args = {"-G", "g.txt", "-H", "h.sif", "-o", "out", "-m", "S3", "-p", "12"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

class IslandJob : public testing::Test {
 protected:
  void SetUp() override {
    if (access(mpirun.c_str(), X_OK) != 0) GTEST_SKIP() << "mpirun is missing";
    zt::write_random_pair(dir.path());
    zt::write_file(dir / "small.txt", "g0 g1\n");
  }
  // The same job of 3 ranks run twice, in folders a and b that each hold a copy of the pair.
  std::pair<job_result, job_result> run_twice(const std::vector<std::string>& args) {
    for (const char* folder : {"a", "b"}) {
      fs::create_directory(dir / folder);
      for (const char* name : {"g.txt", "h.sif"}) fs::copy_file(dir / name, dir / folder / name);
    }
    job_result a = run_islands(3, args, dir / "a");
    job_result b = run_islands(3, args, dir / "b");
    return {std::move(a), std::move(b)};
  }
  zt::temp_dir dir;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
    ++count;
  return count;
}

// The value text of each "key value" line (statistics blocks, zelka-eval's output).
std::map<std::string, std::string> values_of(const std::string& text) {
  std::map<std::string, std::string> values;
  for (const std::string& line : lines_of(text)) {
    const auto space = line.find(' ');
    if (space != std::string::npos) values[line.substr(0, space)] = line.substr(space + 1);
  }
  return values;
}

// Every regular file of dir by name, with its contents.
std::map<std::string, std::string> files_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = zt::read_file(entry.path());
  return files;
}

// text without the lines that only zelka-mpi prints ("Islands: ..." and "Island <r>: ...").
std::string without_island_lines(const std::string& text) {
  std::string kept;
  for (const std::string& line : lines_of(text))
    if (line.rfind("Island", 0) != 0) kept += line + "\n";
  return kept;
}

// The "best" value of each "Island <r>: best <value>, ..." line of standard output, by rank.
std::vector<double> island_bests(const std::string& out) {
  std::vector<double> bests;
  for (const std::string& line : lines_of(out)) {
    const std::string head = "Island " + std::to_string(bests.size()) + ": best ";
    if (line.rfind(head, 0) == 0) bests.push_back(std::stod(line.substr(head.size())));
  }
  return bests;
}

TEST_F(IslandJob, RankZeroAloneWritesAndTheFinalFilesDescribeTheBestOfAllIslands) {
  const job_result job =
      run_islands(3,
                  pair_job({"-n", "40", "-f", "4", "-t", "2", "--seed", "7", "--migrate-generations", "5",
                            "--history", "h.tsv", "--params", "p.txt", "--summary-json", "s.json"}),
                  dir.path());
  ASSERT_EQ(job.process.status, 0) << job.process.out << job.process.err;
  const std::string& out = job.process.out;

  // One rank's output: four periodic blocks and the final one, the result lines once.
  EXPECT_EQ(count_of(out, "generation -1\n"), 1u);
  EXPECT_EQ(count_of(out, "generation 10\n"), 1u);
  EXPECT_EQ(count_of(out, "Final alignment saved to out_final_alignment.txt\n"), 1u);
  EXPECT_EQ(count_of(out, "Graph g.txt read."), 1u);
  EXPECT_EQ(job.process.err, "");

  // Exactly the files of one run, each written once: four blocks in the appended statistics.
  const std::map<std::string, std::string> files = files_of(dir.path());
  std::vector<std::string> names;
  for (const auto& [name, text] : files) names.push_back(name);
  const std::vector<std::string> expected = {"g.txt",
                                             "h.sif",
                                             "h.tsv",
                                             "node.txt",
                                             "out_S3_12_40_10.txt",
                                             "out_S3_12_40_20.txt",
                                             "out_S3_12_40_30.txt",
                                             "out_S3_12_40_40.txt",
                                             "out_final_alignment.txt",
                                             "out_final_stats.txt",
                                             "out_final_visualize.sif",
                                             "out_stats.txt",
                                             "p.txt",
                                             "s.json",
                                             "small.txt"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(count_of(files.at("out_stats.txt"), "generation "), 4u);
  // The run record and the summary are rank 0's: the job's seed, the final best alignment.
  EXPECT_NE(files.at("p.txt").find("\nseed = 7\n"), std::string::npos) << files.at("p.txt");
  EXPECT_NE(files.at("p.txt").find("zelka-mpi -G g.txt"), std::string::npos) << files.at("p.txt");

  // zelka-eval of the final alignment gives the final statistics.
  const zt::process_result eval = zt::run_program(
      ZELKA_EVAL_BINARY, {"-G", "g.txt", "-H", "h.sif", "-A", "out_final_alignment.txt"}, dir.path());
  ASSERT_EQ(eval.status, 0) << eval.err;
  const auto measured = values_of(eval.out);
  const auto stats = values_of(files.at("out_final_stats.txt"));
  EXPECT_EQ(measured.at("EC"), stats.at("EC_score"));
  EXPECT_EQ(measured.at("ICS"), stats.at("ICS_score"));
  EXPECT_EQ(measured.at("S3"), stats.at("S3_score"));
  EXPECT_EQ(measured.at("node_correctness"), stats.at("node_correctness"));
  EXPECT_NE(files.at("s.json").find("\"S3\": " + stats.at("S3_score") + ","), std::string::npos)
      << files.at("s.json");

  // The final score is at least every island's own best, and it is one of them.
  const std::vector<double> bests = island_bests(out);
  ASSERT_EQ(bests.size(), 3u) << out;
  const double final_score = std::stod(stats.at("score"));
  EXPECT_GE(final_score, *std::max_element(bests.begin(), bests.end()));
  EXPECT_NE(out.find("Islands: 3, meetings: 10, bytes per meeting: 184\n"), std::string::npos) << out;

  // The history has a row at every meeting: generation 0, 5, ..., 40, the best never falling.
  const std::vector<std::string> rows = lines_of(files.at("h.tsv"));
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].substr(0, 11), "generation\t");
  double last = -1.0;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    std::istringstream row(rows[k]);
    int generation = 0;
    double elapsed = 0.0, best = 0.0;
    row >> generation >> elapsed >> best;
    EXPECT_EQ(generation, 5 * static_cast<int>(k - 1));
    EXPECT_GE(best, last);
    last = best;
  }
  EXPECT_LE(last, final_score);
}

TEST_F(IslandJob, WithoutASeedRankZeroNamesTheClockSeedOnce) {
  const job_result job = run_islands(3, pair_job({"-n", "4", "-f", "0"}), dir.path());
  ASSERT_EQ(job.process.status, 0) << job.process.err;
  EXPECT_EQ(count_of(job.process.err, "Seed: "), 1u) << job.process.err;
  EXPECT_EQ(job.process.err.rfind("Seed: ", 0), 0u) << job.process.err;
}

TEST_F(IslandJob, SeededJobWithMeetingsOnFixedGenerationsRepeatsByteForByte) {
  const std::vector<std::string> args = pair_job({"-n", "30", "-f", "3", "-t", "2", "--seed", "11",
                                                  "--migrate-generations", "4", "--local-search", "3"});
  const auto [a, b] = run_twice(args);
  ASSERT_EQ(a.process.status, 0) << a.process.err;
  ASSERT_EQ(b.process.status, 0) << b.process.err;
  const auto files_a = files_of(dir / "a");
  EXPECT_EQ(files_a, files_of(dir / "b"));
  EXPECT_EQ(files_a.size(), 2u + 3u + 4u);  // the networks, 3 periodic and 4 final files
  // The statistics on standard output repeat too; the island lines hold times, which do not.
  EXPECT_EQ(without_island_lines(a.process.out), without_island_lines(b.process.out));
}

// The islands meet during a polish with a move budget at fixed epochs (every N-th with
// --migrate-generations N): a seeded job repeats byte for byte, its final alignment is at least
// every island's own best, zelka-eval agrees with its statistics, and the history has a row at
// every meeting of the polish after those of the generations.
TEST_F(IslandJob, SeededJobMeetsDuringAPolishWithAMoveBudgetAndRepeatsByteForByte) {
  // 1.5 M moves per epoch: four epochs per annealer, a meeting after each.
  const std::vector<std::string> args =
      pair_job({"-n", "4", "-t", "2", "--seed", "5", "--polish-moves", "6000000", "--migrate-generations",
                "1", "--history", "h.tsv"});
  const auto [a, b] = run_twice(args);
  ASSERT_EQ(a.process.status, 0) << a.process.err;
  ASSERT_EQ(b.process.status, 0) << b.process.err;
  auto files_a = files_of(dir / "a");
  auto files_b = files_of(dir / "b");
  // The history holds times; every other file repeats.
  const std::string history = files_a.at("h.tsv");
  files_a.erase("h.tsv");
  files_b.erase("h.tsv");
  EXPECT_EQ(files_a, files_b);
  EXPECT_EQ(without_island_lines(a.process.out), without_island_lines(b.process.out));
  // Meetings at generations 0 .. 4, after each of the polish's four epochs, and before the final files.
  EXPECT_NE(a.process.out.find("Islands: 3, meetings: 10, bytes per meeting: 184\n"), std::string::npos)
      << a.process.out;

  const zt::process_result eval = zt::run_program(
      ZELKA_EVAL_BINARY, {"-G", "g.txt", "-H", "h.sif", "-A", "out_final_alignment.txt"}, dir / "a");
  ASSERT_EQ(eval.status, 0) << eval.err;
  const auto measured = values_of(eval.out);
  const auto stats = values_of(files_a.at("out_final_stats.txt"));
  EXPECT_EQ(measured.at("EC"), stats.at("EC_score"));
  EXPECT_EQ(measured.at("ICS"), stats.at("ICS_score"));
  EXPECT_EQ(measured.at("S3"), stats.at("S3_score"));
  EXPECT_EQ(measured.at("node_correctness"), stats.at("node_correctness"));
  const std::vector<double> bests = island_bests(a.process.out);
  ASSERT_EQ(bests.size(), 3u) << a.process.out;
  const double final_score = std::stod(stats.at("score"));
  EXPECT_GE(final_score, *std::max_element(bests.begin(), bests.end()));

  // The header, five rows of the generations, four of the polish (generation 4), the best never
  // falling; in zelka's columns for the same options, with the phase of each row.
  const std::vector<std::string> rows = lines_of(history);
  ASSERT_EQ(rows.size(), 1u + 5u + 4u) << history;
  const zt::process_result single =
      zt::run_zelka({"-G", "g.txt", "-H", "h.sif", "-o", "one", "-m", "S3", "-p", "12", "-n", "4", "-t", "2",
                     "--seed", "5", "--polish-moves", "6000000", "--history", "one.tsv"},
                    dir / "a");
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(rows[0], lines_of(zt::read_file(dir / "a" / "one.tsv"))[0]);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    std::vector<std::string> fields;
    std::istringstream row(rows[k]);
    for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 13u) << rows[k];
    EXPECT_EQ(fields[8], k <= 5 ? "ga" : "polish") << rows[k];
  }
  double last = -1.0;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    std::istringstream row(rows[k]);
    int generation = 0;
    double elapsed = 0.0, best = 0.0;
    row >> generation >> elapsed >> best;
    EXPECT_EQ(generation, static_cast<int>(std::min<std::size_t>(k - 1, 4)));
    EXPECT_GE(best, last);
    last = best;
  }
  EXPECT_LE(last, final_score);
}

// A --quality polish under a move budget: from 60% of it the islands move only the proteins their
// best alignments disagree on. The job still repeats byte for byte for a seed, and its final files
// describe the best alignment of all islands, scored afresh.
TEST_F(IslandJob, SeededQualityJobHoldsWhatTheIslandsAgreeOnAndRepeatsByteForByte) {
  // Ten epochs of 1.5 M moves, a meeting after every second one.
  const std::vector<std::string> args = pair_job({"-n", "1", "-t", "1", "--seed", "7", "--quality",
                                                  "--polish-moves", "15000000", "--migrate-generations", "2"});
  const auto [a, b] = run_twice(args);
  ASSERT_EQ(a.process.status, 0) << a.process.err;
  ASSERT_EQ(b.process.status, 0) << b.process.err;
  const auto files_a = files_of(dir / "a");
  EXPECT_EQ(files_a, files_of(dir / "b"));
  EXPECT_EQ(without_island_lines(a.process.out), without_island_lines(b.process.out));
  const zt::process_result eval = zt::run_program(
      ZELKA_EVAL_BINARY, {"-G", "g.txt", "-H", "h.sif", "-A", "out_final_alignment.txt"}, dir / "a");
  ASSERT_EQ(eval.status, 0) << eval.err;
  const auto measured = values_of(eval.out);
  const auto stats = values_of(files_a.at("out_final_stats.txt"));
  EXPECT_EQ(measured.at("S3"), stats.at("S3_score"));
  EXPECT_EQ(measured.at("EC"), stats.at("EC_score"));
  const std::vector<double> bests = island_bests(a.process.out);
  ASSERT_EQ(bests.size(), 3u) << a.process.out;
  EXPECT_GE(std::stod(stats.at("score")), *std::max_element(bests.begin(), bests.end()));
}

// With a wall-time polish the ranks end it together at a meeting (no rank waits for another that
// has ended it): the job ends, about when the polish's time is up, with the best of all islands.
TEST_F(IslandJob, JobWithAPolishOfWallTimeEndsItTogether) {
  const job_result job = run_islands(
      3, pair_job({"-n", "2", "-t", "2", "--seed", "3", "--polish", "1.2", "--migrate", "0.5"}), dir.path());
  ASSERT_EQ(job.process.status, 0) << job.process.err;
  EXPECT_LT(job.seconds, 30.0);
  const std::vector<double> bests = island_bests(job.process.out);
  ASSERT_EQ(bests.size(), 3u) << job.process.out;
  const auto stats = values_of(zt::read_file(dir / "out_final_stats.txt"));
  EXPECT_GE(std::stod(stats.at("score")), *std::max_element(bests.begin(), bests.end()));
  // Meetings at generations 0 .. 2, at least one in the polish, and before the final files.
  const std::string head = "Islands: 3, meetings: ";
  const auto at = job.process.out.find(head);
  ASSERT_NE(at, std::string::npos) << job.process.out;
  EXPECT_GE(std::stoi(job.process.out.substr(at + head.size())), 5) << job.process.out;
}

TEST_F(IslandJob, OneRankRunsExactlyAsZelkaWithTheSameSeed) {
  fs::create_directory(dir / "z");
  for (const char* name : {"g.txt", "h.sif"}) fs::copy_file(dir / name, dir / "z" / name);
  const std::vector<std::string> args =
      pair_job({"-n", "25", "-f", "5", "-t", "3", "--seed", "5", "--local-search", "2"});
  const job_result job = run_islands(1, args, dir.path());
  const zt::process_result plain = zt::run_zelka(args, dir / "z");
  ASSERT_EQ(job.process.status, 0) << job.process.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(files_of(dir.path()).at("out_final_alignment.txt"),
            files_of(dir / "z").at("out_final_alignment.txt"));
  auto islands = files_of(dir.path());
  auto alone = files_of(dir / "z");
  islands.erase("node.txt");
  islands.erase("small.txt");
  EXPECT_EQ(islands, alone);
  EXPECT_EQ(without_island_lines(job.process.out), plain.out);
}

TEST_F(IslandJob, ANetworkWithoutInteractionsIsNamedOnceByRankZero) {
  zt::write_file(dir / "loops.txt", "g0 g0\ng1 g1\ng0 g0\n");
  const job_result job = run_islands(
      3, {"-G", "loops.txt", "-H", "h.sif", "-o", "out", "-m", "S3", "-p", "4", "-n", "2", "--seed", "1"}, dir.path());
  EXPECT_EQ(job.process.status, 0) << job.process.err;
  EXPECT_EQ(count_of(job.process.err,
                     "loops.txt: the network has no interactions; every edge measure (EC, ICS, S3) will be "
                     "undefined (nan) or 0, whatever the alignment.\n"),
            1u)
      << job.process.err;
}

// How one failure should end a job.
struct failure_case {
  const char* what;
  int ranks;
  std::vector<std::string> args;  // of zelka-mpi (or of the wrapper)
  std::vector<std::string> environment;
  int status;
  const char* stream;   // "err" or "out": where the message goes
  const char* message;  // printed exactly once
};

TEST_F(IslandJob, ARankKilledBySignalEndsTheJobAfterRankZeroWroteEveryPeriodicFileSoFar) {
  // Generations on every rank for about a second before rank 1 is killed; every periodic file.
  std::vector<std::string> args = {one_rank_wrapper, zelka_mpi};
  for (const std::string& a : pair_job({"-n", "100000000", "-f", "100000000", "--migrate-generations", "50"}))
    args.push_back(a);
  const job_result job = run_job(3, args, dir.path(), {"ZELKA_KILL_RANK=1", "ZELKA_KILL_AFTER=1"});
  EXPECT_NE(job.process.status, 0);
  EXPECT_LT(job.seconds, 20.0);
  // Each periodic alignment file rank 0 wrote is whole (one line per G vertex), but the last one,
  // which mpirun may have stopped halfway; the statistics file has a whole block for each whole one.
  std::map<int, std::string> periodic;
  const std::string head = "out_S3_12_100000000_";
  for (const auto& [name, text] : files_of(dir.path()))
    if (name.rfind(head, 0) == 0) periodic[std::stoi(name.substr(head.size()))] = text;
  ASSERT_GT(periodic.size(), 1u);
  periodic.erase(std::prev(periodic.end()));
  for (const auto& [generation, text] : periodic) EXPECT_EQ(lines_of(text).size(), 30u) << generation;
  const std::string stats = zt::read_file(dir / "out_stats.txt");
  EXPECT_GE(count_of(stats, "\nnode_correctness "), periodic.size());
  EXPECT_FALSE(fs::exists(dir / "out_final_stats.txt"));
}

// The processes whose parent is pid.
std::vector<int> children_of(int pid) {
  std::vector<int> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int parent = 0;
    if (rest >> state >> parent && parent == pid) children.push_back(std::stoi(name));
  }
  return children;
}

struct signalled_job {
  const char* what;
  std::vector<std::string> extra;
  const char* ready_file;  // rank 0 has written it: the job is in the phase to stop
  const char* expected;    // rank 0's stop line, as a regular expression
};

void PrintTo(const signalled_job& j, std::ostream* os) { *os << j.what; }

class IslandSignal : public IslandJob, public testing::WithParamInterface<signalled_job> {};

// SIGTERM to every rank, as srun delivers it: the ranks stop together at once (their planned
// meetings are 30 s apart), rank 0 writes whole final files that agree with zelka-eval, every rank
// ends with 0, and no temporary is left.
TEST_P(IslandSignal, SigtermToEveryRankStopsTheJobWithRankZerosFinalFiles) {
  const signalled_job& j = GetParam();
  std::vector<std::string> args = {"-k", "5", "60", mpirun};
  for (const std::string& flag : mpirun_flags()) args.push_back(flag);
  args.insert(args.end(), {"-np", "3", zelka_mpi});
  for (const std::string& a : pair_job(j.extra)) args.push_back(a);
  for (const char* a : {"--seed", "4", "--migrate", "30", "--history", "h.tsv", "--checkpoint", "0.1"})
    args.push_back(a);
  zt::running_program job(timeout_program, args, dir.path());
  std::vector<int> ranks;
  ASSERT_TRUE(job.wait_until([&] {
    // The history's row of meeting 0 is written after the vote, the checkpoint in the polish.
    const std::string ready = fs::exists(dir / j.ready_file) ? zt::read_file(dir / j.ready_file) : "";
    if (std::count(ready.begin(), ready.end(), '\n') < 2) return false;
    ranks.clear();
    for (int launcher : children_of(job.pid()))
      for (int rank : children_of(launcher)) ranks.push_back(rank);
    return ranks.size() == 3;
  }));
  for (int rank : ranks) kill(rank, SIGTERM);
  const zt::process_result r = job.finish();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(std::regex_search(r.err, std::regex(j.expected))) << r.err;
  EXPECT_EQ(count_of(r.out, "Final alignment saved to out_final_alignment.txt\n"), 1u) << r.out;
  const zt::process_result eval = zt::run_program(
      ZELKA_EVAL_BINARY, {"-G", "g.txt", "-H", "h.sif", "-A", "out_final_alignment.txt"}, dir.path());
  ASSERT_EQ(eval.status, 0) << eval.err;
  const auto measured = values_of(eval.out);
  const auto stats = values_of(zt::read_file(dir / "out_final_stats.txt"));
  EXPECT_EQ(measured.at("EC"), stats.at("EC_score"));
  EXPECT_EQ(measured.at("S3"), stats.at("S3_score"));
  EXPECT_EQ(measured.at("node_correctness"), stats.at("node_correctness"));
  EXPECT_EQ(lines_of(zt::read_file(dir / "out_final_alignment.txt")).size(), 30u);
  for (const auto& [name, text] : files_of(dir.path())) EXPECT_NE(name[0], '.') << name;
}

INSTANTIATE_TEST_SUITE_P(
    Phases, IslandSignal,
    testing::Values(
        signalled_job{"during the generations",
                      {"-n", "2000000000", "-f", "0"},
                      "h.tsv",
                      "^Stopped by SIGTERM after generation [0-9]+ of 2000000000 \\([0-9.]+ s after "
                      "the start\\)\\.\n$"},
        signalled_job{"during the polish",
                      {"-n", "5", "--quality", "--time-limit", "60"},
                      "out_checkpoint_stats.txt",
                      "^Polish ended by a stop request \\(SIGTERM\\) after [0-9.]+s, from generation "
                      "1\\.\n$"}),
    [](const testing::TestParamInfo<signalled_job>& info) {
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c) name += *c == ' ' ? '_' : *c;
      return name;
    });

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.what; }

class IslandFailure : public IslandJob, public testing::WithParamInterface<failure_case> {};

TEST_P(IslandFailure, EndsTheWholeJobWithItsStatusAndTheMessageOnce) {
  const failure_case& c = GetParam();
  const job_result job = run_job(c.ranks, c.args, dir.path(), c.environment);
  EXPECT_EQ(job.process.status, c.status) << job.process.out << job.process.err;
  const std::string& text = std::string(c.stream) == "err" ? job.process.err : job.process.out;
  EXPECT_EQ(count_of(text, c.message), 1u) << "stdout:\n"
                                           << job.process.out << "stderr:\n"
                                           << job.process.err;
  EXPECT_LT(job.seconds, 20.0);
}

std::vector<std::string> with_program(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), program);
  return args;
}

// The wrapper gives the rank named by ZELKA_BAD_RANK the source network ZELKA_BAD_SOURCE (and
// kills the rank named by ZELKA_KILL_RANK after ZELKA_KILL_AFTER seconds).
std::vector<std::string> one_rank(const std::vector<std::string>& args) {
  std::vector<std::string> all = {one_rank_wrapper, zelka_mpi};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IslandFailure,
    testing::Values(
        failure_case{"one rank cannot read its network",
                     3,
                     one_rank(pair_job({"-n", "1000000", "-t", "1"})),
                     {"ZELKA_BAD_RANK=1", "ZELKA_BAD_SOURCE=missing.txt"},
                     1,
                     "err",
                     "Couldn't open network file: missing.txt\n"},
        failure_case{"rank 0 cannot read its network",
                     3,
                     one_rank(pair_job({"-n", "1000000", "-t", "1"})),
                     {"ZELKA_BAD_RANK=0", "ZELKA_BAD_SOURCE=missing.txt"},
                     1,
                     "err",
                     "Couldn't open network file: missing.txt\n"},
        failure_case{"every rank fails to read the same file",
                     3,
                     with_program(zelka_mpi, {"-G", "gone.txt", "-H", "h.sif", "-o", "out", "-m", "S3", "-p",
                                              "4", "-n", "10"}),
                     {},
                     1,
                     "err",
                     "Couldn't open network file: gone.txt\n"},
        failure_case{
            "one rank reads a network of another size",
            3,
            one_rank(pair_job({"-n", "1000000", "-t", "1"})),
            {"ZELKA_BAD_RANK=2", "ZELKA_BAD_SOURCE=small.txt"},
            1,
            "err",
            "The ranks read networks of different sizes: every rank must read the same -G and -H.\n"},
        failure_case{"an option refused on every rank",
                     3,
                     with_program(zelka_mpi, pair_job({"-n", "10", "-p", "0"})),
                     {},
                     1,
                     "err",
                     "Population size must be specified as a positive integer.\n"},
        failure_case{"a bad --migrate",
                     3,
                     with_program(zelka_mpi, pair_job({"-n", "10", "--migrate", "0"})),
                     {},
                     1,
                     "err",
                     "Invalid value for --migrate: 0\n"},
        failure_case{"a bad --migrate-generations",
                     3,
                     with_program(zelka_mpi, pair_job({"-n", "10", "--migrate-generations=1.5"})),
                     {},
                     1,
                     "err",
                     "Invalid value for --migrate-generations: 1.5\n"},
        failure_case{"--version on every rank",
                     3,
                     with_program(zelka_mpi, {"--version"}),
                     {},
                     0,
                     "out",
                     "zelka-mpi " ZELKA_VERSION "\n"},
        failure_case{"--help on every rank",
                     3,
                     with_program(zelka_mpi, {"--help"}),
                     {},
                     0,
                     "out",
                     "--migrate-generations N"},
        failure_case{
            "the history cannot be created on rank 0",
            3,
            with_program(zelka_mpi, pair_job({"-n", "1000000", "--history", "no/such/folder/h.tsv"})),
            {},
            1,
            "err",
            "Can't write the output of --history no/such/folder/h.tsv: folder 'no/such/folder' does not "
            "exist\n"},
        // Found before anything is read, so the job ends at once with the one line, not an abort.
        failure_case{"the output folder is missing",
                     3,
                     with_program(zelka_mpi, pair_job({"-n", "100000", "-f", "100000", "-o", "missing/out"})),
                     {},
                     1,
                     "err",
                     "Can't write the output of -o missing/out: folder 'missing' does not exist\n"},
        failure_case{"a mistyped long option of zelka-mpi",
                     3,
                     with_program(zelka_mpi, pair_job({"-n", "10", "--migrtae", "1"})),
                     {},
                     1,
                     "err",
                     "Unknown option: --migrtae (did you mean --migrate?)\n"}),
    [](const testing::TestParamInfo<failure_case>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
