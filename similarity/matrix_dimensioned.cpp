// The dimensioned reader of the node comparison matrix: rows, columns, then the values row by row.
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

class number_stream {
 public:
  explicit number_stream(input_stream& in) : input_(in) {}

  // Skips white space; false at the end of the input. Afterwards rest() starts with the next
  // non-blank character.
  bool skip_space() {
    while (rest_.empty()) {
      std::string_view piece = input_.take(is_space);
      if (input_.failed()) return false;
      if (piece.empty()) return false;
      if (is_space(piece.back())) piece.remove_suffix(1);
      rest_ = piece;
    }
    return true;
  }

  std::string_view rest() const { return rest_; }
  void consume(std::size_t n) { rest_.remove_prefix(n); }
  bool failed() const { return input_.failed(); }
  bool intact() { return input_.intact(); }

 private:
  piece_reader input_;
  std::string_view rest_;
};

// A decimal integer as scanf "%d" reads it (optional sign, digits) at the start of text: the
// characters used, or 0 when none form an integer or its value does not fit 32 bits.
std::size_t parse_int32_prefix(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t first_digit = i;
  int64_t magnitude = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > int64_t{1} << 31) return 0;
    ++i;
  }
  if (i == first_digit) return 0;
  const int64_t v = negative ? -magnitude : magnitude;
  if (v > std::numeric_limits<int32_t>::max()) return 0;
  value = static_cast<int32_t>(v);
  return i;
}

std::vector<float> read_dimensioned(std::string_view file, int32_t rows, int32_t columns) {
  const std::string name(file);
  const int32_t cells = checked_cell_count(rows, columns, name);
  std::vector<float> matrix(static_cast<std::size_t>(cells));
  input_stream f(name);
  check_opened(f, name);

  number_stream in(f);
  int32_t found[2] = {0, 0};
  for (int32_t& number : found) {
    std::size_t used = 0;
    if (in.skip_space()) used = parse_int32_prefix(in.rest(), number);
    if (used == 0) read_failed(name);
    in.consume(used);
  }
  if (found[0] != rows || found[1] != columns) {
    if (!in.intact()) read_failed(name);
    zk_error("Need %d = %dx%d, not %dx%d, elements in matrix file: %s", cells, rows, columns, found[0],
             found[1], name.c_str());
    zk_quit(1);
  }

  int32_t i = 0;
  while (in.skip_space()) {
    float value = 0.0f;
    const std::size_t used = parse_float_prefix(in.rest(), value);
    // A similarity must be a finite number: one nan or inf would spoil every node score.
    if (used == 0 || !std::isfinite(value)) {
      if (!in.intact()) read_failed(name);
      zk_error("Error (i = %d) reading matrix file: %s", i, name.c_str());
      zk_quit(1);
    }
    in.consume(used);
    if (value < 0) {
      if (!in.intact()) read_failed(name);
      zk_error("Disallowed negative number in matrix file: %s", name.c_str());
      zk_quit(1);
    }
    if (i >= cells) {
      if (!in.intact()) read_failed(name);
      zk_error("Need %d = %d*%d elements in matrix file: %s", cells, rows, columns, name.c_str());
      zk_quit(1);
    }
    matrix[static_cast<std::size_t>(i)] = value;
    ++i;
  }
  if (in.failed()) read_failed(name);
  if (i != cells) {
    if (!in.intact()) read_failed(name);
    zk_error("Need %d = %d*%d elements in matrix file: %s", cells, rows, columns, name.c_str());
    zk_quit(1);
  }
  return matrix;
}

}  // namespace

std::vector<float> matrix_read(std::string_view file, int32_t rows, int32_t columns) {
  try {
    return read_dimensioned(file, rows, columns);
  } catch (const std::bad_alloc&) {
    allocation_failed();
  }
}

}  // namespace zelka
