// End-to-end runs with the long options: seeds, time budgets, progress, history and saved populations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/random_pair.hpp"
#include "support/run_fixture.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace fs = std::filesystem;

namespace {

// A run of the random pair (g.txt onto h.sif) with prefix out and the given options appended.
std::vector<std::string> pair_run(std::vector<std::string> extra) {
  // The extra options go last, so a second -p among them overrides the 12 here; SavedPopulation
  // relies on that.
  std::vector<std::string> args = {"-G", "g.txt", "-H", "h.sif", "-o", "out", "-m", "S3", "-p", "12"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Every regular file below dir, by its path relative to dir, with its contents.
std::map<std::string, std::string> files_of(const fs::path& dir) {
  // Relative keys make the maps of two temporary folders comparable with ==, and a saved member
  // appears as "pop/member_00.txt".
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir).string()] = zt::read_file(entry.path());
  return files;
}

// The lines of text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline, and a newline at the end of the text adds no empty last line, so
  // the line counts in the tests are counts of real rows.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The tab-separated fields of one line.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // An empty field between two tabs is kept, but one after a trailing tab is lost.
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// The value text of each "key value" line of one statistics block.
std::map<std::string, std::string> block_values(const std::string& block) {
  std::map<std::string, std::string> values;
  for (const std::string& line : lines_of(block)) {
    // The split is at the first space, so later spaces stay in the value. Lines without a space,
    // such as the empty line that ends a block, are skipped.
    const auto space = line.find(' ');
    if (space != std::string::npos) values[line.substr(0, space)] = line.substr(space + 1);
  }
  return values;
}

// The statistics blocks of text, split at their empty lines.
std::vector<std::string> blocks_of(const std::string& text) {
  std::vector<std::string> blocks;
  std::size_t start = 0;
  // Each block keeps one of its two closing newlines: "a 1\n\nb 2\n\n" gives "a 1\n" and "b 2\n".
  // Text after the last empty line is not returned, so an unterminated block shows up as a wrong
  // block count.
  for (std::size_t end; (end = text.find("\n\n", start)) != std::string::npos; start = end + 2)
    blocks.push_back(text.substr(start, end + 1 - start));
  return blocks;
}

// True when text is a decimal number with exactly `decimals` digits after its point, as "%.Nf"
// prints a finite value.
bool is_fixed(std::string_view text, std::size_t decimals) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  // For "0.041237" the size is 8 and the point is at 1, leaving 8 - 1 - 1 = 6 decimals. Text
  // without a point, such as "nan" or "inf", fails before the subtraction, and a number needs at
  // least one digit before its point.
  if (point == 0 || point == std::string_view::npos || text.size() - point - 1 != decimals) return false;
  // A second point fails here too, since just the first one is exempt from the digit check.
  for (std::size_t k = 0; k < text.size(); ++k)
    if (k != point && (text[k] < '0' || text[k] > '9')) return false;
  return true;
}

// The parts of a progress line between its double spaces.
std::vector<std::string> parts_of(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Single spaces stay inside a part, which keeps "best 0.041237" together as key and value.
  for (std::size_t end; (end = line.find("  ", start)) != std::string::npos; start = end + 2)
    parts.push_back(line.substr(start, end - start));
  parts.push_back(line.substr(start));
  return parts;
}

// The value of a progress part "<key> <value>", or "" when the part has another key.
std::string value_of(const std::string& part, const std::string& key) {
  // The space after the key must match as well, so a longer key that merely begins with this one
  // is not accepted.
  return part.starts_with(key + " ") ? part.substr(key.size() + 1) : "";
}

// A progress duration below a minute ("12.3s") as seconds, or -1 when it is not one.
double short_duration(const std::string& text) {
  // The suffix test comes first, so size() - 1 is not computed for empty text. The empty result of
  // value_of therefore ends as -1, which fails the callers' checks for at least 0.
  if (!text.ends_with('s') || !is_fixed(std::string_view(text).substr(0, text.size() - 1), 1)) return -1.0;
  return std::stod(text.substr(0, text.size() - 1));
}

const std::string history_header =
    "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score";

// --- seeds ---------------------------------------------------------------------------------------

