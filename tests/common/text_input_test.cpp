// Tests of the shared text input: the white-space class, the line source, the input stream's
// folder answer, and the line utilities and file checks.
#include "common/text_input.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/support.hpp"

using namespace zelka;

using namespace std::string_literals;

namespace {

// Checks the shared text helpers bottom up: the white-space class, the trimming built on that
// idea, line_source over an input_stream, and then read_line, trimwhitespace and the path checks
// on C files and strings. The readers are compared on the same awkward points: blank lines, a NUL
// inside a line, and a last line without a line feed.
TEST(IsSpace, HoldsExactlyTheSixWhiteSpaceCharactersOfTheCLocale) {
  // Covers the negative char values too, which must not count as white space.
  for (int c = -128; c < 128; ++c) {
    const char ch = static_cast<char>(c);
    const bool expected = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
    EXPECT_EQ(is_space(ch), expected) << c;
  }
}

TEST(TrimSpace, CutsBothEndsOrOnlyTheTrailingOne) {
  EXPECT_EQ(trim_space(" \t ab c \r\n"), "ab c");
  EXPECT_EQ(trim_trailing_space(" \t ab c \r\n"), " \t ab c");
  EXPECT_EQ(trim_space(" \n"), "");
  EXPECT_EQ(trim_trailing_space(""), "");
}

TEST(LineSource, KeepsLineFeedsCutsAtNulAndEndsAtTheEnd) {
  zt::temp_dir dir;
  const auto path = dir / "lines.txt";
  // The s suffix keeps the text's full length; as a plain C string it would end at the NUL.
  zt::write_file(path, "one\ntw\0o\n\nlast"s);
  input_stream in(path.string());
  ASSERT_TRUE(in.is_open());
  line_source lines(in, "unused");
  // The second line is cut to "tw" and its remaining "o" and line feed are dropped, so the next
  // item is the empty line.
  const std::vector<std::string> expected = {"one\n", "tw", "\n", "last"};
  for (const auto& want : expected) {
    ASSERT_TRUE(lines.next());
    EXPECT_EQ(lines.line(), want);
  }
  EXPECT_FALSE(lines.next());
  EXPECT_FALSE(lines.failed());
}

TEST(InputStream, OpensFilesAndTellsFoldersAndMissingPaths) {
  zt::temp_dir dir;
  zt::write_file(dir / "f.txt", "x\n");
  const input_stream file((dir / "f.txt").string());
  EXPECT_TRUE(file.is_open());
  EXPECT_FALSE(file.is_folder());
  const input_stream folder(dir.path().string());
  // Some systems refuse to open a folder at all, so either answer passes.
  EXPECT_TRUE(!folder.is_open() || folder.is_folder());
  EXPECT_FALSE(input_stream((dir / "none").string()).is_open());
}

TEST(ReadLine, ReturnsEachLineWithTrailingWhiteSpaceCutOrNothing) {
  const std::string long_line(5000, 'x');
  zt::temp_dir dir;
  const auto path = dir / "lines.txt";
  zt::write_file(path, "  lead and trail \t\r\n\n \t \n" + long_line + "\nab\0cd\nlast"s);
  std::FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  // A blank line and the end of the file both give nullopt; a caller tells them apart with feof,
  // as checked below.
  const std::vector<std::optional<std::string>> expected = {
      "  lead and trail", std::nullopt, std::nullopt, long_line, "ab", "last", std::nullopt, std::nullopt};
  for (const auto& want : expected) EXPECT_EQ(read_line(f), want);
  EXPECT_TRUE(std::feof(f));
  std::fclose(f);
}

TEST(Trimwhitespace, CutsTrailingWhiteSpaceInPlaceAndSkipsLeadingWhiteSpace) {
  struct row {
    std::string text;
    std::size_t offset;  // of the returned pointer
    std::string result;  // the string at the returned pointer
  };
  // For text of white space alone the pointer lands on the terminator: "\t\n" gives offset 2.
  const row rows[] = {
      {"  ab \n", 2, "ab"}, {"\t\n", 2, ""}, {"", 0, ""},         {"abc", 0, "abc"},
      {" a b ", 1, "a b"},  {"x", 0, "x"},   {"\v\fy\r", 2, "y"}, {" \x01 ", 1, "\x01"},
  };
  for (const auto& r : rows) {
    // The function writes into its argument, so each row gets a writable, terminated copy.
    std::vector<char> buffer(r.text.begin(), r.text.end());
    buffer.push_back('\0');
    char* p = trimwhitespace(buffer.data());
    EXPECT_EQ(static_cast<std::size_t>(p - buffer.data()), r.offset) << r.text;
    EXPECT_EQ(std::string(p), r.result);
  }
  char text[] = "  ab \n";
  trimwhitespace(text);
  EXPECT_EQ(std::string(text), "  ab");  // the leading blanks stay in the buffer
}

TEST(FileChecks, TellDirectoriesFilesAndMissingPathsApart) {
  zt::temp_dir dir;
  const std::string file = (dir / "f.txt").string();
  const std::string missing = (dir / "none").string();
  zt::write_file(file, "a b\n");
  struct row {
    std::string path;
    int dir, exists;
  };
  // A folder also counts as existing, so file_exists alone does not prove a regular file.
  const row rows[] = {{dir.path().string(), 1, 1}, {file, 0, 1}, {missing, -1, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(is_dir(r.path.c_str()), r.dir) << r.path;
    EXPECT_EQ(file_exists(r.path.c_str()), r.exists) << r.path;
  }
}

}  // namespace
