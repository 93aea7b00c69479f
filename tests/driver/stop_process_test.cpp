// A run stopped by a signal keeps its best: the first SIGINT or SIGTERM ends the generations or the
// polish with the final files of the best so far (status 0), a second ends the process at once
// (128 + signal) with every result file as it was or whole, a SIGKILL at any moment leaves no torn
// file, and a run resumes from its checkpoint (--start) without losing what it had reached.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/gzip.hpp"
#include "support/run_fixture.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;

namespace {

// The example pair (593 and 1000 vertices), copied into each test's folder.
constexpr int source_vertices = 593;
void copy_example_pair(const fs::path& dir) {
  const fs::path examples = ZELKA_EXAMPLES_DIR;
  fs::copy_file(examples / "source.txt", dir / "source.txt");
  fs::copy_file(examples / "target.sif", dir / "target.sif");
}

std::vector<std::string> pair_args(const std::string& prefix, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"-G", "source.txt", "-H", "target.sif", "-o", prefix, "-m", "S3"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::string text_of(const fs::path& path) { return fs::exists(path) ? zt::read_file(path) : std::string(); }

// The key/value lines of a statistics block (or of zelka-eval's output).
std::map<std::string, std::string> values_of(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  for (std::string key, value; in >> key >> value;) values[key] = value;
  return values;
}

// The rows of a history file, split at the tabs (the header first).
std::vector<std::vector<std::string>> rows_of(const fs::path& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text_of(path));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> row;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

bool has_polish_row(const fs::path& history) {
  for (const auto& row : rows_of(history))
    if (row.size() > 8 && row[8] == "polish") return true;
  return false;
}

// The lines of text; false when it does not end with a line break (a file cut short).
bool whole_lines(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return !text.empty() && text.back() == '\n';
}

// Whole files: an alignment file of the example pair (one "G H" line per source vertex), and a
// statistics file of whole blocks (seven key/value lines and an empty line each).
bool whole_alignment(const std::string& text) {
  std::vector<std::string> lines;
  if (!whole_lines(text, lines) || lines.size() != static_cast<std::size_t>(source_vertices)) return false;
  for (const std::string& line : lines) {
    const std::size_t space = line.find(' ');
    if (space == 0 || space == std::string::npos || space + 1 == line.size() ||
        line.find(' ', space + 1) != std::string::npos)
      return false;
  }
  return true;
}
bool whole_blocks(const std::string& text) {
  static const char* const keys[] = {"generation ", "score ",    "node_score ",       "EC_score ",
                                     "ICS_score ",  "S3_score ", "node_correctness ", ""};
  std::vector<std::string> lines;
  if (!whole_lines(text, lines) || lines.size() % 8 != 0) return false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string key = keys[k % 8];
    if (key.empty() ? !lines[k].empty() : lines[k].rfind(key, 0) != 0 || lines[k].size() == key.size())
      return false;
  }
  return true;
}

// Every result file in dir is whole; the names of the files that are not.
std::vector<std::string> torn_files(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> torn;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix + "_", 0) != 0) continue;
    const std::string text = zt::read_file(entry.path());
    const bool stats = name.size() > 10 && name.compare(name.size() - 10, 10, "_stats.txt") == 0;
    const bool subgraph = name == prefix + "_final_visualize.sif";
    bool whole = whole_alignment(text);
    if (stats) whole = whole_blocks(text);
    if (subgraph) whole = text.empty() || text.back() == '\n';
    if (!whole) torn.push_back(name);
  }
  return torn;
}

// The temporaries of the result files' writer left in dir (hidden names ending in ".tmp").
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.' && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
      names.push_back(name);
  }
  return names;
}

// zelka-eval's measures of an alignment file of the pair agree with a statistics block.
void expect_eval_agrees(const fs::path& dir, const std::string& alignment, const std::string& stats) {
  const zt::process_result e =
      zt::run_program(ZELKA_EVAL_BINARY, {"-G", "source.txt", "-H", "target.sif", "-A", alignment}, dir);
  ASSERT_EQ(e.status, 0) << e.err;
  auto measured = values_of(e.out);
  auto block = values_of(stats);
  EXPECT_EQ(measured["EC"], block["EC_score"]);
  EXPECT_EQ(measured["ICS"], block["ICS_score"]);
  EXPECT_EQ(measured["S3"], block["S3_score"]);
  EXPECT_EQ(measured["node_correctness"], block["node_correctness"]);
}

