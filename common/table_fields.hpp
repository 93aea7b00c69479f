// The fields of one line of a table file (similarity tables, truth files, two-column annotation
// files): how a line is split, chosen by the file's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelka {

// How a table file separates its fields:
//   blank_or_tab - a line holding a tab is split on tabs (so a field may hold blanks and commas,
//                  as a BLAST table's names may: "ADE5,7"), any other line on runs of blanks;
//   csv          - fields are separated by commas; a field may be written in double quotes, and
//                  then holds commas and blanks as they are, a doubled quote standing for one.
// In both, a run of separators counts as one (no field is empty), and the blanks and tabs around
// a field are not part of it.
enum class table_separators { blank_or_tab, csv };

// csv for a file name ending in ".csv" or ".csv.gz" (byte for byte, case-sensitive), else
// blank_or_tab.
table_separators table_separators_of(std::string_view path);

// Splits lines into fields; the fields of the line split last stay valid until the next split.
class table_fields {
 public:
  explicit table_fields(table_separators separators) : separators_(separators) {}

  // Splits line (its line feed, if any, counts as trailing white space). False for a csv line
  // with a double quote that is not closed, or a closing quote followed by anything but blanks
  // and a comma; its fields are then undefined.
  bool split(std::string_view line);

  std::size_t size() const { return fields_.size(); }
  std::string_view operator[](std::size_t i) const { return fields_[i]; }
  // The i-th field, or an empty view when the line has fewer fields.
  std::string_view at_or_empty(std::size_t i) const {
    return i < fields_.size() ? fields_[i] : std::string_view();
  }

 private:
  bool split_csv(std::string_view line);

  table_separators separators_;
  std::vector<std::string_view> fields_;
  std::string unquoted_;                                    // csv fields with their quotes undone
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // offset and length in unquoted_
};

}  // namespace zelka
