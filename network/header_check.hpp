// Header lines of SIF and edge-list files: a first line whose two names occur on no other line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelka {

// Watches the names a SIF or edge-list reader meets for a header line read as an interaction
// (`Node1<TAB>Node2`, `protein1 protein2 combined_score`): the file's first line names exactly two
// proteins, and neither is named on any other line.
class header_check {
 public:
  // The vertex numbers of the two names of line 1 (not called when line 1 is blank, a comment,
  // or names another number of proteins).
  void first_line(int32_t a, int32_t b) {
    a_ = a;
    b_ = b;
  }
  // A vertex named on any later line.
  void named(int32_t v) { seen_ = seen_ || v == a_ || v == b_; }
  // True when line 1 named two proteins that no later line names.
  bool looks_like_header() const { return a_ >= 0 && !seen_; }

 private:
  int32_t a_ = -1;
  int32_t b_ = -1;
  bool seen_ = false;
};

// "<path>: the first line (<a> <b>) looks like a header; use --skip-header to skip it.\n"
std::string header_warning(std::string_view path, std::string_view a, std::string_view b);

}  // namespace zelka