struct signal_stop {
  const char* what;
  int signal;
  std::vector<std::string> extra;
  bool in_polish;        // wait for the polish before the signal
  const char* expected;  // the stop line, as a regular expression
};

void PrintTo(const signal_stop& s, std::ostream* os) { *os << s.what; }

class SignalStop : public testing::TestWithParam<signal_stop> {};

TEST_P(SignalStop, WritesTheFinalFilesOfTheBestSoFarAndEndsWithStatusZero) {
  const signal_stop& s = GetParam();
  zt::temp_dir dir;
  copy_example_pair(dir.path());
  std::vector<std::string> extra = s.extra;
  extra.insert(extra.end(), {"--seed", "3", "-t", "2", "--history", "h.tsv"});
  auto run = zt::start_zelka(pair_args("out", extra), dir.path());
  const fs::path history = dir / "h.tsv";
  ASSERT_TRUE(
      run->wait_until([&] { return s.in_polish ? has_polish_row(history) : rows_of(history).size() > 4; }));
  run->signal(s.signal);
  const zt::process_result r = run->finish();

  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::regex_search(r.err, std::regex(s.expected))) << r.err;
  EXPECT_NE(r.out.find(zt::result_lines("out")), std::string::npos) << r.out;
  EXPECT_EQ(torn_files(dir.path(), "out"), std::vector<std::string>{});
  EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
  const std::string stats = zt::read_file(dir / "out_final_stats.txt");
  expect_eval_agrees(dir.path(), "out_final_alignment.txt", stats);
  // No worse than the first generation's best (row 1 of the history: generation 0).
  const auto rows = rows_of(history);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_GE(std::stod(values_of(stats)["score"]), std::stod(rows[1][2]));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalStop,
    testing::Values(
        signal_stop{"SIGINT during the polish",
                    SIGINT,
                    {"-p", "20", "-n", "10", "--quality", "--time-limit", "60"},
                    true,
                    "^Polish ended by a stop request \\(SIGINT\\) after [0-9.]+s, from generation 1\\.\n$"},
        signal_stop{"SIGTERM during the polish",
                    SIGTERM,
                    {"-p", "20", "-n", "10", "--quality", "--time-limit", "60"},
                    true,
                    "^Polish ended by a stop request \\(SIGTERM\\) after [0-9.]+s, from generation 1\\.\n$"},
        signal_stop{"SIGTERM during a polish without --quality",
                    SIGTERM,
                    {"-p", "20", "-n", "1", "--polish", "60"},
                    true,
                    "^Stopped by SIGTERM during the polish \\([0-9]+\\.[0-9]{2} s after the start\\)\\.\n$"},
        signal_stop{
            "SIGTERM during the generations",
            SIGTERM,
            {"-p", "30", "-n", "2000000000", "-f", "0"},
            false,
            "^Stopped by SIGTERM after generation [0-9]+ of 2000000000 \\([0-9]+\\.[0-9]{2} s after the "
            "start\\)\\.\n$"}),
    [](const testing::TestParamInfo<signal_stop>& info) {
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// A second signal, while the first waits for a slow generation to end (P = 3000), ends the run at
// once with 128 + signal; the files it had written are whole and no temporary is left. When the
// run happens to finish between the two signals, the case is tried again.
TEST(SecondSignal, EndsTheRunAtOnceWithEveryResultFileAsItWasOrWhole) {
  zt::temp_dir dir;
  copy_example_pair(dir.path());
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string prefix = "run" + std::to_string(attempt);
    auto run = zt::start_zelka(pair_args(prefix, {"-p", "3000", "-n", "1000", "-f", "1000", "--seed", "5",
                                                  "--history", prefix + ".tsv"}),
                               dir.path());
    ASSERT_TRUE(run->wait_until([&] { return rows_of(dir / (prefix + ".tsv")).size() > 2; }));
    run->signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    run->signal(SIGTERM);
    const zt::process_result r = run->finish();
    EXPECT_EQ(torn_files(dir.path(), prefix), std::vector<std::string>{});
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{});
    if (r.status == 0) continue;  // the first signal's stop was quicker than the second
    EXPECT_EQ(r.status, 128 + SIGTERM);
    return;
  }
  FAIL() << "every run had ended before its second signal";
}

