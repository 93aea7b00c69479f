// The warning about a first line that looks like a header.
#include "network/header_check.hpp"

namespace zelka {

// Only formats the message; the caller decides whether the line is a header and where the text
// goes. The prefix is spelled out here as well as in first_line, so a change of wording has to be
// made in both.
std::string header_warning(std::string_view path, std::string_view a, std::string_view b) {
  std::string text(path);
  text += ": the first line (";
  text += a;
  text += ' ';
  text += b;
  text += ") looks like a header; use --skip-header to skip it.\n";
  return text;
}

namespace {

// Ends at the closing parenthesis with no blank or newline, so each caller's suffix starts with a
// blank and brings the newline.
std::string first_line(std::string_view path, std::string_view text) {
  std::string out(path);
  out += ": the first line (";
  out += text;
  out += ")";
  return out;
}

std::string pair_text(std::string_view a, std::string_view b) {
  std::string text(a);
  text += ' ';
  text += b;
  return text;
}

}  // namespace

std::string header_skipped_note(std::string_view path, std::string_view a, std::string_view b) {
  return first_line(path, pair_text(a, b)) + " looks like a header; it is skipped.\n";
}

std::string header_kept_note(std::string_view path, std::string_view a, std::string_view b) {
  return first_line(path, pair_text(a, b)) +
         " names proteins that other lines name; it is read as an interaction, not skipped as a header.\n";
}

std::string header_data_note(std::string_view path, std::initializer_list<std::string_view> fields,
                             std::string_view what) {
  std::string text;
  for (const std::string_view field : fields) {
    // Tests the text built so far, not the position: fields "", "b" give "b", while "a", "", "b"
    // keep two blanks.
    if (!text.empty()) text += ' ';
    text += field;
  }
  std::string out = first_line(path, text) + " is ";
  out += what;
  out += "; it is read as data, not skipped as a header.\n";
  return out;
}

}  // namespace zelka
