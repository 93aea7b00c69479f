// The pieces both node matrix readers share.
#include "similarity/matrix_input.hpp"

#include <limits>

#include "common/error.hpp"

namespace zelka {

// Refuses a matrix file that could not be opened (a folder counts as such a file).
void check_opened(const input_stream& f, const std::string& name) {
  if (!f.is_open() || f.is_folder()) {
    zk_error("Error opening matrix file: %s", name.c_str());
    zk_quit(1);
  }
}

void allocation_failed() {
  zk_error("Error allocating matrix. Not enough memory?");
  zk_quit(1);
}

int32_t checked_cell_count(int32_t rows, int32_t columns, const std::string& name) {
  if (rows < 0 || columns < 0) allocation_failed();
  const int64_t cells = static_cast<int64_t>(rows) * static_cast<int64_t>(columns);
  if (cells > std::numeric_limits<int32_t>::max()) {
    zk_error("Node comparison matrix of %d x %d cells is too large: %s", rows, columns, name.c_str());
    zk_quit(1);
  }
  return static_cast<int32_t>(cells);
}

void read_failed(const std::string& name) {
  zk_error("Error reading matrix file: %s", name.c_str());
  zk_quit(1);
}

}  // namespace zelka
