// Header lines of SIF and edge-list files: a first line whose two names occur on no other line.
#pragma once

#include <cstdint>
#include <initializer_list>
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

// With --skip-header, the note of a network's line 1 skipped as a header:
// "<path>: the first line (<a> <b>) looks like a header; it is skipped.\n"
std::string header_skipped_note(std::string_view path, std::string_view a, std::string_view b);
// With --skip-header, the note of a network's line 1 that is read as an interaction because other
// lines name its proteins: "<path>: the first line (<a> <b>) names proteins that other lines name;
// it is read as an interaction, not skipped as a header.\n"
std::string header_kept_note(std::string_view path, std::string_view a, std::string_view b);
// With --skip-header, the note of a table's line 1 that is read as data, because it is data:
// "<path>: the first line (<fields, joined by blanks>) is <what>; it is read as data, not skipped
// as a header.\n"
std::string header_data_note(std::string_view path, std::initializer_list<std::string_view> fields,
                             std::string_view what);

}  // namespace zelka
