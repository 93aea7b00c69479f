// Text input: the input stream (gzip names inflated with zlib as they are read), the line source
// over it, line utilities.
#include "common/text_input.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "common/error.hpp"

namespace zelka {

std::string_view trim_trailing_space(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && is_space(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string_view trim_space(std::string_view text) {
  text = trim_trailing_space(text);
  std::size_t first = 0;
  while (first < text.size() && is_space(text[first])) ++first;
  return text.substr(first);
}

namespace {

// Appends the next physical line of get's bytes to line (its text cut at the first NUL, the line
// feed kept); false when get gave no byte at all. Allocation failure throws.
template <typename Get>
bool append_physical_line(Get get, std::string& line) {
  bool any = false;
  bool cut = false;  // a NUL byte has ended the line's text
  int c;
  while ((c = get()) != EOF) {
    any = true;
    if (c == '\0') cut = true;
    if (!cut) line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return any;
}

[[noreturn]] void out_of_memory(const char* message) {
  zk_error("%s", message);
  zk_quit(1);
}

}  // namespace

line_source::line_source(input_stream& in, const char* allocation_message)
    : in_(in), allocation_message_(allocation_message) {
  try {
    line_.reserve(256);
  } catch (const std::bad_alloc&) {
    out_of_memory(allocation_message_);
  }
}

bool line_source::next() {
  line_.clear();
  bool any = false;
  try {
    any = append_physical_line([this] { return in_.get(); }, line_);
  } catch (const std::bad_alloc&) {
    out_of_memory(allocation_message_);
  } catch (const std::length_error&) {
    out_of_memory(allocation_message_);
  }
  return any && !in_.failed();
}

namespace {

// Decoded bytes held at a time, and compressed bytes read from the file at a time.
constexpr std::size_t buffer_size = std::size_t{1} << 16;

}  // namespace

// The zlib state of a compressed input and the compressed bytes read but not yet inflated.
struct input_stream::inflater {
  z_stream stream{};
  std::vector<unsigned char> input;
  bool in_member = false;    // a gzip member has begun and not yet ended
  bool any_member = false;   // at least one member has begun
  bool initialised = false;  // inflateInit2 succeeded, so inflateEnd is owed
};

bool input_is_compressed(std::string_view path) { return path.ends_with(".gz"); }

std::string_view input_format_name(std::string_view path) {
  return input_is_compressed(path) ? path.substr(0, path.size() - 3) : path;
}

input_stream::input_stream(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return;
  struct stat status {};
  folder_ = fstat(fileno(file_), &status) == 0 && S_ISDIR(status.st_mode);
  try {
    buffer_.resize(buffer_size);
    if (input_is_compressed(path)) {
      inflater_ = std::make_unique<inflater>();
      inflater_->input.resize(buffer_size);
      // 16 + window bits: gzip members only (neither raw deflate nor zlib streams).
      if (inflateInit2(&inflater_->stream, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
      inflater_->initialised = true;
    }
  } catch (...) {
    if (inflater_ != nullptr && inflater_->initialised) inflateEnd(&inflater_->stream);
    std::fclose(file_);
    file_ = nullptr;
    throw;
  }
}

input_stream::~input_stream() {
  if (inflater_ != nullptr && inflater_->initialised) inflateEnd(&inflater_->stream);
  if (file_ != nullptr) std::fclose(file_);
}

std::size_t input_stream::read(char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    if (pos_ == end_ && !refill()) break;
    const std::size_t n = std::min(size - done, end_ - pos_);
    std::memcpy(out + done, buffer_.data() + pos_, n);
    pos_ += n;
    done += n;
  }
  return done;
}

bool input_stream::intact() {
  if (compressed()) {
    while (refill()) {
    }
  }
  return !failed_;
}

std::string_view input_stream::peek(std::size_t size) {
  size = std::min(size, buffer_.size());
  if (end_ - pos_ < size) {
    // The bytes not yet taken move to the front, and more are read behind them.
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < size && fill()) {
    }
  }
  return std::string_view(buffer_.data() + pos_, std::min(size, end_ - pos_));
}

bool input_stream::refill() {
  pos_ = 0;
  end_ = 0;
  return fill();
}

bool input_stream::fill() {
  if (at_end_ || failed_ || file_ == nullptr) return false;
  if (compressed()) return fill_compressed();
  const std::size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  if (n == 0) {
    at_end_ = true;
    failed_ = std::ferror(file_) != 0;
    return false;
  }
  end_ += n;
  return true;
}

bool input_stream::fill_compressed() {
  inflater& z = *inflater_;
  const std::size_t room = buffer_.size() - end_;
  z.stream.next_out = reinterpret_cast<Bytef*>(buffer_.data() + end_);
  z.stream.avail_out = static_cast<uInt>(room);
  const auto fail = [this] {
    failed_ = true;
    return false;
  };
  // Until some bytes are decoded: a member may decode to nothing, and input comes in pieces.
  while (z.stream.avail_out == room) {
    if (z.stream.avail_in == 0) {
      const std::size_t n = std::fread(z.input.data(), 1, z.input.size(), file_);
      if (n == 0) {
        if (std::ferror(file_)) return fail();
        // The end of the file is the clean end of the data only right after a complete member;
        // inside a member it is a truncation, and a file without any member is no gzip data.
        if (z.in_member || !z.any_member) return fail();
        at_end_ = true;
        return false;
      }
      z.stream.next_in = z.input.data();
      z.stream.avail_in = static_cast<uInt>(n);
    }
    if (!z.in_member) {
      // Bytes after a member must begin another one (gzip files may be concatenated); anything
      // else fails in its header check below.
      if (inflateReset(&z.stream) != Z_OK) return fail();
      z.in_member = true;
      z.any_member = true;
    }
    const int result = inflate(&z.stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      z.in_member = false;  // its CRC and length have been checked by inflate
    } else if (result != Z_OK && !(result == Z_BUF_ERROR && z.stream.avail_in == 0)) {
      return fail();  // corrupt data, a bad header, a wrong checksum, or no memory
    }
  }
  end_ += room - z.stream.avail_out;
  return true;
}

namespace {
constexpr const char* line_message = "Error allocating line buffer. Not enough memory?";
}  // namespace

std::optional<std::string> read_line(std::FILE* file) {
  if (std::feof(file)) return std::nullopt;
  // One physical line straight from the file: nothing is read ahead, so others can read on.
  std::string line;
  bool any = false;
  try {
    any = append_physical_line([file] { return getc_unlocked(file); }, line);
  } catch (const std::bad_alloc&) {
    out_of_memory(line_message);
  } catch (const std::length_error&) {
    out_of_memory(line_message);
  }
  if (!any) return std::nullopt;
  const std::string_view text = trim_trailing_space(line);
  if (trim_space(text).empty()) return std::nullopt;
  try {
    return std::string(text);
  } catch (const std::bad_alloc&) {
    out_of_memory(line_message);
  }
}

char* trimwhitespace(char* text) {
  while (is_space(*text)) ++text;
  if (*text == '\0') return text;
  char* end = text + std::strlen(text) - 1;
  while (end > text && is_space(*end)) --end;
  end[1] = '\0';
  return text;
}

int is_dir(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return -1;
  return S_ISDIR(status.st_mode) ? 1 : 0;
}

int file_exists(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return 0;
  std::fclose(f);
  return 1;
}

}  // namespace zelka
