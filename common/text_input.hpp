// Text input shared by every reader: the white-space class, the input stream (plain or
// gzip-compressed files alike), a line source over it, and the line utilities read_line and
// trimwhitespace.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelka {

// The six white-space characters of the C locale: space, \t, \n, \v, \f, \r.
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text without its leading and trailing white space.
std::string_view trim_space(std::string_view text);
// The text without its trailing white space.
std::string_view trim_trailing_space(std::string_view text);

// True when path ends in ".gz" (byte for byte, case-sensitive): such a file is gunzipped as it is
// read.
bool input_is_compressed(std::string_view path);

// The name that chooses a file's format: path without a final ".gz" ("human.sif.gz" is read as
// "human.sif", "x.gz.gz" as "x.gz").
std::string_view input_format_name(std::string_view path);

// One input file, opened for reading. A name ending in ".gz" is decompressed on the fly (one or
// more concatenated gzip members, each checked against its CRC and length); every other name is
// read as it is. The readers see the same bytes either way.
//
// A stream that cannot deliver its data any more (a read error of the file; gzip data that is
// corrupt, truncated, followed by bytes that are no gzip member, or no gzip data at all) fails:
// from then on get() gives EOF and failed() is true. Corruption can only be proved at the end of a
// member, so a reader that stops early calls intact() before it uses what it read; a reader that
// reads to the end checks failed() there.
//
// Not thread-safe; one reader at a time. Allocation failure throws std::bad_alloc.
class input_stream {
 public:
  // Opens path; is_open() is false when the file cannot be opened. A folder may open (as fopen
  // opens it) and then fails at its first read; readers that refuse folders up front ask
  // is_folder().
  explicit input_stream(const std::string& path);
  ~input_stream();
  input_stream(const input_stream&) = delete;
  input_stream& operator=(const input_stream&) = delete;

  bool is_open() const { return file_ != nullptr; }
  bool is_folder() const { return folder_; }
  bool compressed() const { return inflater_ != nullptr; }

  // The next byte (0 .. 255), or EOF at the end of the data and once the stream has failed.
  int get() {
    if (pos_ == end_ && !refill()) return EOF;
    return static_cast<unsigned char>(buffer_[pos_++]);
  }
  // Gives back the byte the last get() returned, which the next get() returns again; nothing for
  // EOF. Only one byte can be given back between two reads.
  void unget(int c) {
    if (c != EOF && pos_ > 0) --pos_;
  }
  // Up to size bytes into out; fewer only at the end of the data or on failure.
  std::size_t read(char* out, std::size_t size);
  // The next bytes of the data, up to size (at most 64 KiB), without taking them: the following
  // get() and read() still return them. Fewer only at the end of the data or on failure. This is
  // how a format is sniffed: the bytes stay in this stream's own buffer, so a pipe, a FIFO or
  // /dev/stdin loses nothing to the look.
  std::string_view peek(std::size_t size);

  // True once reading the file failed or the compressed data proved unsound.
  bool failed() const { return failed_; }
  // True when the whole input is sound. Compressed input is read to its end first (the bytes not
  // yet read are decoded and dropped), so that its last checksum is verified; plain input only
  // answers whether reading has failed so far.
  bool intact();

 private:
  struct inflater;

  // Fills the buffer with the next decoded bytes; false at the end of the data or on failure.
  bool refill();
  // Appends the next decoded bytes behind end_ (which must leave room); false at the end of the
  // data or on failure.
  bool fill();
  bool fill_compressed();

  std::FILE* file_ = nullptr;
  std::unique_ptr<inflater> inflater_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool folder_ = false;
};

// Physical lines of an open input, read whole into one reused buffer (no allocation per line once
// the buffer has grown to the longest line). A line keeps its line feed when it has one. A line
// ends at its first NUL byte, as it would for the C string functions: the rest of the physical
// line is consumed but neither looked at nor kept, so binary garbage without line feeds costs no
// memory beyond the text in front of its first NUL. A line cut short by a failing input (a read
// error, damaged gzip data) is not handed out. When a line does not fit in memory,
// allocation_message is reported through zk_error and the process ends (zk_quit(1)).
class line_source {
 public:
  line_source(input_stream& in, const char* allocation_message);

  // Reads the next physical line; false at the end of input and once the input has failed.
  bool next();
  // The line read last, valid until the next call of next().
  std::string_view line() const { return line_; }
  // True once reading the input failed (as opposed to reaching its end).
  bool failed() const { return in_.failed(); }

 private:
  input_stream& in_;
  const char* allocation_message_;
  std::string line_;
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
