// Text output: the string formatter and the checked output file.
#include "common/text_output.hpp"

#include <cstdarg>

namespace zelka {

std::string text_format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

output_file::output_file(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode)) {}

output_file::~output_file() {
  if (file_ != nullptr) std::fclose(file_);
}

bool output_file::write(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), file_) == text.size();
}

bool output_file::close() {
  std::FILE* f = file_;
  file_ = nullptr;
  if (f == nullptr) return false;
  const bool flushed = std::fflush(f) == 0 && std::ferror(f) == 0;
  const bool closed = std::fclose(f) == 0;
  return flushed && closed;
}

write_status file_write_text(const std::string& path, std::string_view text, const char* mode) {
  output_file out(path, mode);
  if (!out.is_open()) return write_status::not_opened;
  const bool written = out.write(text);
  const bool closed = out.close();
  return written && closed ? write_status::written : write_status::not_written;
}

}  // namespace zelka
