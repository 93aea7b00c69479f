// Input files read through one buffer; ".gz" names are inflated with zlib as they are read.
#include "common/input_stream.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace zelka {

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

bool input_stream::refill() {
  pos_ = 0;
  end_ = 0;
  if (at_end_ || failed_ || file_ == nullptr) return false;
  if (compressed()) return refill_compressed();
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  if (end_ == 0) {
    at_end_ = true;
    failed_ = std::ferror(file_) != 0;
    return false;
  }
  return true;
}

bool input_stream::refill_compressed() {
  inflater& z = *inflater_;
  z.stream.next_out = reinterpret_cast<Bytef*>(buffer_.data());
  z.stream.avail_out = static_cast<uInt>(buffer_.size());
  const auto fail = [this] {
    failed_ = true;
    return false;
  };
  // Until some bytes are decoded: a member may decode to nothing, and input comes in pieces.
  while (z.stream.avail_out == buffer_.size()) {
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
  end_ = buffer_.size() - z.stream.avail_out;
  return true;
}

}  // namespace zelka