struct seeded {
  const char* what;
  std::string threads;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by its label
// instead of dumping its bytes.
void PrintTo(const seeded& s, std::ostream* os) { *os << s.what; }

class SeededRun : public testing::TestWithParam<seeded> {};

TEST_P(SeededRun, RepeatsItsResultFilesByteForByteAndAnotherSeedChangesThem) {
  const seeded& s = GetParam();
  // With -n 6, -f 3 makes three periodic writes, which the file count below includes.
  const std::vector<std::string> options = {"-n",      "6",  "-f",       "3",  "-t",
                                            s.threads, "-d", "node.txt", "-a", "0.7"};
  // Each run has a folder of its own but uses the same relative names, so neither the file names
  // nor the printed paths can make the results differ.
  zt::temp_dir first, second, other;
  std::map<std::string, std::string> results[3];
  std::string out[3];
  const std::string seeds[3] = {"4242", "4242", "4243"};
  zt::temp_dir* dirs[3] = {&first, &second, &other};
  for (int k = 0; k < 3; ++k) {
    zt::write_random_pair(dirs[k]->path());
    std::vector<std::string> args = pair_run(options);
    args.insert(args.end(), {"--seed", seeds[k], "--save-population", "pop"});
    const zt::process_result r = zt::run_zelka(args, dirs[k]->path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    results[k] = files_of(dirs[k]->path());
    out[k] = r.out;
  }
  // 3 inputs, 12 members and their list, 3 final files, 3 periodic alignments and their statistics.
  EXPECT_EQ(results[0].size(), 3u + 12u + 1u + 3u + 3u + 1u);
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(out[0], out[1]);
  // Periodic files alone could make the maps unequal, so the next check asks for a different final
  // alignment as well.
  EXPECT_NE(results[0], results[2]);
  EXPECT_NE(results[0]["out_final_alignment.txt"], results[2]["out_final_alignment.txt"]);
}

// The labels T1 and T3 become parts of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Threads, SeededRun, testing::Values(seeded{"T1", "1"}, seeded{"T3", "3"}),
                         [](const testing::TestParamInfo<seeded>& info) { return info.param.what; });

// The parameterised tests are registered under the prefix Threads/, so this plain TEST can share
// the name SeededRun without mixing fixture classes in one suite.
TEST(SeededRun, TheSameSeedWithAnotherThreadCountBreedsFromOtherStreams) {
  // The random start is drawn on the main thread either way; the children are not.
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  std::string history[2];
  const char* threads[2] = {"1", "2"};
  for (int k = 0; k < 2; ++k) {
    // The two histories are named h1.tsv and h2.tsv because both runs share one folder.
    const std::string name = std::string("h") + threads[k] + ".tsv";
    const zt::process_result r = zt::run_zelka(
        pair_run({"-n", "8", "-f", "0", "-t", threads[k], "--seed", "7", "--history", name}), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    history[k] = zt::read_file(dir / name);
  }
  const std::vector<std::string> one = lines_of(history[0]);
  const std::vector<std::string> two = lines_of(history[1]);
  // Ten lines are the header, generation 0 and the 8 generations asked for.
  ASSERT_EQ(one.size(), 10u);
  ASSERT_EQ(two.size(), 10u);
  // Column 1 is the elapsed time, which varies from run to run and would make any two histories
  // differ.
  auto without_time = [](const std::string& line) {
    std::vector<std::string> f = fields_of(line);
    f.erase(f.begin() + 1);
    return f;
  };
  EXPECT_EQ(without_time(one[1]), without_time(two[1])) << "generation 0 is the same random start";
  bool differs = false;
  // The loop starts after the header and generation 0. One differing row is enough, because two
  // streams may reach equal scores in some generations.
  for (std::size_t i = 2; i < one.size(); ++i)
    differs = differs || without_time(one[i]) != without_time(two[i]);
  EXPECT_TRUE(differs);
}

// --- time limit ----------------------------------------------------------------------------------

TEST(TimeLimit, StopsARunThatWouldTakeFarLongerAfterTheFirstGenerationPastTheBudget) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r =
      zt::run_zelka({"-G", "net.sif", "-H", "big.sif", "-o", "out", "-m", "EC", "-p", "4", "-n", "100000000",
                     "--time-limit", "0.5", "--history", "h.tsv"},
                    dir.path());
  ASSERT_EQ(r.status, 0) << r.err;

  const std::vector<std::string> rows = lines_of(zt::read_file(dir / "h.tsv"));
  // Header, generation 0 and at least one bred generation: this keeps the row before the last from
  // being the header, whose text std::stod could not convert.
  ASSERT_GE(rows.size(), 3u);
  const std::vector<std::string> last = fields_of(rows.back());
  const std::vector<std::string> before = fields_of(rows[rows.size() - 2]);
  const long stopped = std::stol(last[0]);
  EXPECT_LT(stopped, 100000000);
  EXPECT_GE(std::stod(last[1]), 0.5) << "the last generation ends past the budget";
  // Elapsed times are printed with three decimals, so a time close to the budget may read exactly
  // 0.500. Both bounds therefore include 0.5.
  EXPECT_LE(std::stod(before[1]), 0.5) << "the one before it does not";
  // The whole of standard error is compared, so progress lines would fail the test too.
  EXPECT_EQ(r.err, "Time limit reached after generation " + std::to_string(stopped) + " of 100000000.\n");

  // The final files are written as usual; the default f = 1 would have written after n only.
  EXPECT_TRUE(fs::exists(dir / "out_final_alignment.txt"));
  EXPECT_TRUE(fs::exists(dir / "out_final_visualize.sif"));
  EXPECT_FALSE(fs::exists(dir / "out_stats.txt"));
  const std::string final_stats = zt::read_file(dir / "out_final_stats.txt");
  std::vector<std::string> keys;
  for (const std::string& line : lines_of(final_stats)) {
    if (line.empty()) continue;
    keys.push_back(line.substr(0, line.find(' ')));
    // The first key, generation, holds a whole number; the six-decimal rule applies from the
    // second key on.
    if (keys.size() > 1) {
      EXPECT_TRUE(is_fixed(line.substr(line.find(' ') + 1), 6)) << line;
    }
  }
  // A vector is compared rather than a set, so the order of the keys is checked along with their
  // presence.
  EXPECT_EQ(keys, (std::vector<std::string>{"generation", "score", "node_score", "EC_score", "ICS_score",
                                            "S3_score", "node_correctness"}));
  // The final block carries -1 in place of the generation at which the run stopped.
  EXPECT_TRUE(final_stats.starts_with("generation -1\n"));
  EXPECT_TRUE(final_stats.ends_with("\n\n"));
  // Standard output repeats the final statistics file byte for byte, followed by the lines that
  // name the results.
  EXPECT_TRUE(r.out.ends_with(final_stats + zt::result_lines("out")));
}

TEST(TimeLimit, ThatIsNotReachedChangesNothing) {
  zt::temp_dir plain, limited;
  zt::write_random_pair(plain.path());
  zt::write_random_pair(limited.path());
  const zt::process_result a = zt::run_zelka(pair_run({"-n", "4", "-f", "2", "--seed", "11"}), plain.path());
  // No --history is asked for here: its elapsed column would differ between the two runs and break
  // the comparison of all files.
  const zt::process_result b =
      zt::run_zelka(pair_run({"-n", "4", "-f", "2", "--seed", "11", "--time-limit", "1e6"}), limited.path());
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(b.err, "");
  EXPECT_EQ(files_of(limited.path()), files_of(plain.path()));
}

// --- progress ------------------------------------------------------------------------------------

struct progress_case {
  // These labels hold spaces and brackets, which GoogleTest does not accept in test names, so the
  // instantiation below names the cases by index and the label is just printed.
  const char* what;
  std::vector<std::string> flags;
  bool lines;
};

void PrintTo(const progress_case& p, std::ostream* os) { *os << p.what; }

class Progress : public testing::TestWithParam<progress_case> {};

TEST_P(Progress, IsOneLinePerGenerationOnStandardErrorOnlyWhenAskedFor) {
  const progress_case& p = GetParam();
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  std::vector<std::string> args = pair_run({"-n", "5", "-f", "5", "--seed", "3", "--history", "h.tsv"});
  // The flags are appended in their given order, which the two "last flag wins" cases depend on.
  args.insert(args.end(), p.flags.begin(), p.flags.end());
  const zt::process_result r = zt::run_zelka(args, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // The silent cases end here: with standard error empty there is no line to match against the
  // history.
  if (!p.lines) {
    EXPECT_EQ(r.err, "");
    return;
  }
  const std::vector<std::string> lines = lines_of(r.err);
  const std::vector<std::string> rows = lines_of(zt::read_file(dir / "h.tsv"));
  ASSERT_EQ(lines.size(), 5u) << r.err;
  // Seven rows are the header and generations 0 to 5. Generation 0 gets no progress line, so
  // progress line i, for generation i + 1, belongs to row i + 2.
  ASSERT_EQ(rows.size(), 7u);
  for (int i = 0; i < 5; ++i) {
    // "generation 1/5  elapsed 0.0s  best 0.041237  mean 0.020833  left 0.0s"
    const std::vector<std::string> parts = parts_of(lines[i]);
    ASSERT_EQ(parts.size(), 5u) << lines[i];
    EXPECT_EQ(parts[0], "generation " + std::to_string(i + 1) + "/5");
    EXPECT_GE(short_duration(value_of(parts[1], "elapsed")), 0.0) << lines[i];
    EXPECT_GE(short_duration(value_of(parts[4], "left")), 0.0) << lines[i];
    // The best and mean scores are those of the history row of the same generation.
    const std::vector<std::string> row = fields_of(rows[i + 2]);
    // The values are compared as text, so both outputs must round to the same number of decimals.
    EXPECT_EQ(value_of(parts[2], "best"), row[2]);
    EXPECT_EQ(value_of(parts[3], "mean"), row[3]);
  }
  EXPECT_TRUE(lines.back().ends_with("left 0.0s"));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, Progress,
    testing::Values(progress_case{"off by default when standard error is captured", {}, false},
                    progress_case{"forced on", {"--progress"}, true},
                    progress_case{"forced off", {"--no-progress"}, false},
                    progress_case{"the last flag wins (off)", {"--progress", "--no-progress"}, false},
                    progress_case{"the last flag wins (on)", {"--no-progress", "--progress"}, true}),
    [](const testing::TestParamInfo<progress_case>& info) { return "case" + std::to_string(info.index); });

// A hundred million generations would take far longer than 0.2 s, so an estimate within 0.2 s can
// come from the budget alone, not from the generations still to run.
TEST(Progress, EstimatesTheTimeLeftFromTheBudgetWhenThatComesFirst) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r = zt::run_zelka({"-G", "net.sif", "-H", "big.sif", "-o", "out", "-m", "EC", "-p",
                                              "4", "-n", "100000000", "--time-limit", "0.2", "--progress"},
                                             dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = lines_of(r.err);
  // At least one progress line must precede the closing message, so that lines.back() is still
  // valid after the pop.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines.back().starts_with("Time limit reached after generation ")) << lines.back();
  // The closing message lacks the five parts of a progress line and would fail the loop below.
  lines.pop_back();
  for (const std::string& line : lines) {
    const std::vector<std::string> parts = parts_of(line);
    ASSERT_EQ(parts.size(), 5u) << line;
    const double left = short_duration(value_of(parts[4], "left"));
    EXPECT_TRUE(left >= 0.0 && left <= 0.2) << line;
  }
  EXPECT_TRUE(lines.back().ends_with("left 0.0s"));
}

// Runs zelka in cwd with standard error on a pseudo-terminal; returns what reached the terminal
// and the exit status.
std::pair<std::string, int> run_with_terminal_stderr(const std::vector<std::string>& args,
                                                     const fs::path& cwd) {
  int master = -1, slave = -1;
  // The parent reads from master while slave becomes the child's standard error. The status -1 on
  // failure makes the callers' check for 0 fail.
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {"", -1};
  // Pending stdio output is flushed before the fork, so the child does not inherit a copy of it.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // _exit leaves the child without running the exit handlers or flushing the buffers it copied
    // from the test process. A normal return would let it carry on as a second test runner.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int null_fd = open("/dev/null", O_RDWR);
    // Standard input and output go to /dev/null, so what the terminal shows is standard error
    // alone.
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(slave, 2);
    close(master);
    std::vector<char*> argv = {const_cast<char*>(ZELKA_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv needs an array that ends in a null pointer. The other entries point into the strings
    // of args, which outlive the call.
    argv.push_back(nullptr);
    execv(ZELKA_BINARY, argv.data());
    // Reached when execv fails, since a successful call does not return.
    _exit(127);
  }
  // The parent must give up its copy of the slave end. While it is open the terminal still has a
  // user, and the read loop below would wait forever after the child has ended.
  close(slave);
  std::string seen;
  char buffer[4096];
  // Once the last slave end is closed, Linux reports a read error rather than an end of file; the
  // test for > 0 stops on both.
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
    seen.append(buffer, static_cast<size_t>(got));
  close(master);
  int wstatus = 0;
  // Waiting comes after the reading: a child that filled the terminal's buffer would block, and a
  // parent already waiting for it would never drain it. A child ended by a signal yields -1.
  waitpid(pid, &wstatus, 0);
  return {seen, WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1};
}

TEST(Progress, IsOnByDefaultWhenStandardErrorIsATerminal) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  const auto [shown, status] = run_with_terminal_stderr(pair_run({"-n", "3"}), dir.path());
  ASSERT_EQ(status, 0) << shown;
  // Substring searches ignore line endings and other output on the terminal. The two trailing
  // spaces are the separator before the next part.
  for (const char* generation : {"generation 1/3  ", "generation 2/3  ", "generation 3/3  "})
    EXPECT_NE(shown.find(generation), std::string::npos) << shown;

  const auto [quiet, quiet_status] =
      run_with_terminal_stderr(pair_run({"-n", "3", "--no-progress"}), dir.path());
  ASSERT_EQ(quiet_status, 0);
  // Only the seed of the clock-seeded run (the terminal ends its line with CR LF).
  EXPECT_NE(quiet, "");
  EXPECT_EQ(zt::without_seed_line(quiet, "\r\n"), "") << quiet;
}

// --- history -------------------------------------------------------------------------------------

TEST(History, HoldsGenerationZeroAndEveryGenerationWithTheValuesOfTheStatisticsBlocks) {
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  // With -f equal to -n a statistics block is written after every generation, which gives each row
  // from generation 1 on a block to be compared with.
  const zt::process_result r = zt::run_zelka(
      pair_run({"-n", "6", "-f", "6", "-d", "node.txt", "-a", "0.6", "--seed", "5", "--history", "h.tsv"}),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string text = zt::read_file(dir / "h.tsv");
  const std::vector<std::string> rows = lines_of(text);
  // Eight rows are the header and generations 0 to 6, so generation g is in row g + 1.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], history_header);
  EXPECT_TRUE(text.ends_with("\n"));

  const std::vector<std::string> blocks = blocks_of(zt::read_file(dir / "out_stats.txt"));
  ASSERT_EQ(blocks.size(), 6u);
  double previous_elapsed = 0.0;
  for (int g = 0; g <= 6; ++g) {
    const std::vector<std::string> row = fields_of(rows[g + 1]);
    ASSERT_EQ(row.size(), 8u) << rows[g + 1];
    EXPECT_EQ(row[0], std::to_string(g));
    EXPECT_TRUE(is_fixed(row[1], 3)) << row[1];
    // Equal times are allowed, because two short generations can round to the same millisecond.
    EXPECT_GE(std::stod(row[1]), previous_elapsed);
    previous_elapsed = std::stod(row[1]);
    for (int k = 2; k < 8; ++k) EXPECT_TRUE(is_fixed(row[k], 6)) << row[k];
    // Ranked best first: the mean never exceeds the best score.
    EXPECT_LE(std::stod(row[3]), std::stod(row[2]));
    // Generation 0 has no statistics block, which shifts the index: generation g is described by
    // block g - 1.
    if (g == 0) continue;
    std::map<std::string, std::string> block = block_values(blocks[g - 1]);
    EXPECT_EQ(block["generation"], row[0]);
    EXPECT_EQ(block["score"], row[2]);
    EXPECT_EQ(block["EC_score"], row[4]);
    EXPECT_EQ(block["ICS_score"], row[5]);
    EXPECT_EQ(block["S3_score"], row[6]);
    EXPECT_EQ(block["node_score"], row[7]);
  }
  // The last row describes the final best alignment too.
  std::map<std::string, std::string> final_block = block_values(zt::read_file(dir / "out_final_stats.txt"));
  EXPECT_EQ(final_block["score"], fields_of(rows.back())[2]);
}

TEST(History, OfARunWithoutGenerationsHoldsTheRankedFirstGeneration) {
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  const zt::process_result r =
      zt::run_zelka({"-G", "net.sif", "-H", "net.sif", "-i", "list.txt", "-o", "out", "-m", "EC", "-p", "1",
                     "-n", "0", "-f", "0", "--history", "h.tsv"},
                    dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = lines_of(zt::read_file(dir / "h.tsv"));
  ASSERT_EQ(rows.size(), 2u);
  std::vector<std::string> row = fields_of(rows[1]);
  // The elapsed time is removed, leaving seven columns whose values are fixed by the input.
  row.erase(row.begin() + 1);
  // With a population of one, the best and the mean score are the same member's score. The listed
  // alignment maps the network onto itself and scores 1 on all three edge measures.
  EXPECT_EQ(row, (std::vector<std::string>{"0", "1.000000", "1.000000", "1.000000", "1.000000", "1.000000",
                                           "0.000000"}));
}

struct history_failure {
  const char* what;
  // Relative to the run's folder; it serves both as the option's value and as the place of the
  // link.
  std::string path;
  bool full;  // a link to /dev/full at path
  std::string message;
};

void PrintTo(const history_failure& h, std::ostream* os) { *os << h.what; }

class HistoryFailure : public testing::TestWithParam<history_failure> {};

TEST_P(HistoryFailure, EndsTheRunWithItsMessageAndStatusOne) {
  const history_failure& h = GetParam();
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  // /dev/full can be opened but refuses each write with "no space left", so this case gets past
  // the opening and fails when the history is written.
  if (h.full) fs::create_symlink("/dev/full", dir / h.path);
  const zt::process_result r =
      zt::run_zelka({"-G", "net.sif", "-H", "net.sif", "-i", "list.txt", "-o", "out", "-m", "EC", "-p", "1",
                     "-n", "2", "-f", "2", "--history", h.path},
                    dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, h.message);
  // A history failure ends the run before the final files are written, both for the missing folder
  // and for the full disk.
  EXPECT_FALSE(fs::exists(dir / "out_final_stats.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    OpenAndWrite, HistoryFailure,
    testing::Values(history_failure{"a folder that does not exist", "missing/h.tsv", false,
                                    "Can't write the output of --history missing/h.tsv: folder 'missing' does "
                                    "not exist\n"},
                    history_failure{"a full disk", "h.tsv", true, "Couldn't write history file: h.tsv\n"}),
    [](const testing::TestParamInfo<history_failure>& info) { return "case" + std::to_string(info.index); });

// --- saved populations ---------------------------------------------------------------------------

struct saved {
  const char* what;
  // Kept as text because it is passed straight to -p and also forms the test name, such as P11.
  std::string size;
  std::vector<std::string> members;
};

void PrintTo(const saved& s, std::ostream* os) { *os << s.what; }

class SavedPopulation : public testing::TestWithParam<saved> {};

TEST_P(SavedPopulation, NamesEveryRankedMemberBestFirstAndResumesWithTheSavedBest) {
  const saved& s = GetParam();
  zt::temp_dir dir;
  zt::write_random_pair(dir.path());
  // This -p overrides the one in pair_run. The nested folder runs/a/pop does not exist beforehand,
  // so the run has to create it, unlike --history, which refuses a missing folder.
  const zt::process_result r = zt::run_zelka(
      pair_run({"-p", s.size, "-n", "5", "-f", "0", "--seed", "9", "--save-population", "runs/a/pop"}),
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with(zt::result_lines("out") + "Population saved to runs/a/pop/population.txt\n"))
      << r.out;

  std::string list;
  // The list holds bare file names in rank order, one per line.
  for (const std::string& m : s.members) list += m + "\n";
  EXPECT_EQ(zt::read_file(dir / "runs/a/pop/population.txt"), list);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir / "runs/a/pop"))
    files += entry.is_regular_file() ? 1 : 0;
  // Exactly the members and the list may be in the folder, so a stray extra file fails the test.
  EXPECT_EQ(files, s.members.size() + 1);
  // The best member is the final alignment.
  EXPECT_EQ(zt::read_file(dir / "runs/a/pop" / s.members[0]), zt::read_file(dir / "out_final_alignment.txt"));

  // A run without generations from the saved members ranks the saved best first again.
  const zt::process_result resumed =
      zt::run_zelka({"-G", "g.txt", "-H", "h.sif", "-o", "again", "-m", "S3", "-p", s.size, "-n", "0", "-f",
                     "0", "-i", "runs/a/pop/population.txt", "--history", "again.tsv"},
                    dir.path());
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  // The resumed run reports the members under runs/a/pop/, which shows that the bare names are
  // resolved against the list's folder and not the working directory.
  for (const std::string& m : s.members)
    EXPECT_NE(resumed.out.find("Alignment runs/a/pop/" + m + " read.\n"), std::string::npos) << m;
  std::map<std::string, std::string> saved_best = block_values(zt::read_file(dir / "out_final_stats.txt"));
  std::map<std::string, std::string> resumed_best =
      block_values(zt::read_file(dir / "again_final_stats.txt"));
  EXPECT_EQ(resumed_best["score"], saved_best["score"]);
  // Row 1 is generation 0 and column 2 its best score. Reading the members back must reproduce the
  // saved score to the last printed digit.
  EXPECT_EQ(fields_of(lines_of(zt::read_file(dir / "again.tsv"))[1])[2], saved_best["score"]);
}

// The width of the number follows the highest index, not the count: ten members end at 9 and need
// one digit, eleven end at 10 and need two. Sorting the names as text thus keeps the rank order.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SavedPopulation,
    testing::Values(saved{"one member", "1", {"member_0.txt"}},
                    saved{"ten members pad to one digit",
                          "10",
                          {"member_0.txt", "member_1.txt", "member_2.txt", "member_3.txt", "member_4.txt",
                           "member_5.txt", "member_6.txt", "member_7.txt", "member_8.txt", "member_9.txt"}},
                    saved{"eleven members pad to two digits",
                          "11",
                          {"member_00.txt", "member_01.txt", "member_02.txt", "member_03.txt",
                           "member_04.txt", "member_05.txt", "member_06.txt", "member_07.txt",
                           "member_08.txt", "member_09.txt", "member_10.txt"}}),
    [](const testing::TestParamInfo<saved>& info) { return "P" + info.param.size; });

struct save_failure {
  const char* what;
  std::string blocker;  // a path made before the run
  bool full;            // a link to /dev/full at blocker, otherwise a folder (or a file for "file")
  bool early;           // refused before the first generation, without final files
  std::string out_tail;
  std::string err;
};

void PrintTo(const save_failure& f, std::ostream* os) { *os << f.what; }

class SaveFailure : public testing::TestWithParam<save_failure> {};

TEST_P(SaveFailure, EndsTheRunWithItsMessageAndStatusOne) {
  const save_failure& f = GetParam();
  zt::temp_dir dir;
  zt::write_run_fixture(dir.path());
  // The folder is made in advance so that a blocker can be placed inside it.
  fs::create_directories(dir / "pop");
  if (f.blocker == "file") {
    // fs::remove takes a folder away just when it is empty, as pop is at this point.
    fs::remove(dir / "pop");
    zt::write_file(dir / "pop", "not a folder\n");
  } else if (f.full) {
    // The link opens normally and fails on writing, which separates the "Couldn't write" message
    // from the "Couldn't open" one.
    fs::create_symlink("/dev/full", dir / "pop" / f.blocker);
  } else {
    // A folder under the name of an output file makes opening that file for writing fail.
    fs::create_directory(dir / "pop" / f.blocker);
  }
  const zt::process_result r =
      zt::run_zelka({"-G", "net.sif", "-H", "net.sif", "-i", "list.txt", "-o", "out", "-m", "EC", "-p", "1",
                     "-n", "1", "-f", "0", "--save-population", "pop"},
                    dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, f.err);
  // For the early case the tail is empty and matches any output, so standard output is not checked
  // there.
  EXPECT_TRUE(r.out.ends_with(f.out_tail)) << r.out;
  // The population is saved after the final files, so a late failure still leaves the statistics
  // in place although the status is 1.
  EXPECT_EQ(fs::exists(dir / "out_final_stats.txt"), !f.early);
}

// The messages go to different streams: a member that cannot be opened is reported on standard
// output, after the result lines and with standard error empty, while trouble with the list or the
// folder is reported on standard error.
INSTANTIATE_TEST_SUITE_P(
    Folder, SaveFailure,
    testing::Values(
        // Found before anything is read.
        save_failure{"the folder is a file", "file", false, true, "",
                     "Can't write the output of --save-population pop: folder 'pop' is not a folder\n"},
        save_failure{"a member cannot be opened", "member_0.txt", false, false,
                     zt::result_lines("out") + "alignment_write: Couldn't open file: pop/member_0.txt\n", ""},
        save_failure{"the list cannot be opened", "population.txt", false, false, zt::result_lines("out"),
                     "Couldn't open population list: pop/population.txt\n"},
        save_failure{"the list meets a full disk", "population.txt", true, false, zt::result_lines("out"),
                     "Couldn't write population list: pop/population.txt\n"}),
    [](const testing::TestParamInfo<save_failure>& info) { return "case" + std::to_string(info.index); });

}  // namespace
