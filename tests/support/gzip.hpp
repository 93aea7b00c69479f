// Test fixtures in gzip form: text compressed in memory with zlib, whole, cut short or damaged.
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace zt {

// text as one gzip member (zlib's deflate with a gzip wrapper, default compression).
inline std::string gzip_of(std::string_view text) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

// The gzip form of text without its last `cut` bytes (cut 8 leaves out the CRC and length trailer).
inline std::string gzip_truncated(std::string_view text, std::size_t cut = 8) {
  std::string data = gzip_of(text);
  data.resize(data.size() > cut ? data.size() - cut : 0);
  return data;
}

// The gzip form of text with its CRC (the first trailer byte) changed: every byte inflates, and
// only the checksum at the end shows the damage.
inline std::string gzip_bad_checksum(std::string_view text) {
  std::string data = gzip_of(text);
  data[data.size() - 8] = static_cast<char>(data[data.size() - 8] ^ 0x55);
  return data;
}

}  // namespace zt
