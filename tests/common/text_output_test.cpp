// The result files' writer: a file reaches its name whole or not at all, keeps the previous file
// when it fails, leaves no temporary, and writes in place where no temporary can be renamed.
#include "common/text_output.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/support.hpp"

using namespace zelka;

namespace fs = std::filesystem;

namespace {

// The names in dir, sorted.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, and the tests compare whole vectors.
  std::sort(names.begin(), names.end());
  return names;
}

// One way of writing out.txt: what was there before, the mode, and what must be there after the
// close.
struct written_file {
  const char* what;
  const char* mode;
  const char* previous;  // null: no file before
  const char* expected;
};

// GoogleTest finds this by argument lookup and shows the case's name in a failure.
void PrintTo(const written_file& w, std::ostream* os) { *os << w.what; }

class WrittenFile : public testing::TestWithParam<written_file> {};

TEST_P(WrittenFile, ReachesItsNameWholeAndLeavesNoTemporary) {
  const written_file& w = GetParam();
  zt::temp_dir dir;
  const fs::path path = dir / "out.txt";
  if (w.previous != nullptr) zt::write_file(path, w.previous);
  output_file out(path.string(), w.mode);
  ASSERT_TRUE(out.is_open());
  ASSERT_TRUE(out.write("new\n"));
  // Until the close, a reader sees the previous file (or none) and one temporary beside it.
  EXPECT_EQ(fs::exists(path) ? zt::read_file(path) : "none", w.previous != nullptr ? w.previous : "none");
  // The temporary counts as one name, and a previous file as a second.
  EXPECT_EQ(names_in(dir.path()).size(), w.previous != nullptr ? 2u : 1u);
  // Only the close puts the new text under the final name, so its result has to be checked.
  ASSERT_TRUE(out.close());
  EXPECT_EQ(zt::read_file(path), w.expected);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.txt"});
}

INSTANTIATE_TEST_SUITE_P(Modes, WrittenFile,
                         testing::Values(written_file{"a new file", "w", nullptr, "new\n"},
                                         written_file{"a file replaced", "w", "old\n", "new\n"},
                                         written_file{"a new file appended to", "a", nullptr, "new\n"},
                                         written_file{"a file appended to", "a", "old\n", "old\nnew\n"}),
                         [](const testing::TestParamInfo<written_file>& info) {
                           std::string name;
                           // GoogleTest names may not hold blanks, so "a new file" becomes
                           // a_new_file.
                           for (const char* c = info.param.what; *c != '\0'; ++c)
                             name += *c == ' ' ? '_' : *c;
                           return name;
                         });

TEST(OutputFile, DroppedWithoutCloseKeepsThePreviousFileAndRemovesItsTemporary) {
  zt::temp_dir dir;
  zt::write_file(dir / "out.txt", "old\n");
  {
    // Append mode is the harder case: the old text must stay as it was, without "half" behind it.
    output_file out((dir / "out.txt").string(), "a");
    ASSERT_TRUE(out.write("half"));
  }  // as when zk_quit unwinds through a writer
  EXPECT_EQ(zt::read_file(dir / "out.txt"), "old\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, KeepsThePermissionsOfTheFileItReplaces) {
  zt::temp_dir dir;
  const fs::path path = dir / "out.txt";
  zt::write_file(path, "old\n");
  // Mode 0640 differs from what a new file usually gets, so a replacement that ignored the old
  // mode would show.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(file_write_text(path.string(), "new\n"), write_status::written);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(OutputFile, ALinkToAFileReplacesTheFileAndKeepsTheLink) {
  zt::temp_dir dir;
  fs::create_directory(dir / "real");
  zt::write_file(dir / "real" / "out.txt", "old\n");
  // The target is relative to the link's own folder, not to the working directory.
  fs::create_symlink("real/out.txt", dir / "link.txt");
  ASSERT_EQ(file_write_text((dir / "link.txt").string(), "new\n"), write_status::written);
  // Renaming a temporary over the link's own path would have turned it into a regular file,
  // leaving real/out.txt with the old text.
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(zt::read_file(dir / "real" / "out.txt"), "new\n");
  // The target's folder must also be free of temporaries.
  EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, WritesADeviceInPlace) {
  // A rename would put a regular file in the device's place, so a device is opened and written
  // directly.
  EXPECT_EQ(file_write_text("/dev/null", "text\n"), write_status::written);
  EXPECT_EQ(file_write_text("/dev/null", "text\n", "a"), write_status::written);
  if (fs::exists("/dev/full")) {
    // /dev/full opens normally and fails on writing with no space left, so the status is
    // not_written and not not_opened.
    EXPECT_EQ(file_write_text("/dev/full", "text\n"), write_status::not_written);
  }
}

TEST(OutputFile, RefusesWhatFopenRefusesAndLeavesNothingBehind) {
  zt::temp_dir dir;
  fs::create_directory(dir / "folder");
  EXPECT_EQ(file_write_text((dir / "folder").string(), "x"), write_status::not_opened);
  // The parent folder does not exist and must not be created, as the listing below confirms.
  EXPECT_EQ(file_write_text((dir / "missing" / "out.txt").string(), "x"), write_status::not_opened);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST(OutputFile, TheTemporariesOfOpenWritersCanBeRemovedAtOnce) {
  zt::temp_dir dir;
  zt::write_file(dir / "out.txt", "old\n");
  output_file out((dir / "out.txt").string());
  ASSERT_TRUE(out.write("new\n"));
  // The previous file and the writer's temporary.
  ASSERT_EQ(names_in(dir.path()).size(), 2u);
  output_temporaries_remove();  // what a second stop signal does before it ends the process
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.txt"});
  // The writer outlives its temporary, so the close must report failure rather than success.
  EXPECT_FALSE(out.close());  // the temporary is gone: nothing is renamed over the file
  EXPECT_EQ(zt::read_file(dir / "out.txt"), "old\n");
}

TEST(OutputFile, AStreamIsWrittenInPlace) {
  zt::temp_dir dir;
  // A stream gives up the whole-or-nothing replacement so that its rows can be read while it is
  // still open.
  output_file out((dir / "history.tsv").string(), write_mode::stream);
  ASSERT_TRUE(out.write("row\n"));
  // The row may still sit in the stdio buffer; without the flush the read could find an empty
  // file.
  std::fflush(out.get());
  EXPECT_EQ(zt::read_file(dir / "history.tsv"), "row\n");
  EXPECT_TRUE(out.close());
}

}  // namespace
