// The convergence history of a run: a tab-separated row per generation.
#pragma once

#include <cstdint>
#include <string>

#include "common/text_output.hpp"
#include "population/population.hpp"
#include "search/parallel_search.hpp"

namespace zelka {

// The history file, created afresh with its header line
// "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score\n".
// A run with a polish (search_columns) has five more columns after those, for the rows of the
// polish: "\tphase\tcurrent_score\ttemperature\tacceptance\tmoves_per_second". Closed on every way
// out; only close() reports a failing close. "Couldn't open history file: %s" and "Couldn't write
// history file: %s" (zk_error) end the process with status 1.
class history_file {
 public:
  explicit history_file(std::string path, bool search_columns = false);

  // One row for the population as ranked after `generation`: generation, elapsed seconds ("%.3f"),
  // best score, mean score, best EC, ICS, S3 and node score ("%f", the values of the statistics
  // block). Flushed at once, so that the file can be read (or plotted) while the run goes on and a
  // full disk shows at the row that meets it.
  // With the search columns, the row's phase is "ga" and the other four are "nan".
  void row(int32_t generation, double elapsed, const population& pop);
  // One row during the polish after `generation`: elapsed seconds, the best alignment's score, the
  // mean current score of the annealers, the best alignment's EC, ICS, S3 and node score (best
  // scored afresh), then "polish", the best annealer's current score ("%f"), the temperature
  // ("%.6g"), the share of the moves accepted ("%.6f") and the moves per second ("%.0f") of the
  // last epoch. Flushed at once.
  void search_row(int32_t generation, double elapsed, const alignment& best, const search_progress& progress);
  void close();

 private:
  void put(int result);
  [[noreturn]] void fail();

  std::string path_;
  output_file file_;
  bool search_columns_;
};

}  // namespace zelka
