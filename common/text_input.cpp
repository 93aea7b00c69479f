// Text input: line source, read-only input file, line utilities.
#include "common/text_input.hpp"

#include <sys/stat.h>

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

line_source::line_source(std::FILE* file, const char* allocation_message)
    : file_(file), allocation_message_(allocation_message) {
  try {
    line_.reserve(256);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void line_source::out_of_memory() const {
  zk_error("%s", allocation_message_);
  zk_quit(1);
}

bool line_source::next() {
  line_.clear();
  bool any = false;
  bool cut = false;  // a NUL byte has ended the line's text
  try {
    int c;
    while ((c = getc_unlocked(file_)) != EOF) {
      any = true;
      if (c == '\0') cut = true;
      if (!cut) line_.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
  } catch (const std::bad_alloc&) {
    out_of_memory();
  } catch (const std::length_error&) {
    out_of_memory();
  }
  return any;
}

input_file::input_file(const std::string& path) {
  file_ = std::fopen(path.c_str(), "r");
  struct stat status {};
  // A folder opens on some systems but has no lines; it is refused like a missing file.
  if (file_ != nullptr && fstat(fileno(file_), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

input_file::~input_file() {
  if (file_ != nullptr) std::fclose(file_);
}

namespace {
constexpr const char* line_message = "Error allocating line buffer. Not enough memory?";
}  // namespace

std::optional<std::string> read_line(std::FILE* file) {
  if (std::feof(file)) return std::nullopt;
  line_source lines(file, line_message);
  if (!lines.next()) return std::nullopt;
  const std::string_view text = trim_trailing_space(lines.line());
  if (trim_space(text).empty()) return std::nullopt;
  try {
    return std::string(text);
  } catch (const std::bad_alloc&) {
    zk_error("%s", line_message);
    zk_quit(1);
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
