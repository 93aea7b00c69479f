// Text output: the string formatter and the checked output file.
#include "common/text_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zelka {

std::string text_vformat(const char* format, std::va_list args) {
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

void note_write(std::vector<std::string>* notes, std::string text) {
  if (notes == nullptr) {
    std::fputs(text.c_str(), stderr);
    return;
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  notes->push_back(std::move(text));
}

std::string text_format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text;
  try {
    text = text_vformat(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return text;
}

namespace {

// The temporaries being written, for output_temporaries_remove: a fixed table that a signal
// handler may read. A slot is free (0), being filled (1) or holds a name to remove (2).
constexpr int temporary_slots = 64;
constexpr std::size_t temporary_name_max = 4096;
struct temporary_slot {
  std::atomic<int> state{0};
  char name[temporary_name_max];
};
temporary_slot temporaries[temporary_slots];
static_assert(std::atomic<int>::is_always_lock_free);

// Records name; the slot, or -1 when the table is full or the name too long (the temporary is
// then written unrecorded: a second stop signal cannot remove it).
int temporary_record(const std::string& name) {
  if (name.size() >= temporary_name_max) return -1;
  for (int k = 0; k < temporary_slots; ++k) {
    int expected = 0;
    if (!temporaries[k].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(temporaries[k].name, name.c_str(), name.size() + 1);
    temporaries[k].state.store(2, std::memory_order_release);
    return k;
  }
  return -1;
}

void temporary_forget(int slot) {
  if (slot >= 0) temporaries[slot].state.store(0, std::memory_order_release);
}

// A number for temporary names unique within the process.
std::atomic<unsigned long> temporary_count{0};

// The folder part of path ("." when it has none) and its last component.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
std::string base_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies the file at from onto out; false on a read or write error.
bool copy_into(const std::string& from, std::FILE* out) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return errno == ENOENT;
  char buffer[1 << 16];
  bool ok = true;
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    if (std::fwrite(buffer, 1, got, out) != got) {
      ok = false;
      break;
    }
  if (std::ferror(in)) ok = false;
  std::fclose(in);
  return ok;
}

}  // namespace

output_file::output_file(const std::string& path, const char* mode)
    : output_file(path, std::string_view(mode) == "a" ? write_mode::append : write_mode::replace) {}

output_file::output_file(const std::string& path, write_mode mode) {
  try {
    open(path, mode);
  } catch (const std::bad_alloc&) {
    drop_temporary();
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }
}

void output_file::open(const std::string& path, write_mode mode) {
  const char* in_place = mode == write_mode::append ? "a" : "w";
  if (mode == write_mode::stream) {
    file_ = std::fopen(path.c_str(), in_place);
    return;
  }
  target_ = path;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return;  // as fopen refuses a folder
  if (!exists && errno != ENOENT) return;
  struct stat link {};
  const bool is_link = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if ((exists && !S_ISREG(st.st_mode)) || (is_link && !exists)) {
    file_ = std::fopen(path.c_str(), in_place);
    return;
  }
  if (exists) {
    // A file the user may not write stays refused, as fopen would refuse it.
    if (::access(path.c_str(), W_OK) != 0) return;
    if (is_link) {
      char* resolved = ::realpath(path.c_str(), nullptr);
      if (resolved == nullptr) return;
      target_ = resolved;
      std::free(resolved);
    }
  }
  const std::string folder = folder_of(target_);
  if (!exists) {
    struct stat f {};
    if (::stat(folder.c_str(), &f) != 0 || !S_ISDIR(f.st_mode)) return;  // no folder to write in
  }
  const std::string stem =
      (folder == "." && target_.find('/') == std::string::npos ? std::string() : folder + "/") + "." +
      base_of(target_) + "." + std::to_string(::getpid()) + ".";
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string name = stem + std::to_string(temporary_count.fetch_add(1)) + ".tmp";
    const int slot = temporary_record(name);
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporary_ = std::move(name);
      slot_ = slot;
      break;
    }
    temporary_forget(slot);
    if (errno != EEXIST) break;
  }
  if (fd < 0) {
    // No temporary can be made here: written in place, as before.
    file_ = std::fopen(path.c_str(), in_place);
    return;
  }
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  file_ = ::fdopen(fd, "w");
  if (file_ == nullptr) {
    ::close(fd);
    drop_temporary();
    return;
  }
  if (mode == write_mode::append && exists && !copy_into(target_, file_)) {
    std::fclose(file_);
    file_ = nullptr;
    drop_temporary();
  }
}

void output_file::drop_temporary() {
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  temporary_forget(slot_);
  temporary_.clear();
  slot_ = -1;
}

output_file::~output_file() {
  if (file_ != nullptr) std::fclose(file_);
  drop_temporary();
}

bool output_file::write(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), file_) == text.size();
}

bool output_file::close() {
  std::FILE* f = file_;
  file_ = nullptr;
  if (f == nullptr) {
    drop_temporary();
    return false;
  }
  bool flushed = std::fflush(f) == 0 && std::ferror(f) == 0;
  if (flushed && !temporary_.empty()) flushed = ::fsync(::fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!flushed || !closed || temporary_.empty()) {
    drop_temporary();
    return flushed && closed;
  }
  const bool renamed = std::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (renamed) {
    temporary_forget(slot_);
    temporary_.clear();
    slot_ = -1;
  }
  drop_temporary();
  return renamed;
}

void output_temporaries_remove() noexcept {
  for (temporary_slot& slot : temporaries)
    if (slot.state.load(std::memory_order_acquire) == 2) ::unlink(slot.name);
}

write_status file_write_text(const std::string& path, std::string_view text, const char* mode) {
  output_file out(path, mode);
  if (!out.is_open()) return write_status::not_opened;
  const bool written = out.write(text);
  const bool closed = out.close();
  return written && closed ? write_status::written : write_status::not_written;
}

}  // namespace zelka
