// Tests of the header check: line 1's two names must occur on no later line.
#include "network/header_check.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct header_case {
  const char* what;
  bool has_first_line;         // line 1 named two proteins, 0 and 1
  std::vector<int32_t> later;  // vertices named on later lines
  bool header;
};

TEST(HeaderCheck, ALineOneWhoseTwoNamesOccurNowhereElseLooksLikeAHeader) {
  const header_case cases[] = {
      {"names on no later line", true, {2, 3, 3, 4}, true},
      {"a file of one line", true, {}, true},
      {"the first name again", true, {2, 0}, false},
      {"the second name again", true, {3, 1, 2}, false},
      {"line 1 was blank, a comment or named three", false, {2, 3}, false},
  };
  for (const header_case& k : cases) {
    zelka::header_check check;
    if (k.has_first_line) check.first_line(0, 1);
    for (int32_t v : k.later) check.named(v);
    EXPECT_EQ(check.looks_like_header(), k.header) << k.what;
  }
}

TEST(HeaderCheck, TheWarningNamesTheFileAndBothNames) {
  EXPECT_EQ(
      zelka::header_warning("data/YeastNet.txt", "Node1", "Node2"),
      "data/YeastNet.txt: the first line (Node1 Node2) looks like a header; use --skip-header to skip it.\n");
}

}  // namespace
