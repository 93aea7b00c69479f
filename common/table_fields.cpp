// Splitting a table line into fields: on tabs or blanks, or as comma-separated values.
#include "common/table_fields.hpp"

#include "common/text_input.hpp"

namespace zelka {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

table_separators table_separators_of(std::string_view path) {
  return ends_with(path, ".csv") || ends_with(path, ".csv.gz") ? table_separators::csv
                                                               : table_separators::blank_or_tab;
}

// Without csv the fields are views into the caller's own text, so that text must outlive them; csv
// fields point into unquoted_ instead.
bool table_fields::split(std::string_view line) {
  fields_.clear();
  line = trim_space(line);
  if (separators_ == table_separators::csv) return split_csv(line);
  // Looked for after trimming, so a tab only at either end does not count: "a b" followed by a tab
  // still splits on the blank.
  const bool tabs = line.find('\t') != std::string_view::npos;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t end = tabs ? line.find('\t', pos) : [&] {
      std::size_t e = pos;
      while (e < line.size() && !is_space(line[e])) ++e;
      return e;
    }();
    const std::string_view field =
        trim_space(line.substr(pos, (end == std::string_view::npos ? line.size() : end) - pos));
    // Dropping empty fields moves later columns left: "a", two tabs and "b" give b index 1, not 2.
    if (!field.empty()) fields_.push_back(field);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return true;
}

bool table_fields::split_csv(std::string_view line) {
  // Every field's text goes into unquoted_ first (which may grow); the views are made at the end.
  unquoted_.clear();
  // Offsets survive a reallocation of unquoted_, which views would not. For ab, "c""d",,e the
  // buffer becomes abc"de and the spans (0,2), (2,3), (5,1).
  spans_.clear();
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    const std::size_t start = unquoted_.size();
    // A quote opens a quoted field only as its first character; later in an unquoted field it is
    // ordinary text.
    if (pos < line.size() && line[pos] == '"') {
      ++pos;
      for (;;) {
        if (pos == line.size()) return false;  // no closing quote
        if (line[pos] == '"') {
          if (pos + 1 < line.size() && line[pos + 1] == '"') {
            unquoted_ += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        unquoted_ += line[pos++];
      }
      while (pos < line.size() && is_blank(line[pos])) ++pos;
      if (pos < line.size() && line[pos] != ',') return false;  // text after the closing quote
      // A quoted field with nothing inside is dropped like an unquoted empty one, but blanks
      // inside quotes make a field.
      if (unquoted_.size() > start) spans_.emplace_back(start, unquoted_.size() - start);
    } else {
      const std::size_t comma = line.find(',', pos);
      const std::string_view field =
          trim_space(line.substr(pos, (comma == std::string_view::npos ? line.size() : comma) - pos));
      unquoted_.append(field);
      if (!field.empty()) spans_.emplace_back(start, field.size());
      // Stops on the comma, as the quoted branch does, so the shared step below skips exactly one.
      pos = comma == std::string_view::npos ? line.size() : comma;
    }
    if (pos < line.size()) ++pos;  // the comma
  }
  for (const auto& [offset, length] : spans_)
    fields_.push_back(std::string_view(unquoted_).substr(offset, length));
  return true;
}

}  // namespace zelka
