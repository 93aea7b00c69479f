// In-process tests of the option parsing and checks: refusals, their order and the settings passed on.
#include "cli/options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "support/support.hpp"

using namespace zelka;

namespace {

// Feeds hand-built command lines to parse_options in-process and compares the returned
// option_outcome and the text on both output streams with exact expectations. The outcome holds
// either an int exit status, for refusals, help and version, or a run_config with the settings to
// run with. Two parameterized tables cover the short options, one for refusals and one for
// accepted lines; the remaining tests loop over local tables or read single fields. Nearly all go
// through parse, usually on a valid line with options appended, so that one thing is wrong or
// different at a time. The texts defined first are compared byte for byte, so a change of wording
// in the program has to be repeated here.
const std::string usage =
    "Usage: algorithm_name [options]\n\n"
    "Where options are:\n"
    "  -G <value>\n\tsource network\n"
    "  -H <value>\n\ttarget network\n"
    "  -i <value>\n\tinitial population (default: random)\n"
    "  -o <value>\n\toutput file\n"
    "  -m <value>\n\toptimizing measure, edge\n"
    "  -d <file name>\n\tnode comparison data file\n"
    "  -a <value>\n\tedge to node score weight (default: 1.0)\n"
    "  -p <value>\n\tpopulation size\n"
    "  -e <value>\n\tpercentage elite members (default: 0.5)\n"
    "  -n <value>\n\tnumber of generations\n"
    "  -f <value>\n\tfrequency of output (default: 1)\n"
    "  -t <value>\n\tnumber of threads to use\n"
    "  -h\n\tshow this help text\n";

// This line is expected on standard output, not standard error, and the run still goes on. It
// appears when a nonzero frequency leaves a remainder: 10 generations with -f 3 print it, while -f
// 5, -f 10 and -f 0 do not.
const std::string hint = "You probably want the frequency of output to divide the number of generations.\n";

// The outcome's alternative has to be checked before its value is read, because std::get throws
// when the other one is held.
struct parsed {
  option_outcome outcome;
  std::string out;
  std::string err;
};

// Runs parse_options on "zelka" followed by args, capturing both output streams.
parsed parse(const std::vector<std::string>& args) {
  // Takes the place of argv[0], which getopt skips as an argument and puts in front of its own
  // messages, as in "zelka: invalid option".
  std::vector<std::string> storage = {"zelka"};
  // All strings have to be in place before the pointers below are taken, since growing the vector
  // later could move them and leave argv dangling.
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Iterates by reference so that the pointers lead into storage, which outlives the call; a loop
  // copy would be gone after each step.
  for (auto& s : storage) argv.push_back(s.data());
  // Gives argv the null terminator that main receives. The argument count comes from storage and
  // therefore does not include it.
  argv.push_back(nullptr);
  // Has the value of a refusal until the lambda overwrites it, so the outcome alone could not tell
  // a refusal from a call that never returned normally. The status check below tells them apart.
  option_outcome outcome = 1;
  const zt::captured c =
      zt::capture([&] { outcome = parse_options(static_cast<int>(storage.size()), argv.data()); });
  EXPECT_EQ(c.status, -1) << "parse_options must not call zk_quit";
  return {outcome, c.out, c.err};
}

// A complete, valid command line with the given options appended (later occurrences win).
std::vector<std::string> valid(std::vector<std::string> extra = {}) {
  // Leaves -f out, so the default of 1 applies; it divides the 10 generations and no hint disturbs
  // the expected output.
  std::vector<std::string> args = {"-G", "g.gw", "-H", "h.gw", "-o", "out",
                                   "-m", "EC",   "-p", "7",    "-n", "10"};
  // Appending does two jobs: an extra -p replaces the 7, and an extra option at the very end can
  // be left without its argument.
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Both streams are expected in full, so an empty string means that nothing may be written there.
// The status is not a field because the refusals in these tables all end with 1.
struct refusal {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  std::string err;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's description
// instead of a dump of its bytes.
void PrintTo(const refusal& r, std::ostream* os) { *os << r.what; }

class Refusal : public testing::TestWithParam<refusal> {};

TEST_P(Refusal, EndsWithStatusOneAndExactlyItsMessage) {
  const refusal& r = GetParam();
  const parsed p = parse(r.args);
  // Has to be an ASSERT: it leaves the test before std::get could throw on a run_config.
  ASSERT_TRUE(std::holds_alternative<int>(p.outcome)) << r.what;
  EXPECT_EQ(std::get<int>(p.outcome), 1) << r.what;
  EXPECT_EQ(p.out, r.out) << r.what;
  EXPECT_EQ(p.err, r.err) << r.what;
}

// Takes args by value, so the shared prefix lists below stay unchanged when a row extends them.
std::vector<std::string> with(std::vector<std::string> args, std::vector<std::string> extra) {
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// These lists grow in the order in which the options are checked, so each one stops just short of
// the next complaint: upto_m gets the population size message and upto_p the generations message.
// Each is built from the one before it, which works because globals in one source file are
// initialized from top to bottom.
const std::vector<std::string> upto_o = {"-G", "g", "-H", "h", "-o", "o"};
const std::vector<std::string> upto_m = with(upto_o, {"-m", "S3"});
const std::vector<std::string> upto_p = with(upto_m, {"-p", "4"});
const std::vector<std::string> upto_n = with(upto_p, {"-n", "10"});

const char* alpha_msg = "edge-node weight value, alpha, needs to be between 0 and 1\n";
// Expected for a missing -p as well as for 0, -3 and abc; text without leading digits converts to
// 0 and so falls under the same check.
const char* size_msg = "Population size must be specified as a positive integer.\n";
const char* gen_msg = "Number of generations must be specified a nonnegative integer.\n";
const char* elite_msg = "The ratio of elite members must be a real number between 0 and 1.\n";
// The allowed range is 0 to the number of generations, both included. With -n 0 even the default
// frequency of 1 is too large, so that run needs an explicit -f 0.
const char* freq_msg =
    "Frequency of output must be a non-negative integer no more than the number of generations.\n";
const char* thread_msg = "Number of threads must be a positive integer.\n";

// The rows also fix the order of the checks, since a line with several faults gets one message:
// "-a 2" without -d or -p reports the range of alpha. A nan needs care because it compares false
// with both bounds, so a plain "below 0 or above 1" test would let it through. The hint is already
// on standard output when a bad thread count is refused after it. Tests are named by index because
// GoogleTest allows no spaces or punctuation in names, so a row inserted in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(
    Checks, Refusal,
    testing::Values(
        refusal{"no arguments", {}, usage, ""}, refusal{"-h alone", {"-h"}, usage, ""},
        refusal{"-h after valid options", valid({"-f", "0", "-h"}), usage, ""},
        refusal{"-h before invalid options", {"-h", "-p", "0"}, usage, ""},
        // What parsing leaves unread is named in one line before the checks go on.
        refusal{"an operand only", {"foo"}, "", "ignored from 'foo' on: foo\nNetwork 1 undefined.\n"},
        refusal{"options after an operand are ignored", {"foo", "-G", "x"}, "",
                "ignored from 'foo' on: foo -G x\nNetwork 1 undefined.\n"},
        refusal{"options after -- are ignored", {"--", "-G", "x"}, "",
                "ignored from '-G' on: -G x\nNetwork 1 undefined.\n"},
        refusal{"-h after an operand is ignored", {"-G", "g", "foo", "-h"}, "",
                "ignored from 'foo' on: foo -h\nNetwork 2 undefined.\n"},
        refusal{"a -- that ends the arguments leaves nothing to name", {"-G", "g", "--"}, "",
                "Network 2 undefined.\n"},
        refusal{"ignored words are quoted for the shell", {"-G", "g", "my file", "it's"}, "",
                "ignored from 'my file' on: 'my file' 'it'\\''s'\nNetwork 2 undefined.\n"},
        refusal{"no -H", {"-G", "g"}, "", "Network 2 undefined.\n"},
        refusal{"first failure only", {"-G", "g", "-H", "h"}, "", "Output file name undefined.\n"},
        refusal{"no -m", upto_o, "", "Optimizing measure undefined.\n"},
        refusal{"lower-case measure", with(upto_o, {"-m", "ec"}), "", "Unknown measure: ec\n"},
        refusal{"measure with a percent sign", with(upto_o, {"-m", "%s%d"}), "", "Unknown measure: %s%d\n"},
        refusal{"-a without -d", with(upto_m, {"-a", "1"}), "",
                "Node comparison data file needs to be specified using the -d option\n"},
        refusal{"alpha below 0", with(upto_m, {"-a", "-0.1", "-d", "x"}), "", alpha_msg},
        refusal{"alpha above 1", with(upto_m, {"-a", "1.5", "-d", "x"}), "", alpha_msg},
        refusal{"alpha nan", with(upto_m, {"-a", "nan", "-d", "x"}), "", alpha_msg},
        refusal{"alpha beyond the float range", with(upto_m, {"-a", "1e300", "-d", "x"}), "", alpha_msg},
        refusal{"alpha range before its -d check", with(upto_m, {"-a", "2"}), "", alpha_msg},
        refusal{"no -p", upto_m, "", size_msg}, refusal{"-p abc", with(upto_m, {"-p", "abc"}), "", size_msg},
        refusal{"-p 0", with(upto_m, {"-p", "0"}), "", size_msg},
        refusal{"-p -3", with(upto_m, {"-p", "-3"}), "", size_msg}, refusal{"no -n", upto_p, "", gen_msg},
        refusal{"-n -1", with(upto_p, {"-n", "-1"}), "", gen_msg},
        refusal{"elite nan", with(upto_n, {"-e", "nan"}), "", elite_msg},
        refusal{"elite -0.5", with(upto_n, {"-e", "-0.5"}), "", elite_msg},
        refusal{"elite 2", with(upto_n, {"-e", "2"}), "", elite_msg},
        refusal{"n 0 with the default f 1", with(upto_p, {"-n", "0"}), "", freq_msg},
        refusal{"f above n", with(upto_n, {"-f", "11"}), "", freq_msg},
        refusal{"f negative", with(upto_n, {"-f", "-1"}), "", freq_msg},
        refusal{"thread count after the hint", with(upto_n, {"-f", "3", "-t", "0"}), hint, thread_msg},
        refusal{"thread count without the hint", with(upto_n, {"-f", "5", "-t", "-2"}), "", thread_msg}),
    [](const testing::TestParamInfo<refusal>& info) { return "case" + std::to_string(info.index); });

// Rows fill this by position, and the five numbers at the end share one type, so a swapped pair
// compiles without complaint. Their order is measure, size, elite, generations, frequency.
struct accepted {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  int32_t measure;
  int32_t size;
  int32_t elite;
  int32_t generations;
  int32_t frequency;
};

void PrintTo(const accepted& a, std::ostream* os) { *os << a.what; }

class Accepted : public testing::TestWithParam<accepted> {};

TEST_P(Accepted, PassesTheSettingsOn) {
  const accepted& a = GetParam();
  const parsed p = parse(a.args);
  // Adds the captured error text to the failure, which shows why a line that should pass was
  // refused.
  ASSERT_TRUE(std::holds_alternative<run_config>(p.outcome)) << a.what << ": " << p.err;
  const run_config& s = std::get<run_config>(p.outcome);
  EXPECT_EQ(p.out, a.out) << a.what;
  EXPECT_EQ(p.err, "") << a.what;
  // Compared as a number, which ties the rows to the enumerators' values: EC is 0, ICS is 1 and S3
  // is 2.
  EXPECT_EQ(static_cast<int32_t>(s.search.measure), a.measure) << a.what;
  EXPECT_EQ(s.population.size, a.size) << a.what;
  // A count of members, not the fraction given with -e: the product of fraction and size with its
  // decimals dropped. The default 0.5 makes 3 of 7 and 4 of 9, and 0.25 makes 3 of 12.
  EXPECT_EQ(s.population.elite, a.elite) << a.what;
  EXPECT_EQ(s.search.generations, a.generations) << a.what;
  EXPECT_EQ(s.output.frequency, a.frequency) << a.what;
}

// The two large sizes pin down single-precision arithmetic. 33554431 is 2^25 - 1, which a float
// rounds up to 33554432, so with -e 1 the elite count has to be held at the size. 99999999999
// saturates to 2147483647, which a float rounds to 2147483648, and half of that is the expected
// 1073741824; double precision would give 1073741823. Short options convert leniently: "  8x" is
// read as 8, and abc as 0 generations, which passes once -f is 0 too.
INSTANTIATE_TEST_SUITE_P(
    Checks, Accepted,
    testing::Values(accepted{"defaults", valid(), "", 0, 7, 3, 10, 1},
                    accepted{"ICS", valid({"-m", "ICS"}), "", 1, 7, 3, 10, 1},
                    accepted{"S3", valid({"-m", "S3"}), "", 2, 7, 3, 10, 1},
                    accepted{"f divides n", valid({"-f", "5"}), "", 0, 7, 3, 10, 5},
                    accepted{"f = n", valid({"-f", "10"}), "", 0, 7, 3, 10, 10},
                    accepted{"f 0 prints no hint", valid({"-f", "0"}), "", 0, 7, 3, 10, 0},
                    accepted{"f 3 prints the hint", valid({"-f", "3"}), hint, 0, 7, 3, 10, 3},
                    accepted{"n abc converts to 0", valid({"-n", "abc", "-f", "0"}), "", 0, 7, 3, 0, 0},
                    accepted{"last -p wins", valid({"-p", "5", "-p", "9", "-f", "5"}), "", 0, 9, 4, 10, 5},
                    accepted{"P 3 halves to 1", valid({"-p", "3", "-f", "5"}), "", 0, 3, 1, 10, 5},
                    accepted{"fraction 0", valid({"-e", "0", "-f", "5"}), "", 0, 7, 0, 10, 5},
                    accepted{"fraction 1", valid({"-e", "1", "-f", "5"}), "", 0, 7, 7, 10, 5},
                    accepted{"attached arguments",
                             {"-Gg", "-Hh", "-oo", "-mICS", "-p12", "-n4", "-f2", "-e0.25"},
                             "",
                             1,
                             12,
                             3,
                             4,
                             2},
                    accepted{"atoi-style prefix", valid({"-p", "  8x", "-f", "5"}), "", 0, 8, 4, 10, 5},
                    accepted{"P rounding up in single precision keeps E at P",
                             valid({"-p", "33554431", "-e", "1", "-f", "5"}), "", 0, 33554431, 33554431, 10,
                             5},
                    accepted{"P beyond 32 bits saturates", valid({"-p", "99999999999", "-f", "5"}), "", 0,
                             INT32_MAX, 1073741824, 10, 5}),
    [](const testing::TestParamInfo<accepted>& info) { return "case" + std::to_string(info.index); });

TEST(Options, DefaultsLeaveTheOptionalFilesAbsentAndTheWeightAtOne) {
  const parsed p = parse(valid({"-f", "5"}));
  const run_config& s = std::get<run_config>(p.outcome);
  EXPECT_EQ(s.networks.source, "g.gw");
  EXPECT_EQ(s.networks.target, "h.gw");
  EXPECT_EQ(s.output.prefix, "out");
  // An absent optional differs from an empty name, so later code can tell that no file was asked
  // for.
  EXPECT_FALSE(s.population.initial.has_value());
  EXPECT_FALSE(s.networks.node_file.has_value());
  EXPECT_EQ(s.search.alpha, 1.0f);
  // Exact comparison is sound here because 0.5 and 1.0 have exact binary forms.
  EXPECT_EQ(s.population.elite_fraction, 0.5f);
  EXPECT_EQ(s.search.threads, 1);
}

// The dependency runs one way: -d is accepted without -a, while -a without -d is refused.
TEST(Options, NodeFileWithoutWeightKeepsTheWeightAtOne) {
  const parsed p = parse(valid({"-f", "5", "-d", "sim.csv", "-i", "list.txt", "-t", "3"}));
  const run_config& s = std::get<run_config>(p.outcome);
  EXPECT_EQ(s.networks.node_file, "sim.csv");
  EXPECT_EQ(s.population.initial, "list.txt");
  EXPECT_EQ(s.search.alpha, 1.0f);
  EXPECT_EQ(s.search.threads, 3);
}

TEST(Options, WeightIsNarrowedToSinglePrecisionAndBothEndsPass) {
  // Covers both inclusive ends, a value with no exact binary form, and text with leading blanks
  // and trailing letters, which atof reads as 0.75.
  for (const char* text : {"0", "1", "0.3", "  0.75abc"}) {
    // The -d is needed because a weight without a node comparison file is refused.
    const parsed p = parse(valid({"-f", "5", "-a", text, "-d", "sim.txt"}));
    ASSERT_TRUE(std::holds_alternative<run_config>(p.outcome)) << text;
    // The cast matters for 0.3: the float nearest to it differs from the double, so comparing with
    // the unconverted atof result would fail.
    EXPECT_EQ(std::get<run_config>(p.outcome).search.alpha, static_cast<float>(std::atof(text))) << text;
  }
}

TEST(Options, UnknownOptionsAndMissingArgumentsAreReportedByGetoptAndSkipped) {
  const parsed unknown = parse(valid({"-f", "5", "-x"}));
  ASSERT_TRUE(std::holds_alternative<run_config>(unknown.outcome));
  // Looks for a fragment of the message only; the ShortOptions test below compares the full lines.
  EXPECT_NE(unknown.err.find("invalid option"), std::string::npos) << unknown.err;

  // The -t has to come last. Followed by another word, it would take that word as its argument
  // instead of lacking one.
  const parsed missing = parse(valid({"-f", "5", "-t"}));
  ASSERT_TRUE(std::holds_alternative<run_config>(missing.outcome));
  // The skipped option leaves the default of one thread in place.
  EXPECT_EQ(std::get<run_config>(missing.outcome).search.threads, 1);
  EXPECT_NE(missing.err.find("requires an argument"), std::string::npos) << missing.err;
}

// --- long options ---

struct bad_value {
  // Written without the leading dashes, which the loop adds before it builds the arguments and the
  // expected message.
  const char* option;
  const char* value;
};

TEST(LongOptions, RefuseABadValueAtOnceWithItsOneLineMessageAndStatusOne) {
  // Long options are read strictly, unlike the short ones: "5x" and " 5" are refused here, while
  // -p accepts "  8x". A seed is made of decimal digits and fits 32 bits, so 4294967296, which is
  // 2^32, is one too large. A time limit has to be positive and finite, and 1e400 overflows a
  // double.
  const bad_value cases[] = {
      {"seed", "abc"},       {"seed", "-1"},          {"seed", "4294967296"}, {"seed", ""},
      {"seed", " 5"},        {"seed", "5x"},          {"seed", "+5"},         {"seed", "1e3"},
      {"time-limit", "0"},   {"time-limit", "-1"},    {"time-limit", "abc"},  {"time-limit", "inf"},
      {"time-limit", "nan"}, {"time-limit", "1s"},    {"time-limit", ""},     {"time-limit", "1e400"},
      {"history", ""},       {"save-population", ""},
  };
  for (const bad_value& c : cases) {
    const std::string option = std::string("--") + c.option;
    // Refused where it stands: the later -h is not reached and the missing -G is not reported.
    for (const std::vector<std::string>& args :
         {valid({option, c.value}), std::vector<std::string>{option + "=" + c.value, "-h"}}) {
      const parsed p = parse(args);
      ASSERT_TRUE(std::holds_alternative<int>(p.outcome)) << option << " " << c.value;
      EXPECT_EQ(std::get<int>(p.outcome), 1);
      EXPECT_EQ(p.out, "");
      // The value is echoed as it was given, so an empty one leaves the line ending in a colon and
      // a space.
      EXPECT_EQ(p.err, "Invalid value for " + option + ": " + c.value + "\n");
    }
  }
}

// A long option that cannot be taken would silently change the run: it ends the run where it
// stands, with one line naming it (and the option meant, when one is near).
TEST(LongOptions, ThatCannotBeTakenEndTheRunWithOneLineNamingThem) {
  // A prefix shared by several options is refused with all candidates listed, so a new long option
  // starting with "s" or "pol" has to be added to the expected text of its row. In the row with
  // --time-limt and --seed, the first option ends the run and the valid one after it changes
  // nothing.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {valid({"--seed"}), "Missing value for --seed\n"},
      {valid({"--time-limit"}), "Missing value for --time-limit\n"},
      {valid({"--history"}), "Missing value for --history\n"},
      {valid({"--save-population"}), "Missing value for --save-population\n"},
      {valid({"--progress=yes"}), "Invalid value for --progress: yes (it takes no value)\n"},
      {valid({"--no-progress=1"}), "Invalid value for --no-progress: 1 (it takes no value)\n"},
      {{"--help=all"}, "Invalid value for --help: all (it takes no value)\n"},
      {{"--version=2"}, "Invalid value for --version: 2 (it takes no value)\n"},
      // An abbreviation names the option it stands for.
      {valid({"--prog=1"}), "Invalid value for --progress: 1 (it takes no value)\n"},
      {valid({"--time-limt", "1", "--seed", "1"}), "Unknown option: --time-limt (did you mean --time-limit?)\n"},
      {valid({"--time-limt=1"}), "Unknown option: --time-limt (did you mean --time-limit?)\n"},
      {valid({"--sed", "1"}), "Unknown option: --sed (did you mean --seed?)\n"},
      {valid({"--qualty"}), "Unknown option: --qualty (did you mean --quality?)\n"},
      {valid({"--bogus"}), "Unknown option: --bogus (zelka --help lists the options)\n"},
      {valid({"--s"}),
       "Ambiguous option: --s could be --seed, --save-population, --skip-header, --similarity, "
       "--similarity-scale, --summary-json, --start\n"},
      {valid({"--pol", "3"}), "Ambiguous option: --pol could be --polish, --polish-moves\n"},
      // Where it stands: a later -h is not reached, an earlier one is.
      {{"--bogus", "-h"}, "Unknown option: --bogus (zelka --help lists the options)\n"},
  };
  // The expected message doubles as the label of a failure, since these rows have no description
  // of their own.
  for (const auto& c : cases) {
    const parsed p = parse(c.args);
    ASSERT_TRUE(std::holds_alternative<int>(p.outcome)) << c.err;
    EXPECT_EQ(std::get<int>(p.outcome), 1) << c.err;
    EXPECT_EQ(p.out, "") << c.err;
    EXPECT_EQ(p.err, c.err);
  }
}

// Short options stay as POSIX getopt reads them: an unknown letter or a missing argument is
// reported in getopt's words and skipped.
TEST(ShortOptions, UnknownLettersAreReportedInGetoptsWordsAndSkipped) {
  // Places a valid -t 2 between the two unknown letters to show that parsing resumes after the
  // first of them.
  const parsed p = parse(valid({"-f", "5", "-x", "-t", "2", "-q"}));
  ASSERT_TRUE(std::holds_alternative<run_config>(p.outcome)) << p.err;
  EXPECT_EQ(p.err, "zelka: invalid option -- 'x'\nzelka: invalid option -- 'q'\n");
  EXPECT_EQ(std::get<run_config>(p.outcome).search.threads, 2);
}

TEST(LongOptions, PassTheirValuesOnAndLeaveEverythingElseAsWithout) {
  // Mixes the two ways of giving a value, as the next word and after an equals sign. 4294967295 is
  // 2^32 - 1, the largest seed accepted.
  const parsed p = parse(valid({"-f", "5", "--seed", "4294967295", "--time-limit=0.25", "--history", "h.tsv",
                                "--save-population=pop/dir", "--progress"}));
  ASSERT_TRUE(std::holds_alternative<run_config>(p.outcome)) << p.err;
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err, "");
  const run_config& x = std::get<run_config>(p.outcome);
  EXPECT_EQ(x.search.seed, 4294967295u);
  EXPECT_EQ(x.search.time_limit, 0.25);
  EXPECT_EQ(x.output.history, "h.tsv");
  EXPECT_EQ(x.output.save_population, "pop/dir");
  EXPECT_TRUE(x.output.progress);

  // The same line without long options serves as the baseline: the optional settings have to be
  // absent rather than filled with zero or empty text.
  const parsed plain = parse(valid({"-f", "5"}));
  const run_config& none = std::get<run_config>(plain.outcome);
  EXPECT_FALSE(none.search.seed.has_value());
  EXPECT_FALSE(none.search.time_limit.has_value());
  EXPECT_FALSE(none.output.history.has_value());
  EXPECT_FALSE(none.output.save_population.has_value());
  EXPECT_FALSE(none.output.progress) << "standard error is captured here, not a terminal";
}

TEST(LongOptions, TakeTheirLastOccurrenceAndUniqueAbbreviations) {
  struct taken {
    std::vector<std::string> args;
    uint32_t seed;
    double limit;
    bool progress;
  };
  // The second row repeats each option so that the later value has to win, and the third reverses
  // the order of --no-progress and --progress. "007" is accepted as 7, so leading zeros do no
  // harm, and "1e3" is a valid time limit although it is refused as a seed.
  const taken cases[] = {
      {{"--seed", "0", "--time-limit", "1e3", "--progress"}, 0u, 1000.0, true},
      {{"--seed", "7", "--seed", "007", "--progress", "--no-progress", "--time-limit", "2", "--time-limit",
        ".5"},
       7u,
       0.5,
       false},
      {{"--see", "12", "--time", "3", "--no-progress", "--pro"}, 12u, 3.0, true},
  };
  for (const taken& c : cases) {
    std::vector<std::string> args = valid({"-f", "5"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const parsed p = parse(args);
    ASSERT_TRUE(std::holds_alternative<run_config>(p.outcome)) << p.err;
    const run_config& x = std::get<run_config>(p.outcome);
    EXPECT_EQ(x.search.seed, c.seed);
    EXPECT_EQ(x.search.time_limit, c.limit);
    EXPECT_EQ(x.output.progress, c.progress);
  }
}

TEST(LongOptions, AfterAnOperandAreIgnoredLikeEveryOption) {
  // Had parsing gone past the operand "run", the bad seed would have ended the run with status 1;
  // a run_config proves that neither it nor --help was read. Standard error is not compared
  // because the ignored words are named there.
  const parsed p = parse(valid({"-f", "5", "run", "--seed", "abc", "--help"}));
  ASSERT_TRUE(std::holds_alternative<run_config>(p.outcome)) << p.err;
  EXPECT_FALSE(std::get<run_config>(p.outcome).search.seed.has_value());
}

TEST(LongOptions, HelpAndVersionEndWithStatusZeroWhereverTheyStand) {
  // The -p 0 does no harm on either side of --help, because values of short options are checked
  // after parsing and --help ends the run during it. In the last list --help comes before -h and
  // so decides both the text and the status, 0 instead of 1.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, valid({"--help", "-p", "0"}),
        std::vector<std::string>{"-p", "0", "--help", "-h"}}) {
    const parsed p = parse(args);
    ASSERT_TRUE(std::holds_alternative<int>(p.outcome));
    EXPECT_EQ(std::get<int>(p.outcome), 0);
    EXPECT_EQ(p.err, "");
    // Compares with what show_full_help prints, so the wording of the help is left to the test of
    // that function below.
    const zt::captured full = zt::capture([] { show_full_help(); });
    EXPECT_EQ(p.out, full.out);
  }
  // The --seed x would be refused as soon as it was read, so this line shows that --version ends
  // parsing where it stands.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"},
        std::vector<std::string>{"-G", "g", "--version", "--seed", "x"}}) {
    const parsed p = parse(args);
    ASSERT_TRUE(std::holds_alternative<int>(p.outcome));
    EXPECT_EQ(std::get<int>(p.outcome), 0);
    // ZELKA_VERSION has to expand to a string literal, since it is joined to its neighbours at
    // compile time.
    EXPECT_EQ(p.out, "zelka " ZELKA_VERSION "\n");
    EXPECT_EQ(p.err, "");
  }
}

