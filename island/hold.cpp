// Holding back what a rank writes until the job knows who reports.
#include "island/hold.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace zelka {

// A failure at any step leaves saved at -1 and file null, so restore then does nothing and fd
// keeps its destination.
void output_hold::hold(held& h, int fd) {
  h.file = std::tmpfile();
  if (h.file == nullptr) return;
  h.saved = dup(fd);
  if (h.saved < 0 || dup2(fileno(h.file), fd) < 0) {
    if (h.saved >= 0) close(h.saved);
    h.saved = -1;
    std::fclose(h.file);
    h.file = nullptr;
  }
}

void output_hold::restore(held& h, int fd) {
  if (h.saved >= 0) {
    dup2(h.saved, fd);
    close(h.saved);
    h.saved = -1;
  }
  if (h.file != nullptr) {
    std::fclose(h.file);
    h.file = nullptr;
  }
}

output_hold::output_hold() {
  // Text buffered so far must leave first, or it would land in the temporary files and be dropped.
  std::fflush(stdout);
  std::fflush(stderr);
  hold(out_, STDOUT_FILENO);
  hold(err_, STDERR_FILENO);
}

output_hold::~output_hold() {
  std::fflush(stdout);
  std::fflush(stderr);
  restore(out_, STDOUT_FILENO);
  restore(err_, STDERR_FILENO);
}

std::string output_hold::held_error() const {
  std::fflush(stderr);
  std::string text;
  if (err_.file == nullptr) return text;
  const int fd = fileno(err_.file);
  // Descriptor 2 shares this file offset, which must stay at the end for later writes: this seek
  // keeps it there, and pread below does not move it.
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end <= 0) return text;
  text.resize(static_cast<std::size_t>(end));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

void output_hold::release(bool silence_output) {
  // Held text still in the buffers has to reach the temporary files before the descriptors switch
  // back. restore clears both fields, so the destructor's second restore leaves /dev/null in
  // place.
  std::fflush(stdout);
  std::fflush(stderr);
  restore(out_, STDOUT_FILENO);
  restore(err_, STDERR_FILENO);
  if (silence_output) {
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      dup2(null_fd, STDOUT_FILENO);
      close(null_fd);
    }
  }
}

}  // namespace zelka
