// Tests of the table line splitter: the form chosen by the file name, tab, blank and csv lines.
#include "common/table_fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelka::table_separators;

// Checks the table splitter in its two steps: table_separators_of picks the form from the path,
// and a table_fields built with that form cuts a line into fields. A lower-case .csv at the end
// gives the csv form, also with .gz behind it; a folder's name or an inner ending does not count.
TEST(TableFields, TheFormIsChosenByTheFileName) {
  const struct {
    const char* path;
    table_separators want;
  } cases[] = {
      {"a.csv", table_separators::csv},
      {"a.csv.gz", table_separators::csv},
      {"dir.csv/a.txt", table_separators::blank_or_tab},
      {"a.CSV", table_separators::blank_or_tab},
      {"a.tsv", table_separators::blank_or_tab},
      {"a.csv.txt", table_separators::blank_or_tab},
      {"csv", table_separators::blank_or_tab},
      {".csv", table_separators::csv},
  };
  for (const auto& k : cases) EXPECT_EQ(zelka::table_separators_of(k.path), k.want) << k.path;
}

// One line and its outcome; fields counts only when ok is true.
struct split_case {
  table_separators separators;
  const char* line;
  bool ok;
  std::vector<std::string> fields;
};

TEST(TableFields, LinesSplitOnTabsOrBlanksOrCommasAsTheirFormSays) {
  const table_separators text = table_separators::blank_or_tab;
  const table_separators csv = table_separators::csv;
  // In the blank_or_tab form a tab takes over from blanks: the second row keeps "a b" whole and
  // drops the empty field between its two tabs. Quotes are special only in csv, and only at a
  // field's start, where a doubled quote stands for one.
  const split_case cases[] = {
      {text, "ADE5,7\tP04637\t312.5\n", true, {"ADE5,7", "P04637", "312.5"}},
      {text, "  a b\t\t c \t0.5 \r\n", true, {"a b", "c", "0.5"}},
      {text, "ADE5,7  P04637 312.5", true, {"ADE5,7", "P04637", "312.5"}},
      {text, "a,b,c", true, {"a,b,c"}},
      {text, "a \"b c\"", true, {"a", "\"b", "c\""}},
      {text, "", true, {}},
      {text, " \t \r\n", true, {}},
      {csv, "a,b,0.5\n", true, {"a", "b", "0.5"}},
      {csv, " a , b\t,0.5 ", true, {"a", "b", "0.5"}},
      {csv, "\"ADE5,7\",\"P 1\",2", true, {"ADE5,7", "P 1", "2"}},
      {csv, "\"say \"\"hi\"\"\" , x", true, {"say \"hi\"", "x"}},
      {csv, "a,,b,", true, {"a", "b"}},
      {csv, "a b\tc,d", true, {"a b\tc", "d"}},
      {csv, "ab\"c,d", true, {"ab\"c", "d"}},
      {csv, "\"\",a", true, {"a"}},
      {csv, "\"open,a", false, {}},
      {csv, "\"closed\" x,a", false, {}},
  };
  for (const split_case& k : cases) {
    SCOPED_TRACE(k.line);
    zelka::table_fields fields(k.separators);
    ASSERT_EQ(fields.split(k.line), k.ok);
    if (!k.ok) continue;
    std::vector<std::string> got;
    for (std::size_t i = 0; i < fields.size(); ++i) got.emplace_back(fields[i]);
    EXPECT_EQ(got, k.fields);
    // Index size() is one past the last field, so it must read as empty.
    EXPECT_EQ(fields.at_or_empty(fields.size()), "");
  }
}

}  // namespace