TEST(LongOptions, TheFullHelpListsEveryOptionWithItsDefaultsAndRanges) {
  const zt::captured c = zt::capture([] { show_full_help(); });
  EXPECT_TRUE(c.out.starts_with("Usage: zelka -G SOURCE -H TARGET -o PREFIX -m MEASURE -p SIZE -n COUNT"));
  // The blanks around the names are part of the match: they keep "  --progress " from being
  // satisfied by --no-progress, and "  --similarity FILE " by --similarity-scale. The order of the
  // entries in the help is not checked.
  for (const char* text : {"  -G FILE ",
                           "  -H FILE ",
                           "  -o PREFIX ",
                           "  -m MEASURE ",
                           "EC, ICS or S3",
                           "  -p SIZE ",
                           "  -n COUNT ",
                           "  -e FRACTION ",
                           "(default 0.5)",
                           "  -f COUNT ",
                           "(default 1)",
                           "  -t COUNT ",
                           "  -i FILE ",
                           "  -d FILE ",
                           "  -a ALPHA ",
                           "(default 1.0)",
                           "  -h ",
                           "  --seed N ",
                           "0 to 4294967295",
                           "  --time-limit SECONDS ",
                           "  --progress ",
                           "  --no-progress ",
                           "  --history FILE ",
                           "  --save-population DIR ",
                           "  --help ",
                           "  --version ",
                           "  --skip-header ",
                           "  --similarity FILE ",
                           "  --similarity-scale MODE ",
                           "  --params FILE ",
                           "  --summary-json FILE ",
                           ".gz"})
    EXPECT_NE(c.out.find(text), std::string::npos) << text;
  // Holds each line to 80 bytes; getline drops the newline, so it is not counted.
  std::istringstream lines(c.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  // The text has to end with a full sentence and exactly one newline after its period.
  EXPECT_TRUE(c.out.ends_with(".\n"));
}

TEST(Options, ShowHelpWritesTheUsageText) {
  const zt::captured c = zt::capture([] { show_help(); });
  EXPECT_EQ(c.out, usage);
  EXPECT_EQ(c.err, "");
}

}  // namespace

