// The convergence history of a run: a tab-separated row per generation.
#pragma once

#include <cstdint>
#include <string>

#include "common/text_output.hpp"
#include "population/population.hpp"

namespace zelka {

// The history file, created afresh with its header line
// "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score\n".
// Closed on every way out; only close() reports a failing close. "Couldn't open history file: %s"
// and "Couldn't write history file: %s" (zk_error) end the process with status 1.
class history_file {
 public:
  explicit history_file(std::string path);

  // One row for the population as ranked after `generation`: generation, elapsed seconds ("%.3f"),
  // best score, mean score, best EC, ICS, S3 and node score ("%f", the values of the statistics
  // block). Flushed at once, so that the file can be read (or plotted) while the run goes on and a
  // full disk shows at the row that meets it.
  void row(int32_t generation, double elapsed, const population& pop);
  void close();

 private:
  void put(int result);
  [[noreturn]] void fail();

  std::string path_;
  output_file file_;
};

}  // namespace zelka
