// Text input shared by every reader: the white-space class, a line source, a read-only input file
// that refuses folders, and the line utilities read_line and trimwhitespace.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace zelka {

// The six white-space characters of the C locale: space, \t, \n, \v, \f, \r.
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text without its leading and trailing white space.
std::string_view trim_space(std::string_view text);
// The text without its trailing white space.
std::string_view trim_trailing_space(std::string_view text);

// Physical lines of an open file, read whole into one reused buffer (no allocation per line once
// the buffer has grown to the longest line). A line keeps its line feed when it has one. A line
// ends at its first NUL byte, as it would for the C string functions: the rest of the physical
// line is consumed but neither looked at nor kept, so binary garbage without line feeds costs no
// memory beyond the text in front of its first NUL. When a line does not fit in memory,
// allocation_message is reported through zk_error and the process ends (zk_quit(1)).
class line_source {
 public:
  line_source(std::FILE* file, const char* allocation_message);

  // Reads the next physical line; false at the end of input (or a read error) with nothing read.
  bool next();
  // The line read last, valid until the next call of next().
  std::string_view line() const { return line_; }
  // True once reading the file failed (as opposed to reaching its end).
  bool failed() const { return std::ferror(file_) != 0; }

 private:
  [[noreturn]] void out_of_memory() const;

  std::FILE* file_;
  const char* allocation_message_;
  std::string line_;
};

// A file opened for reading, closed on every way out. A folder counts as a file that cannot be
// opened: get() is then null, as it is for a path that cannot be opened at all.
class input_file {
 public:
  explicit input_file(const std::string& path);
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;
  ~input_file();
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_ = nullptr;
};

// The next line of any length with trailing white space cut (leading white space kept), or none
// at end of input and for a line of nothing but white space. The line ends at its first NUL byte.
// "Error allocating line buffer. Not enough memory?" when the line does not fit in memory.
std::optional<std::string> read_line(std::FILE* file);

// Cuts trailing white space in place and returns a pointer past the leading white space, inside
// the same buffer. White space: space, \t, \n, \v, \f, \r.
char* trimwhitespace(char* text);

// 1 when path names a directory, 0 for anything else, -1 when it cannot be examined.
int is_dir(const char* path);
// 1 when path can be opened for reading (it is closed again at once), else 0.
int file_exists(const char* path);

}  // namespace zelka
