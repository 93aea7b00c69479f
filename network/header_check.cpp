// The warning about a first line that looks like a header.
#include "network/header_check.hpp"

namespace zelka {

std::string header_warning(std::string_view path, std::string_view a, std::string_view b) {
  std::string text(path);
  text += ": the first line (";
  text += a;
  text += ' ';
  text += b;
  text += ") looks like a header; use --skip-header to skip it.\n";
  return text;
}

}  // namespace zelka
