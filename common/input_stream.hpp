// Input files read byte by byte through one buffer, plain or gzip-compressed alike.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelka {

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
  bool refill_compressed();

  std::FILE* file_ = nullptr;
  std::unique_ptr<inflater> inflater_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool folder_ = false;
};

}  // namespace zelka