namespace {

// --quality stands alone: the preset's population, and the time limit bounds the run.
TEST(QualityOption, NeedsNeitherPNorNButATimeLimitThen) {
  // The frequency follows -n: without it the default becomes 0, with it the usual 1, and an
  // explicit -f wins. INT32_MAX stands for a generation count that is not meant to stop the run,
  // leaving that to the time limit.
  const struct {
    const char* what;
    std::vector<std::string> extra;
    int32_t size;
    int32_t generations;
    int32_t frequency;
  } cases[] = {
      // The polish takes the whole limit after the first generation.
      {"-p and -n left out", {"--quality", "--time-limit", "45"}, memetic_population, 1, 0},
      {"-p given", {"--quality", "--time-limit", "45", "-p", "8"}, 8, 1, 0},
      {"-f given", {"--quality", "--time-limit", "45", "-f", "1"}, memetic_population, 1, 1},
      // With a polish of its own the generations run until the time limit.
      {"a polish given", {"--quality", "--time-limit", "45", "--polish", "5"}, memetic_population, INT32_MAX, 0},
      {"-n given", {"--quality", "-n", "100", "-p", "4"}, 4, 100, 1},
  };
  for (const auto& c : cases) {
    // Starts from upto_m, which has neither -p nor -n, so whatever a row does not give has to come
    // from --quality.
    const parsed p = parse(with(upto_m, c.extra));
    ASSERT_TRUE(std::holds_alternative<run_config>(p.outcome)) << c.what << ": " << p.err;
    const run_config& config = std::get<run_config>(p.outcome);
    EXPECT_EQ(config.population.size, c.size) << c.what;
    EXPECT_EQ(config.search.generations, c.generations) << c.what;
    EXPECT_EQ(config.output.frequency, c.frequency) << c.what;
    EXPECT_TRUE(config.output.polish_closing_line) << c.what;
    EXPECT_EQ(p.err, "") << c.what;
  }
  // Shows how the 45 seconds are divided: they bound the run as a whole and go entirely to the
  // polish. The search's own time_limit is present but 0, a value that --time-limit itself
  // refuses, so it can only have been derived.
  const parsed p = parse(with(upto_m, {"--quality", "--time-limit", "45"}));
  const run_config& config = std::get<run_config>(p.outcome);
  EXPECT_EQ(config.search.run_time_limit, 45.0);
  EXPECT_EQ(config.search.time_limit, 0.0);
  EXPECT_EQ(config.search.polish, 45.0);
}

TEST(QualityOption, WithoutNNeedsATimeLimitAndWithoutItChecksStayAsTheyAre) {
  // Each row lacks exactly one requirement. The first has -p, so the missing -n is what calls for
  // a time limit; the other two show that a time limit without --quality replaces neither -p nor
  // -n.
  const refusal cases[] = {
      {"--quality without -n or a time limit", with(upto_m, {"--quality", "-p", "5"}), "",
       "--quality without -n needs --time-limit SECONDS: the time limit then bounds the run.\n"},
      {"no --quality, no -p", with(upto_m, {"--time-limit", "45", "-n", "5"}), "",
       "Population size must be specified as a positive integer.\n"},
      {"no --quality, no -n", with(upto_m, {"--time-limit", "45", "-p", "5"}), "",
       "Number of generations must be specified a nonnegative integer.\n"},
  };
  // Makes the same checks as the Refusal suite, in a plain loop, so the description in each
  // message is what identifies the failing row.
  for (const refusal& r : cases) {
    const parsed p = parse(r.args);
    ASSERT_TRUE(std::holds_alternative<int>(p.outcome)) << r.what;
    EXPECT_EQ(std::get<int>(p.outcome), 1) << r.what;
    EXPECT_EQ(p.out, r.out) << r.what;
    EXPECT_EQ(p.err, r.err) << r.what;
  }
}

}  // namespace
