// Shared scaffolding of the fuzz targets: inputs written to files, fixed small networks, and
// zk_quit caught as the recoverable end of one input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/error.hpp"
#include "network/readers.hpp"

namespace fuzz {

// A private folder for this fuzzing process, made once.
inline const std::filesystem::path& work_dir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelka-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// Writes bytes to work_dir()/name and returns the path.
inline std::string write_input(const uint8_t* data, size_t size, const std::string& name) {
  const std::string path = (work_dir() / name).string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

inline std::string write_text(const std::string& text, const std::string& name) {
  return write_input(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
}

// The readers announce what they read on standard output and report errors on standard error;
// neither is of interest while fuzzing.
inline void silence() {
  static const bool done = [] {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    if (std::freopen("/dev/null", "w", stderr) == nullptr) std::abort();
    return true;
  }();
  (void)done;
}

// Runs one reader call; a zk_quit inside it ends this input and nothing else.
template <typename F>
void guarded(F&& body) {
  try {
    body();
  } catch (const zk_exit&) {
  }
}

// Small fixed networks: G with vertices a b c and H with a b c d e, read from edge-list files.
inline const graph& fixed_G() {
  static const std::unique_ptr<graph> g = graph_read(write_text("a b\nb c\n", "fixed_G.txt"));
  return *g;
}
inline const graph& fixed_H() {
  static const std::unique_ptr<graph> h = graph_read(write_text("a b\nb c\nc d\nd e\n", "fixed_H.txt"));
  return *h;
}

}  // namespace fuzz
