// The run-wide scoring settings and the two readers of the node comparison matrix.
#include "similarity/carrier.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>

#include "cli/error.hpp"
#include "common/input_stream.hpp"
#include "similarity/number.hpp"

namespace {

// Opens a matrix file for reading (gunzipped when its name ends in ".gz"); a folder counts as a
// file that cannot be opened.
std::unique_ptr<zelka::input_stream> open_matrix_file(const std::string& name) {
  auto in = std::make_unique<zelka::input_stream>(name);
  if (!in->is_open() || in->is_folder()) {
    zk_error("Error opening matrix file: %s", name.c_str());
    zk_quit(1);
  }
  return in;
}

[[noreturn]] void allocation_failed() {
  zk_error("Error allocating matrix. Not enough memory?");
  zk_quit(1);
}

// The cell count rows x columns, refused before anything is allocated when it does not fit a
// 32-bit signed integer (every position in the matrix is such an integer). Negative sizes come
// from no network; they are refused as a matrix that cannot be made.
int32_t checked_cell_count(int32_t rows, int32_t columns, const std::string& name) {
  if (rows < 0 || columns < 0) allocation_failed();
  const int64_t cells = static_cast<int64_t>(rows) * static_cast<int64_t>(columns);
  if (cells > std::numeric_limits<int32_t>::max()) {
    zk_error("Node comparison matrix of %d x %d cells is too large: %s", rows, columns, name.c_str());
    zk_quit(1);
  }
  return static_cast<int32_t>(cells);
}

// Buffered input that hands out pieces of the file that end at a chosen byte. The buffer grows
// when one piece is longer than it, so lines and values of any length are read whole.
class piece_reader {
 public:
  explicit piece_reader(zelka::input_stream& in) : in_(in), buffer_(std::size_t{1} << 20) {}

  // The unread bytes up to and including the first byte for which is_end holds, or up to the end
  // of the input when none does; empty only at the end of the input. Valid until the next call.
  template <typename End>
  std::string_view take(End is_end) {
    std::size_t scan = begin_;
    for (;;) {
      const char* data = buffer_.data();
      const char* hit = std::find_if(data + scan, data + end_, is_end);
      if (hit != data + end_) {
        const std::size_t start = begin_;
        begin_ = static_cast<std::size_t>(hit - data) + 1;
        return {data + start, begin_ - start};
      }
      const std::size_t scanned = end_ - begin_;
      if (!refill()) {
        const std::string_view rest(buffer_.data() + begin_, end_ - begin_);
        begin_ = end_;
        return rest;
      }
      scan = begin_ + scanned;
    }
  }

  // True once reading the file failed (as opposed to reaching its end).
  bool failed() const { return failed_; }
  // True when the whole input is sound: damaged gzip data shows at its end, so a reader that
  // meets a fault in the text asks this first and reports the damage rather than the fault.
  bool intact() { return in_.intact(); }

 private:
  // Moves the unread bytes to the front, grows the buffer when they fill it and reads more;
  // false at the end of the input.
  bool refill() {
    if (at_end_) return false;
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const std::size_t n = in_.read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += n;
    if (n == 0) {
      at_end_ = true;
      failed_ = in_.failed();
      return false;
    }
    return true;
  }

  zelka::input_stream& in_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

[[noreturn]] void read_failed(const std::string& name) {
  zk_error("Error reading matrix file: %s", name.c_str());
  zk_quit(1);
}

// Name to vertex number for one network. Each name maps to what graph_find_vertex_number gives
// for it, so a hit is the very vertex the binary search would find, duplicates included.
class name_index {
 public:
  explicit name_index(const graph& g) {
    numbers_.reserve(static_cast<std::size_t>(g.vertex_count));
    for (int32_t k = 0; k < g.vertex_count; ++k) {
      const std::string_view name = g.vertex_by_name[static_cast<std::size_t>(k)]->name;
      if (numbers_.find(name) == numbers_.end()) numbers_.emplace(name, graph_find_vertex_number(g, name));
    }
  }

  // The vertex number of name, or -1.
  int32_t find(std::string_view name) const {
    const auto it = numbers_.find(name);
    return it != numbers_.end() ? it->second : -1;
  }

 private:
  std::unordered_map<std::string_view, int32_t> numbers_;
};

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
// White space as scanf's " " directive skips it.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The dimensioned format as one stream of text between white space, read a number at a time.
class number_stream {
 public:
  explicit number_stream(zelka::input_stream& in) : input_(in) {}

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

std::vector<float> read_csv(std::string_view file, const graph& G, const graph& H) {
  const std::string name(file);
  const int32_t rows = G.vertex_count;
  const int32_t columns = H.vertex_count;
  const int32_t cells = checked_cell_count(rows, columns, name);
  // -1 marks a cell no line has given yet.
  std::vector<float> matrix(static_cast<std::size_t>(cells), -1.0f);
  const std::unique_ptr<zelka::input_stream> f = open_matrix_file(name);

  const name_index g_names(G);
  const name_index h_names(H);
  piece_reader input(*f);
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

std::vector<float> read_dimensioned(std::string_view file, int32_t rows, int32_t columns) {
  const std::string name(file);
  const int32_t cells = checked_cell_count(rows, columns, name);
  std::vector<float> matrix(static_cast<std::size_t>(cells));
  const std::unique_ptr<zelka::input_stream> f = open_matrix_file(name);

  number_stream in(*f);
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

std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, int32_t measure, float alpha,
                                        const node_data_source& source) {
  if (!source.similarity_file) {
    return carrier_create(
        G, H, measure, alpha,
        source.matrix_file ? std::optional<std::string_view>(*source.matrix_file) : std::nullopt);
  }
  std::unique_ptr<carrier> c = carrier_create(G, H, measure, alpha, std::nullopt);
  c->has_node_matrix = 1;
  c->sparse_node_data = true;
  c->node_table = zelka::sparse_similarity_read(*source.similarity_file, G, H, source.similarity);
  return c;
}

std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, int32_t measure, float alpha,
                                        std::optional<std::string_view> file) {
  std::unique_ptr<carrier> c;
  try {
    c = std::make_unique<carrier>();
  } catch (const std::bad_alloc&) {
    zk_error("Error allocating auxiliary space. Not enough memory?");
    zk_quit(1);
  }
  c->measure = measure;
  c->alpha = alpha;
  c->has_node_matrix = file.has_value() ? 1 : 0;
  if (file.has_value()) {
    // The format is chosen by the name without a final ".gz".
    const std::string_view format = zelka::input_format_name(*file);
    const bool triples = format.size() >= 4 && format.substr(format.size() - 4) == ".csv";
    c->node_matrix =
        triples ? matrix_read_csv(*file, G, H) : matrix_read(*file, G.vertex_count, H.vertex_count);
  }
  return c;
}

void carrier_delete(std::unique_ptr<carrier> c) { c.reset(); }

std::vector<float> matrix_read_csv(std::string_view file, const graph& G, const graph& H) {
  try {
    return read_csv(file, G, H);
  } catch (const std::bad_alloc&) {
    allocation_failed();
  }
}

std::vector<float> matrix_read(std::string_view file, int32_t rows, int32_t columns) {
  try {
    return read_dimensioned(file, rows, columns);
  } catch (const std::bad_alloc&) {
    allocation_failed();
  }
}