// SIGKILL at moments drawn at random while a run writes a periodic alignment and statistics block
// after every generation: every result file present is whole (a temporary may be left, never a torn
// result).
TEST(Sigkill, AtAnyMomentLeavesEveryResultFilePresentWhole) {
  std::mt19937 draw(2024);
  std::uniform_int_distribution<int> milliseconds(30, 400);
  zt::temp_dir dir;
  copy_example_pair(dir.path());
  for (int k = 0; k < 4; ++k) {
    const std::string prefix = "kill" + std::to_string(k);
    auto run = zt::start_zelka(pair_args(prefix, {"-p", "4", "-n", "100000", "-f", "100000", "--seed", "1"}),
                               dir.path());
    ASSERT_TRUE(run->wait_until([&] { return fs::exists(dir / (prefix + "_stats.txt")); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds(draw)));
    run->signal(SIGKILL);
    EXPECT_EQ(run->finish().status, 128 + SIGKILL);
    EXPECT_EQ(torn_files(dir.path(), prefix), std::vector<std::string>{}) << "kill " << k;
    EXPECT_LE(temporaries(dir.path()).size(), static_cast<std::size_t>(k + 1));
  }
}

// A checkpoint of a --quality run killed with SIGKILL: the checkpoint is whole and agrees with
// zelka-eval; a run started from it begins with the checkpoint's statistics and ends no lower.
TEST(Checkpoint, SurvivesSigkillAndARunStartedFromItContinuesWhereItLeftOff) {
  zt::temp_dir dir;
  copy_example_pair(dir.path());
  auto run = zt::start_zelka(pair_args("out", {"-p", "20", "-n", "10", "--quality", "--time-limit", "60",
                                               "--checkpoint", "0.2", "--seed", "7", "-t", "2"}),
                             dir.path());
  const fs::path checkpoint_stats = dir / "out_checkpoint_stats.txt";
  // The second checkpoint of the polish (the first may still describe generation 1's best).
  ASSERT_TRUE(run->wait_until([&] { return fs::exists(checkpoint_stats); }));
  const std::string first = zt::read_file(checkpoint_stats);
  ASSERT_TRUE(run->wait_until([&] { return text_of(checkpoint_stats) != first; }));
  run->signal(SIGKILL);
  EXPECT_EQ(run->finish().status, 128 + SIGKILL);
  EXPECT_FALSE(fs::exists(dir / "out_final_stats.txt"));
  const std::string stats = zt::read_file(checkpoint_stats);
  ASSERT_TRUE(whole_blocks(stats)) << stats;
  ASSERT_TRUE(whole_alignment(zt::read_file(dir / "out_checkpoint_alignment.txt")));
  expect_eval_agrees(dir.path(), "out_checkpoint_alignment.txt", stats);
  const std::string score = values_of(stats)["score"];

  // Started from the checkpoint with no generation and no polish: the final block is the
  // checkpoint's but for its generation line.
  const zt::process_result same = zt::run_zelka(
      pair_args("same", {"-p", "20", "-n", "0", "-f", "0", "--start", "out_checkpoint_alignment.txt"}),
      dir.path());
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_NE(same.out.find("Alignment out_checkpoint_alignment.txt read.\n"), std::string::npos);
  const std::string final_block = zt::read_file(dir / "same_final_stats.txt");
  EXPECT_EQ(final_block.substr(final_block.find('\n')), stats.substr(stats.find('\n')));

  // Resumed with --quality: the first history row is the checkpoint's best, the end no lower.
  const zt::process_result resumed = zt::run_zelka(
      pair_args("resumed", {"-p", "20", "-n", "10", "--quality", "--polish-moves", "20000", "--seed", "8",
                            "--start", "out_checkpoint_alignment.txt", "--history", "r.tsv"}),
      dir.path());
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  const auto rows = rows_of(dir / "r.tsv");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], "0");
  EXPECT_EQ(rows[1][2], score);
  EXPECT_GE(std::stod(values_of(zt::read_file(dir / "resumed_final_stats.txt"))["score"]), std::stod(score));
}

