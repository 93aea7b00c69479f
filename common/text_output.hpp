// Text output shared by every writer: a string formatter and one checked output file.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zelka {

// printf into a std::string of whatever length the values need. May throw std::bad_alloc.
[[gnu::format(printf, 1, 2)]] std::string text_format(const char* format, ...);
// The same with the values in a va_list (which it leaves to the caller's va_end).
[[gnu::format(printf, 1, 0)]] std::string text_vformat(const char* format, std::va_list args);

// A reader's note (one line, ending in its line feed): written on standard error, or, for a
// library caller that keeps the notes (notes not null), appended there without its line feed.
void note_write(std::vector<std::string>* notes, std::string text);

// How an output_file reaches its final name.
//   replace: written under a temporary name in the same folder (".<name>.<pid>.<k>.tmp"), flushed
//            to the disk and renamed over the final name at close(), so that a reader (and a
//            machine that loses power) sees the previous file or the new one, never a torn one.
//            A failed write, a failing close, or a file dropped without close() (an error that
//            unwinds) removes the temporary and keeps the previous file.
//   append:  the same, the temporary starting as a copy of the previous file.
//   stream:  written in place as it goes (the history, flushed row by row).
// A replace or append onto a path that exists but is not a regular file (a device such as
// /dev/null or /dev/full, a pipe), or a symbolic link that leads to none, is written in place as
// before; a link to a regular file replaces the file it leads to. A folder that allows no new
// file (no write permission, a name too long for a temporary) is written in place too.
enum class write_mode { replace, append, stream };

// A file opened for writing: "w" is write_mode::replace, "a" write_mode::append. Closed on every
// way out; only close() tells whether everything written reached the file, so that a full disk
// (which often shows only at the flush or the close) is never taken for success. Reports nothing
// itself: each writer has its own messages. A path that cannot be opened for writing as fopen
// would refuse it (a folder, a file without write permission, a missing folder) is not opened.
class output_file {
 public:
  explicit output_file(const std::string& path, const char* mode = "w");
  output_file(const std::string& path, write_mode mode);
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  ~output_file();

  // False when the file could not be opened (get() is then null).
  bool is_open() const { return file_ != nullptr; }
  std::FILE* get() const { return file_; }

  // Writes text whole; false on a short write.
  bool write(std::string_view text);
  // Flushes and closes (replace, append: also syncs to the disk and renames over the final name);
  // false when buffered data could not be written out, or the close or the rename failed. The file
  // is closed afterwards either way, and no temporary is left.
  bool close();

 private:
  void open(const std::string& path, write_mode mode);
  void drop_temporary();

  std::FILE* file_ = nullptr;
  std::string target_;     // the final name (replace, append)
  std::string temporary_;  // the temporary name, while it exists (empty: written in place)
  int slot_ = -1;          // the temporary's entry in the list removed by a second stop signal
};

// Removes every temporary file of an output_file still being written in this process, for an
// ending at once (the second stop signal). Async-signal-safe: only unlink(2) on names recorded
// beforehand.
void output_temporaries_remove() noexcept;

// What became of a text written whole into a file.
enum class write_status { written, not_opened, not_written };

// Writes text into path in one piece ("w" afresh, "a" appended) and closes the file: a short
// write or a failing close is not_written.
write_status file_write_text(const std::string& path, std::string_view text, const char* mode = "w");

}  // namespace zelka
