// Tests of the input stream: plain and gzip files give the same bytes; damaged gzip data fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/text_input.hpp"
#include "support/gzip.hpp"
#include "support/support.hpp"

using namespace std::string_literals;

namespace {

// Everything get() gives until EOF.
std::string all_by_get(zelka::input_stream& in) {
  std::string out;
  for (int c = in.get(); c != EOF; c = in.get()) out.push_back(static_cast<char>(c));
  return out;
}

// Everything read() gives, in pieces of the given size.
std::string all_by_read(zelka::input_stream& in, std::size_t piece) {
  std::string out;
  std::vector<char> buffer(piece);
  for (std::size_t n = in.read(buffer.data(), piece); n > 0; n = in.read(buffer.data(), piece))
    out.append(buffer.data(), n);
  return out;
}

// Text of about size bytes that compresses a little: numbered lines with a NUL and a CR here and there.
std::string sample_text(std::size_t size) {
  std::string text;
  for (int k = 0; text.size() < size; ++k) {
    text += "line " + std::to_string(k * 7919 % 100003);
    if (k % 97 == 0) text += '\0';
    text += k % 13 == 0 ? "\r\n" : "\n";
  }
  return text;
}

TEST(InputFormatName, DropsOneFinalGzEndingOnly) {
  const struct {
    const char* path;
    const char* format;
    bool compressed;
  } cases[] = {
      {"human.sif.gz", "human.sif", true},
      {"x.gz.gz", "x.gz", true},
      {"net.GZ", "net.GZ", false},
      {"net.gz.txt", "net.gz.txt", false},
      {".gz", "", true},
      {"gz", "gz", false},
      {"a.gw", "a.gw", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zelka::input_format_name(c.path), c.format) << c.path;
    EXPECT_EQ(zelka::input_is_compressed(c.path), c.compressed) << c.path;
  }
}

TEST(InputStream, AMissingFileIsNotOpenAndAFolderFailsAtItsFirstRead) {
  zt::temp_dir dir;
  EXPECT_FALSE(zelka::input_stream((dir / "missing.txt").string()).is_open());
  EXPECT_FALSE(zelka::input_stream((dir / "missing.txt.gz").string()).is_open());
  zt::write_file(dir / "file.txt", "x");
  EXPECT_FALSE(zelka::input_stream((dir / "file.txt").string()).is_folder());
  std::filesystem::create_directory(dir / "folder.gz");
  for (const char* name : {"", "folder.gz"}) {
    zelka::input_stream in((dir / name).string());
    if (!in.is_open()) continue;  // systems that refuse to open a folder at all
    EXPECT_TRUE(in.is_folder());
    EXPECT_EQ(in.get(), EOF);
    EXPECT_TRUE(in.failed());
    EXPECT_FALSE(in.intact());
  }
}

// The same text as a plain file and as a gzip file, of several sizes around the buffer size.
class SameBytes : public testing::TestWithParam<std::size_t> {};

TEST_P(SameBytes, PlainAndGzipFilesGiveTheTextByteForByte) {
  zt::temp_dir dir;
  const std::string text = sample_text(GetParam());
  zt::write_file(dir / "t.txt", text);
  zt::write_file(dir / "t.txt.gz", zt::gzip_of(text));
  for (const char* name : {"t.txt", "t.txt.gz"}) {
    {
      zelka::input_stream in((dir / name).string());
      ASSERT_TRUE(in.is_open());
      EXPECT_EQ(in.compressed(), std::string(name).ends_with(".gz"));
      EXPECT_EQ(all_by_get(in), text) << name;
      EXPECT_FALSE(in.failed()) << name;
      EXPECT_TRUE(in.intact()) << name;
    }
    {
      zelka::input_stream in((dir / name).string());
      EXPECT_EQ(all_by_read(in, 1000), text) << name;
      EXPECT_TRUE(in.intact()) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SameBytes, testing::Values(0, 1, 100, 65535, 65536, 65537, 300000));

TEST(InputStream, ConcatenatedMembersReadAsOneText) {
  zt::temp_dir dir;
  zt::write_file(dir / "c.gz", zt::gzip_of("a b\n") + zt::gzip_of("") + zt::gzip_of("b c\n"));
  zelka::input_stream in((dir / "c.gz").string());
  EXPECT_EQ(all_by_get(in), "a b\nb c\n");
  EXPECT_FALSE(in.failed());
}

TEST(InputStream, UngetGivesBackTheLastByte) {
  zt::temp_dir dir;
  zt::write_file(dir / "u.gz", zt::gzip_of("xy"));
  zelka::input_stream in((dir / "u.gz").string());
  const int x = in.get();
  in.unget(x);
  EXPECT_EQ(in.get(), 'x');
  EXPECT_EQ(in.get(), 'y');
  const int end = in.get();
  EXPECT_EQ(end, EOF);
  in.unget(end);
  EXPECT_EQ(in.get(), EOF);
}

// peek looks at the next bytes without taking them, also across the end of the buffer and in
// gzip data: what get() and read() give afterwards is the whole text.
class Peek : public testing::TestWithParam<std::size_t> {};

TEST_P(Peek, LooksAheadWithoutTakingAByte) {
  zt::temp_dir dir;
  const std::string text = sample_text(200000);
  zt::write_file(dir / "t.txt", text);
  zt::write_file(dir / "t.txt.gz", zt::gzip_of(text));
  const std::size_t taken = GetParam();  // bytes taken before the look
  for (const char* name : {"t.txt", "t.txt.gz"}) {
    for (const std::size_t size : {std::size_t{2}, std::size_t{4096}, std::size_t{65536}}) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(size) + " bytes looked at");
      zelka::input_stream in((dir / name).string());
      std::string got(taken, '\0');
      ASSERT_EQ(in.read(got.data(), taken), taken);
      EXPECT_EQ(in.peek(size), text.substr(taken, size));
      EXPECT_EQ(in.peek(size), text.substr(taken, size));  // looking again changes nothing
      got += all_by_read(in, 777);
      EXPECT_EQ(got, text);
      EXPECT_TRUE(in.intact());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TakenFirst, Peek, testing::Values(0, 1, 65534, 65535, 65536, 199999));

TEST(InputStream, PeekGivesFewerBytesOnlyAtTheEndOfTheData) {
  zt::temp_dir dir;
  zt::write_file(dir / "short.txt", "ab");
  zelka::input_stream in((dir / "short.txt").string());
  EXPECT_EQ(in.peek(10), "ab");
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.peek(10), "b");
  EXPECT_EQ(in.get(), 'b');
  EXPECT_EQ(in.peek(10), "");
  EXPECT_EQ(in.get(), EOF);
  EXPECT_FALSE(in.failed());
  zt::write_file(dir / "empty.txt", "");
  zelka::input_stream empty((dir / "empty.txt").string());
  EXPECT_EQ(empty.peek(2), "");
  EXPECT_EQ(empty.get(), EOF);
}

// The text whose gzip form the cases below damage, and that form.
const std::string& damaged_text() {
  static const std::string text = sample_text(200000);
  return text;
}
const std::string& whole_gzip() {
  static const std::string data = zt::gzip_of(damaged_text());
  return data;
}

// Compressed data that must fail.
struct damaged_case {
  const char* name;
  std::string data;
};

void PrintTo(const damaged_case& c, std::ostream* os) { *os << c.name; }

class DamagedGzip : public testing::TestWithParam<damaged_case> {};

TEST_P(DamagedGzip, FailsAtTheEndAndNeverPassesForTheWholeText) {
  zt::temp_dir dir;
  zt::write_file(dir / "d.gz", GetParam().data);
  {
    zelka::input_stream in((dir / "d.gz").string());
    ASSERT_TRUE(in.is_open());
    const std::string got = all_by_get(in);
    EXPECT_TRUE(in.failed());
    EXPECT_FALSE(in.intact());
    EXPECT_EQ(in.get(), EOF);
    // What was delivered before the failure is never more than the text.
    EXPECT_LE(got.size(), damaged_text().size());
  }
  {
    // A reader that stops after one byte learns of the damage from intact().
    zelka::input_stream in((dir / "d.gz").string());
    in.get();
    EXPECT_FALSE(in.intact());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedGzip,
    testing::Values(damaged_case{"without_its_trailer", zt::gzip_truncated(damaged_text(), 8)},
                    damaged_case{"without_its_last_byte", zt::gzip_truncated(damaged_text(), 1)},
                    damaged_case{"cut_in_half", whole_gzip().substr(0, whole_gzip().size() / 2)},
                    damaged_case{"cut_inside_its_header", whole_gzip().substr(0, 5)},
                    damaged_case{"with_a_wrong_checksum", zt::gzip_bad_checksum(damaged_text())},
                    damaged_case{"with_a_changed_byte_in_the_middle",
                                 [] {
                                   std::string d = whole_gzip();
                                   d[d.size() / 2] = static_cast<char>(d[d.size() / 2] ^ 0x10);
                                   return d;
                                 }()},
                    damaged_case{"followed_by_garbage", whole_gzip() + "garbage\n"},
                    damaged_case{"followed_by_zeros", whole_gzip() + std::string(16, '\0')},
                    damaged_case{"plain_text_under_a_gz_name", "a b\nb c\n"},
                    damaged_case{"an_empty_file", ""}),
    [](const testing::TestParamInfo<damaged_case>& info) { return std::string(info.param.name); });

TEST(InputStream, IntactOfAPlainFileReadsNothingMore) {
  zt::temp_dir dir;
  zt::write_file(dir / "p.txt", "ab");
  zelka::input_stream in((dir / "p.txt").string());
  EXPECT_EQ(in.get(), 'a');
  EXPECT_TRUE(in.intact());
  EXPECT_EQ(in.get(), 'b');
}

}  // namespace
