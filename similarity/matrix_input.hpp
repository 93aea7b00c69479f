// Pieces the node data readers share (internal to similarity/): the opened file's check, the
// cell count check, the failure messages, a buffered reader of pieces of any length, and the
// index from protein names to vertex numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text_input.hpp"
#include "network/graph.hpp"

namespace zelka {

// "Error opening matrix file: %s" (zk_error, zk_quit(1)) when f could not be opened (a folder
// counts as such a file).
void check_opened(const input_stream& f, const std::string& name);
// "Error allocating matrix. Not enough memory?", then zk_quit(1).
[[noreturn]] void allocation_failed();
// "Error reading matrix file: %s", then zk_quit(1).
[[noreturn]] void read_failed(const std::string& name);

// The cell count rows x columns, refused before anything is allocated when it does not fit a
// 32-bit signed integer (every position in the matrix is such an integer). Negative sizes come
// from no network; they are refused as a matrix that cannot be made.
int32_t checked_cell_count(int32_t rows, int32_t columns, const std::string& name);

// Buffered input that hands out pieces of the file that end at a chosen byte. The buffer grows
// when one piece is longer than it, so lines and values of any length are read whole.
class piece_reader {
 public:
  explicit piece_reader(input_stream& in) : in_(in), buffer_(std::size_t{1} << 20) {}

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

  input_stream& in_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

// Name to vertex number for one network; a hit is the vertex graph_find_vertex_number finds.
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

}  // namespace zelka
