// Tests of the first generation: random members, and members read from the alignment files of a
// list file relative to its folder, completed by random ones.
#include "population/initial.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/alloc_failure.hpp"
#include "support/population_helpers.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using values_t = std::vector<int32_t>;

// G: a-b-c. H: the cycle p-q-r-s-t. One alignment file per mapping of the three G vertices.
struct list_setup {
  std::unique_ptr<graph> G = zt::make_graph({"a", "b", "c"}, {{0, 1}, {1, 2}});
  std::unique_ptr<graph> H =
      zt::make_graph({"p", "q", "r", "s", "t"}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}});
  carrier c{edge_measure::ec, 0, 1.0f, {}};
  zt::temp_dir dir;
  std::filesystem::path folder = dir / "lists";

  list_setup() {
    std::filesystem::create_directories(folder);
    zt::write_file(folder / "one.txt", "a p\nb q\nc r\n");    // both edges conserved
    zt::write_file(folder / "two.txt", "a p\nb r\nc t\n");    // none
    zt::write_file(folder / "three.txt", "c s\nb r\na q\n");  // both
    zt::write_file(folder / "short.txt", "a p\n");            // one pair short
  }
  std::string list(const std::string& content) const {
    const std::string path = folder / "list.txt";
    zt::write_file(path, content);
    return path;
  }
};

values_t head(const alignment& a) { return values_t(a.perm->values.begin(), a.perm->values.begin() + 3); }

std::multiset<values_t> heads(const population& pop) {
  std::multiset<values_t> out;
  for (int32_t i = 0; i < pop.size; ++i) out.insert(head(*pop.alignments[i]));
  return out;
}

void expect_ranked(const population& pop, int32_t degree) {
  for (int32_t i = 0; i < pop.size; ++i) {
    ASSERT_EQ(pop.alignments[i]->computed, 1) << i;
    EXPECT_TRUE(zt::is_permutation_of_degree(*pop.alignments[i]->perm, degree)) << i;
    if (i > 0) {
      EXPECT_GE(pop.alignments[i - 1]->score, pop.alignments[i]->score) << i;
    }
  }
}

TEST(PopulationRandom, ShufflesTheRankedMembersOnlyAndRanksThem) {
  list_setup s;
  for (int32_t T : {1, 3}) {
    std::srand(10);
    auto pop = population_random(s.c, 4, 1, *s.G, *s.H, T);
    // Four shuffles of degree 5 take four draws each; four members need no pivot.
    EXPECT_EQ(zt::draws_since(10, std::rand()), 16);
    expect_ranked(*pop, 5);
    for (int32_t q = 4; q < 7; ++q) {
      EXPECT_EQ(pop->alignments[q]->perm->values, (values_t{0, 1, 2, 3, 4}));
      EXPECT_EQ(pop->alignments[q]->computed, 0);
    }
  }
}

TEST(PopulationRead, ReadsExactlyPNamesInListOrderAndRandomizesNone) {
  list_setup s;
  const std::string list = s.list("one.txt\ntwo.txt\nthree.txt\n");
  const std::string folder = s.folder.string();
  std::unique_ptr<population> pop;
  std::srand(4);
  const zt::captured c = zt::capture([&] { pop = population_read(s.c, 3, 1, *s.G, *s.H, list, 1); });
  // Each read shuffles a tail of two: one draw each, and nothing is randomized.
  EXPECT_EQ(zt::draws_since(4, std::rand()), 3);
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(c.out, "Reading alignments from: " + list + "\nAlignment " + folder +
                       "/one.txt read.\nAlignment " + folder + "/two.txt read.\nAlignment " + folder +
                       "/three.txt read.\n");
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(heads(*pop), (std::multiset<values_t>{{0, 1, 2}, {0, 2, 4}, {1, 2, 3}}));
  expect_ranked(*pop, 5);
  // Scored only by the ranking at the end: the unconserving mapping ends last.
  EXPECT_EQ(head(*pop->alignments[2]), (values_t{0, 2, 4}));
  EXPECT_EQ(pop->alignments[0]->score, 1.0f);
}

