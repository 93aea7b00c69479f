// The triples reader of the node comparison matrix: a G name, an H name and a value per line.
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "common/error.hpp"
#include "similarity/matrix.hpp"
#include "similarity/matrix_input.hpp"
#include "similarity/number.hpp"

namespace zelka {

namespace {

// The tokens of one triples line, taken one after another as strtok takes them: separators
// before a token are skipped, the token runs to the next separator, which is consumed; after a
// token that runs to the end of the line there is none.
class line_tokens {
 public:
  explicit line_tokens(std::string_view line) : line_(line) {}

  template <typename Separator>
  bool next(Separator is_separator, std::string_view& token) {
    if (done_) return false;
    while (pos_ < line_.size() && is_separator(line_[pos_])) ++pos_;
    if (pos_ == line_.size()) {
      done_ = true;
      return false;
    }
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !is_separator(line_[pos_])) ++pos_;
    token = line_.substr(start, pos_ - start);
    if (pos_ == line_.size()) {
      done_ = true;
    } else {
      ++pos_;
    }
    return true;
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
  bool done_ = false;
};

bool is_name_separator(char c) { return c == ' ' || c == '\t' || c == '"' || c == ','; }
bool is_value_separator(char c) { return is_name_separator(c) || c == '\r' || c == '\n'; }

// The dimensioned format as one stream of text between white space, read a number at a time.
std::vector<float> read_csv(std::string_view file, const graph& G, const graph& H) {
  const std::string name(file);
  const int32_t rows = G.vertex_count;
  const int32_t columns = H.vertex_count;
  const int32_t cells = checked_cell_count(rows, columns, name);
  // -1 marks a cell no line has given yet.
  std::vector<float> matrix(static_cast<std::size_t>(cells), -1.0f);
  input_stream f(name);
  check_opened(f, name);

  const name_index g_names(G);
  const name_index h_names(H);
  piece_reader input(f);
  // Counted in 64 bits: a file may repeat pairs over more lines than a 32-bit count holds.
  long long line_number = 1;
  for (;;) {
    std::string_view line = input.take([](char c) { return c == '\n'; });
    if (input.failed()) read_failed(name);
    if (line.empty()) break;
    // The text of a line ends at a NUL byte, as it does for the C string functions.
    line = line.substr(0, line.find('\0'));

    line_tokens tokens(line);
    std::string_view g_name;
    std::string_view h_name;
    if (!tokens.next(is_name_separator, g_name) || !tokens.next(is_name_separator, h_name)) {
      if (!input.intact()) read_failed(name);
      zk_error("Error in matrix file (line = %lld): %s", line_number, name.c_str());
      zk_quit(1);
    }
    const int32_t g = g_names.find(g_name);
    const int32_t h = h_names.find(h_name);
    if (g == -1 || h == -1) {
      if (!input.intact()) read_failed(name);
      zk_error("Unknown vertex name in matrix file (line = %lld): %s", line_number, name.c_str());
      zk_quit(1);
    }
    std::string_view value_text;
    float value = 0.0f;
    // A similarity must be a finite number: one nan or inf would spoil every node score.
    if (!tokens.next(is_value_separator, value_text) || parse_float_prefix(value_text, value) == 0 ||
        !std::isfinite(value)) {
      if (!input.intact()) read_failed(name);
      zk_error("Error in matrix file (line = %lld): %s", line_number, name.c_str());
      zk_quit(1);
    }
    if (value < 0) {
      if (!input.intact()) read_failed(name);
      zk_error("Disallowed negative number in matrix file (line = %lld): %s", line_number, name.c_str());
      zk_quit(1);
    }
    matrix[static_cast<std::size_t>(g) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(h)] =
        value;
    ++line_number;
  }

  if (std::any_of(matrix.begin(), matrix.end(), [](float v) { return v < 0; })) {
    if (!input.intact()) read_failed(name);
    zk_error("Need %d = %d*%d elements in matrix file: %s", cells, rows, columns, name.c_str());
    zk_quit(1);
  }
  return matrix;
}

}  // namespace

std::vector<float> matrix_read_csv(std::string_view file, const graph& G, const graph& H) {
  try {
    return read_csv(file, G, H);
  } catch (const std::bad_alloc&) {
    allocation_failed();
  }
}

}  // namespace zelka
