// Text output shared by every writer: a string formatter and one checked output file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zelka {

// printf into a std::string of whatever length the values need.
[[gnu::format(printf, 1, 2)]] std::string text_format(const char* format, ...);

// A file opened for writing: "w" creates it afresh, "a" appends. Closed on every way out; only
// close() tells whether everything written reached the file, so that a full disk (which often
// shows only at the flush or the close) is never taken for success. Reports nothing itself: each
// writer has its own messages.
class output_file {
 public:
  explicit output_file(const std::string& path, const char* mode = "w");
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  ~output_file();

  // False when the file could not be opened (get() is then null).
  bool is_open() const { return file_ != nullptr; }
  std::FILE* get() const { return file_; }

  // Writes text whole; false on a short write.
  bool write(std::string_view text);
  // Flushes and closes; false when buffered data could not be written out or the close failed.
  // The file is closed afterwards either way.
  bool close();

 private:
  std::FILE* file_ = nullptr;
};

// What became of a text written whole into a file.
enum class write_status { written, not_opened, not_written };

// Writes text into path in one piece ("w" afresh, "a" appended) and closes the file: a short
// write or a failing close is not_written.
write_status file_write_text(const std::string& path, std::string_view text, const char* mode = "w");

}  // namespace zelka