struct list_case {
  const char* name;
  const char* content;
  int32_t size;
  std::vector<const char*> read;  // the names announced, behind "<folder>/"
  int draws;                      // one per read file, four per random member
};

class PopulationReadList : public testing::TestWithParam<list_case> {};

TEST_P(PopulationReadList, ReadsTheListedFilesAndRandomizesTheRest) {
  const list_case& lc = GetParam();
  list_setup s;
  const std::string list = s.list(lc.content);
  std::string expected = "Reading alignments from: " + list + "\n";
  for (const char* name : lc.read) expected += "Alignment " + s.folder.string() + "/" + name + " read.\n";
  std::unique_ptr<population> pop;
  std::srand(77);
  const zt::captured c = zt::capture([&] { pop = population_read(s.c, lc.size, 0, *s.G, *s.H, list, 2); });
  EXPECT_EQ(zt::draws_since(77, std::rand()), lc.draws);
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(c.out, expected);
  expect_ranked(*pop, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PopulationReadList,
    testing::Values(
        list_case{"empty_list", "", 3, {}, 12},
        list_case{"fewer_names_than_members", "one.txt\ntwo.txt\n", 4, {"one.txt", "two.txt"}, 2 + 8},
        // Lines after the P-th are never read, even when they name no file.
        list_case{
            "more_names_than_members", "three.txt\none.txt\nmissing.txt\n", 2, {"three.txt", "one.txt"}, 2},
        list_case{"white_space_trimmed", "  one.txt \t\r\n\ttwo.txt\r\n", 2, {"one.txt", "two.txt"}, 2},
        list_case{"no_final_line_feed", "one.txt\ntwo.txt", 3, {"one.txt", "two.txt"}, 2 + 4}),
    [](const testing::TestParamInfo<list_case>& info) { return std::string(info.param.name); });

// A name that starts with a slash is taken as it is, not inside the list's folder.
TEST(PopulationRead, TakesAnAbsoluteNameAsItIs) {
  list_setup s;
  const std::string absolute = (s.folder / "one.txt").string();
  ASSERT_EQ(absolute.front(), '/');
  const std::string list = s.list(absolute + "\n");
  std::unique_ptr<population> pop;
  const zt::captured c = zt::capture([&] { pop = population_read(s.c, 1, 0, *s.G, *s.H, list, 1); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(c.out, "Reading alignments from: " + list + "\nAlignment " + absolute + " read.\n");
  EXPECT_EQ(head(*pop->alignments[0]), (values_t{0, 1, 2}));
}

struct list_failure_case {
  const char* name;
  const char* content;  // nullptr: the list path is not a file
  bool folder;          // the list path is a folder
  bool announced;       // the "Reading alignments from" line comes first
  const char* message;  // behind the path: "<list>" or "<folder>/<rest>"
  const char* rest;     // nullptr: the message names the list path
  const char* reason = nullptr;  // the second line (nullptr: none)
  bool reason_names_list = false;  // the second line starts with "<list> "
};

class PopulationReadFailure : public testing::TestWithParam<list_failure_case> {};

TEST_P(PopulationReadFailure, EndsWithTheMessageOfTheFileThatCannotBeRead) {
  const list_failure_case& fc = GetParam();
  list_setup s;
  std::string list = (s.folder / "list.txt").string();
  if (fc.content != nullptr) list = s.list(fc.content);
  if (fc.folder) list = s.folder.string();
  const zt::captured c = zt::capture([&] { population_read(s.c, 2, 1, *s.G, *s.H, list, 1); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, fc.announced ? "Reading alignments from: " + list + "\n" : "");
  const std::string named = fc.rest == nullptr ? list : s.folder.string() + "/" + fc.rest;
  std::string expected = std::string(fc.message) + named + "\n";
  if (fc.reason != nullptr) expected += (fc.reason_names_list ? list + " " : "") + fc.reason + "\n";
  EXPECT_EQ(c.err, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PopulationReadFailure,
    testing::Values(
        list_failure_case{"missing_list", nullptr, false, false, "Error reading population file: ", nullptr},
        list_failure_case{"list_is_a_folder", nullptr, true, false,
                          "Error reading population file: ", nullptr},
        list_failure_case{"missing_alignment_file", "nothing.txt\n", false, true,
                          "Couldn't open alignment file: ", "nothing.txt"},
        // A blank line names the list's folder itself, which is no alignment file.
        list_failure_case{"blank_line", "\none.txt\n", false, true, "Couldn't open alignment file: ", ""},
        list_failure_case{"bad_alignment_file", "short.txt\none.txt\n", false, true,
                          "File format error in alignment file: ", "short.txt",
                          "the file ends after 1 pairs, but G has 3 vertices (not named: b, c)"},
        // An alignment file given to -i in place of a list: its pairs are no file names.
        list_failure_case{"an_alignment_file_as_the_list", "a p\nb q\nc r\n", false, true,
                          "Couldn't open alignment file: ", "a p",
                          "line 1 holds two names (a p): that is an alignment file, not a list of them: -i takes a "
                          "file naming one alignment file per line (zelka-eval -A reads an alignment file)",
                          true}),
    [](const testing::TestParamInfo<list_failure_case>& info) { return std::string(info.param.name); });

// Runs body with the working folder set to dir, restoring it afterwards.
template <typename Body>
void in_folder(const std::filesystem::path& dir, Body body) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  try {
    body();
  } catch (...) {
    std::filesystem::current_path(previous);
    throw;
  }
  std::filesystem::current_path(previous);
}

TEST(PopulationRead, TakesNamesRelativeToTheCurrentFolderForABareListName) {
  list_setup s;
  s.list("one.txt\n");
  zt::captured c;
  in_folder(s.folder,
            [&] { c = zt::capture([&] { population_read(s.c, 1, 0, *s.G, *s.H, "list.txt", 1); }); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(c.out, "Reading alignments from: list.txt\nAlignment ./one.txt read.\n");
}

TEST(PopulationRead, ReadsLongLinesWholeAndJoinsNamesLongerThan1023Characters) {
  list_setup s;
  // The list sits in a folder whose path alone is longer than 600 characters, and its line names
  // a file three folders further down, more than 600 characters long.
  std::filesystem::path deep = s.folder;
  for (char ch : {'x', 'y', 'z'}) deep /= std::string(200, ch);
  std::filesystem::path below;
  for (char ch : {'u', 'v', 'w'}) below /= std::string(200, ch);
  std::filesystem::create_directories(deep / below);
  zt::write_file(deep / below / "one.txt", "a s\nb r\nc q\n");
  const std::string line = (below / "one.txt").string();
  ASSERT_GT(line.size(), 511u);
  const std::string list = (deep / "list.txt").string();
  zt::write_file(list, line + "\n");
  const std::string joined = deep.string() + "/" + line;
  ASSERT_GT(joined.size(), 1023u);
  std::unique_ptr<population> pop;
  const zt::captured c = zt::capture([&] { pop = population_read(s.c, 1, 0, *s.G, *s.H, list, 1); });
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(c.out, "Reading alignments from: " + list + "\nAlignment " + joined + " read.\n");
  EXPECT_EQ(head(*pop->alignments[0]), (values_t{3, 2, 1}));
}

TEST(PopulationRead, EndsWithAnAllocationMessageWhereverMemoryRunsOut) {
  list_setup s;
  const std::string list = s.list("one.txt\n");
  const auto runs = zt::alloc::fail_each_allocation([&] { population_read(s.c, 2, 1, *s.G, *s.H, list, 1); });
  ASSERT_FALSE(runs.empty());
  for (const auto& run : runs) {
    EXPECT_EQ(run.result.status, 1) << run.failed_allocation;
    const std::string& err = run.result.err;
    EXPECT_TRUE(err.rfind("Error allocating ", 0) == 0 || err == "Allocation error.\n") << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  const auto messages = zt::alloc::distinct_messages(runs);
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "Error allocating alignment population. Not enough memory?\n"),
            messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Error allocating vertex map. Not enough memory?\n"),
            messages.end());
}

}  // namespace
