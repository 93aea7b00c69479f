// The convergence history of a run: a tab-separated row per generation.
#pragma once

#include <cstdint>
#include <string>

#include "common/text_output.hpp"
#include "population/population.hpp"
#include "search/parallel_search.hpp"

namespace zelka {

// One row of the history: the population as ranked after `generation` (0: the first generation).
// The best alignment's score, EC, ICS, S3 and node score are the values of its statistics block;
// mean_score is the mean over the P ranked members (population_mean_score). The edge counts of
// the best alignment (its source_edges, conserved, induced and union edges) come with them, for
// callers that compute the ratios in another precision.
struct history_row {
  int32_t generation = 0;
  double elapsed_seconds = 0.0;
  float best_score = 0.0f;
  double mean_score = 0.0;
  float best_ec = 0.0f;
  float best_ics = 0.0f;
  float best_s3 = 0.0f;
  float best_node_score = 0.0f;
  int32_t source_edges = 0;
  int32_t conserved_edges = 0;
  int32_t induced_edges = 0;
  int32_t union_edges = 0;
};
history_row history_row_of(int32_t generation, double elapsed, const population& pop);
// The row of one scored alignment after `generation`, with the given mean score.
history_row history_row_of(int32_t generation, double elapsed, const alignment& best, double mean_score);

// The history file, created afresh with its header line
// "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score\n".
// A run with a polish (search_columns) has five more columns after those, for the rows of the
// polish: "\tphase\tcurrent_score\ttemperature\tacceptance\tmoves_per_second". Closed on every way
// out; only close() reports a failing close. "Couldn't open history file: %s" and "Couldn't write
// history file: %s" (zk_error) end the process with status 1.
class history_file {
 public:
  explicit history_file(std::string path, bool search_columns = false);

  // One row: generation, elapsed seconds ("%.3f"), best score, mean score, best EC, ICS, S3 and
  // node score ("%f"). Flushed at once, so that the file can be read (or plotted) while the run
  // goes on and a full disk shows at the row that meets it.
  // With the search columns, the row's phase is "ga" and the other four are "nan".
  void row(const history_row& r);
  // One row during the polish: the eight columns of r (the best alignment so far, scored afresh,
  // with the annealers' mean current score as mean_score; history_row_of of the alignment), then
  // "polish", the best annealer's current score ("%f"), the temperature ("%.6g"), the share of the
  // moves accepted ("%.6f") and the moves per second ("%.0f") of the last epoch. Flushed at once.
  void search_row(const history_row& r, const search_progress& progress);
  void close();

 private:
  void put(int result);
  [[noreturn]] void fail();

  std::string path_;
  output_file file_;
  bool search_columns_;
};

}  // namespace zelka