// During the polish the checkpoint also holds the polish's state; a run resumed from it (--resume)
// starts from the state's best, as a --start from the checkpoint's alignment would, and goes on
// with the state's members for the rest of its budget.
TEST(Checkpoint, KeepsThePolishsStateAndARunResumedFromItGoesOnFromThere) {
  zt::temp_dir dir;
  copy_example_pair(dir.path());
  auto run = zt::start_zelka(pair_args("out", {"-p", "20", "-n", "10", "--quality", "--time-limit", "60",
                                               "--checkpoint", "0.2", "--seed", "7", "-t", "2"}),
                             dir.path());
  const fs::path state_file = dir / "out_checkpoint_state.txt";
  ASSERT_TRUE(run->wait_until([&] { return fs::exists(state_file); }));
  const std::string first = zt::read_file(state_file);
  ASSERT_TRUE(run->wait_until([&] { return text_of(state_file) != first; }));
  run->signal(SIGKILL);
  EXPECT_EQ(run->finish().status, 128 + SIGKILL);
  const std::string state = zt::read_file(state_file);
  ASSERT_TRUE(state.starts_with("zelka search state 1\nshare 0.")) << state.substr(0, 80);
  const auto members_at = state.find("\nmembers ");
  ASSERT_NE(members_at, std::string::npos);
  const int members = std::stoi(state.substr(members_at + 9));
  ASSERT_GE(members, 1);
  // Every member is a whole alignment: one line per G protein after its "member" line.
  std::istringstream lines(state);
  int member_lines = 0;
  int pair_lines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line == "member") ++member_lines;
    else if (member_lines > 0) ++pair_lines;
  }
  EXPECT_EQ(member_lines, members);
  EXPECT_EQ(pair_lines, members * source_vertices);
  // The alignment beside it is the state's best (written at the same boundary, just before it).
  const std::string score = values_of(zt::read_file(dir / "out_checkpoint_stats.txt"))["score"];

  const zt::process_result resumed = zt::run_zelka(
      pair_args("resumed", {"-p", "20", "-n", "10", "--quality", "--polish-moves", "20000", "--seed", "8", "-t", "2",
                            "--resume", "out_checkpoint_state.txt", "--history", "r.tsv", "--params", "r.params"}),
      dir.path());
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_NE(resumed.out.find("Search state out_checkpoint_state.txt read. " + std::to_string(members) + " members, "),
            std::string::npos)
      << resumed.out;
  const auto rows = rows_of(dir / "r.tsv");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1][2], score);
  EXPECT_GE(std::stod(values_of(zt::read_file(dir / "resumed_final_stats.txt"))["score"]), std::stod(score));
  EXPECT_NE(zt::read_file(dir / "r.params").find("\nresume = out_checkpoint_state.txt\n"), std::string::npos);
}

// --resume refuses a file that is not a whole state of the run's networks, and --start beside it.
TEST(Resume, RefusesWhatIsNotAStateOfTheNetworksWithItsLineAndStatusOne) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const std::string head = "zelka search state 1\nshare 0.5\nmembers 1\nmember\n";
  const struct {
    const char* file;
    std::string text;
    std::string err;
  } cases[] = {
      {"good.txt", head + "a a\nb b\nc c\nd d\n", ""},
      {"other.txt", "a a\nb b\n", "Couldn't read search state other.txt: not a search state file (its first line is "
                                  "not \"zelka search state 1\") (line 1)\n"},
      {"share.txt", "zelka search state 1\nshare 2\nmembers 1\n",
       "Couldn't read search state share.txt: the share must lie between 0 and 1 (line 2)\n"},
      {"count.txt", "zelka search state 1\nshare 0.5\nmembers x\n",
       "Couldn't read search state count.txt: \"members N\" expected (line 3)\n"},
      {"short.txt", head + "a a\nb b\n",
       "Couldn't read search state short.txt: the file ends where a \"G-name H-name\" line was expected (line 6)\n"},
      {"unknown.txt", head + "a a\nb b\nc z\nd d\n",
       "Couldn't read search state unknown.txt: no protein of the target network is named z (line 7)\n"},
      {"twice.txt", head + "a a\nb a\nc c\nd d\n",
       "Couldn't read search state twice.txt: a target protein is named twice in one member (line 6)\n"},
      {"more.txt", head + "a a\nb b\nc c\nd d\nmember\n",
       "Couldn't read search state more.txt: text after the last member (line 9)\n"},
  };
  for (const auto& c : cases) {
    zt::write_file(dir / c.file, c.text);
    const zt::process_result r = zt::run_zelka(
        {"-G", "net.sif", "-H", "big.sif", "-o", "out", "-m", "EC", "-p", "2", "-n", "0", "-f", "0", "--resume", c.file},
        dir.path());
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.file;
    EXPECT_EQ(r.err, c.err) << c.file;
    if (c.err.empty()) {
      EXPECT_NE(r.out.find("Search state good.txt read. 1 members, 50.0% of the polish used.\n"), std::string::npos)
          << r.out;
      EXPECT_EQ(zt::read_file(dir / "out_final_alignment.txt"), zt::identity_alignment);
    }
  }
  const zt::process_result missing = zt::run_zelka(
      {"-G", "net.sif", "-H", "big.sif", "-o", "out", "-m", "EC", "-p", "2", "-n", "1", "--resume", "none.txt"},
      dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Couldn't read search state none.txt: the file cannot be opened\n");
  const zt::process_result both = zt::run_zelka({"-G", "net.sif", "-H", "big.sif", "-o", "out", "-m", "EC", "-p",
                                                 "2", "-n", "1", "--resume", "good.txt", "--start", "id.txt"},
                                                dir.path());
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.err,
            "--start and --resume are alternatives: a resumed run starts from its state's best alignment.\n");
}

// --start reads what zelka writes and zelka-eval reads, plain or gzip-compressed, and refuses bad
// files with the alignment reader's message and status 1; --checkpoint takes seconds > 0.
struct start_case {
  const char* what;
  std::vector<std::string> extra;
  int status;
  std::string err;
};

void PrintTo(const start_case& c, std::ostream* os) { *os << c.what; }

class StartAndCheckpointOptions : public testing::TestWithParam<start_case> {};

TEST_P(StartAndCheckpointOptions, StartFromTheFileOrRefuseIt) {
  const start_case& c = GetParam();
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  zt::write_file(dir / "short.txt", "a a\nb b\n");
  zt::write_file(dir / "id.txt.gz", zt::gzip_of(zt::identity_alignment));
  std::vector<std::string> args = {"-G", "net.sif", "-H", "big.sif", "-o", "out", "-m", "EC", "-p", "1"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  const zt::process_result r = zt::run_zelka(args, dir.path());
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  if (c.status == 0) {
    EXPECT_EQ(zt::read_file(dir / "out_final_alignment.txt"), zt::identity_alignment);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, StartAndCheckpointOptions,
    testing::Values(
        start_case{"a plain start file", {"-n", "0", "-f", "0", "--start", "id.txt"}, 0, ""},
        start_case{"a gzip start file", {"-n", "0", "-f", "0", "--start", "id.txt.gz"}, 0, ""},
        start_case{"a missing start file",
                   {"-n", "0", "-f", "0", "--start", "none.txt"},
                   1,
                   "Couldn't open alignment file: none.txt\n"},
        start_case{"a start file too short",
                   {"-n", "0", "-f", "0", "--start", "short.txt"},
                   1,
                   "File format error in alignment file: short.txt\nthe file ends after 2 pairs, but G has 4 "
                   "vertices (not named: c, d)\n"},
        start_case{
            "an empty start name", {"-n", "0", "-f", "0", "--start", ""}, 1, "Invalid value for --start: \n"},
        start_case{
            "checkpoint 0", {"-n", "1", "--checkpoint", "0"}, 1, "Invalid value for --checkpoint: 0\n"},
        start_case{
            "checkpoint -1", {"-n", "1", "--checkpoint", "-1"}, 1, "Invalid value for --checkpoint: -1\n"},
        start_case{"checkpoint abc",
                   {"-n", "1", "--checkpoint", "abc"},
                   1,
                   "Invalid value for --checkpoint: abc\n"}),
    [](const testing::TestParamInfo<start_case>& info) {
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace

namespace {

TEST(RunRecord, NamesTheCheckpointAndTheStartWhenGiven) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r = zt::run_zelka({"-G", "net.sif", "-H", "big.sif", "-o", "out", "-m", "EC", "-p",
                                              "1", "-n", "1", "--checkpoint", "2.5", "--start", "id.txt",
                                              "--params", "p.txt"},
                                             dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string record = zt::read_file(dir / "p.txt");
  EXPECT_NE(record.find("\ncheckpoint = 2.5\nstart = id.txt\nversion = "), std::string::npos) << record;
}

}  // namespace
