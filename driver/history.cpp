// The convergence history of a run.
#include "driver/history.hpp"

#include <cstdio>
#include <utility>

#include "alignment/compute.hpp"
#include "common/error.hpp"
#include "driver/results.hpp"

namespace zelka {

// The path is moved into path_ first and file_ opens from that member, so path_ must stay declared
// before file_. Stream mode writes in place, which empties an existing file at once and lets
// readers follow the rows.
history_file::history_file(std::string path, bool search_columns)
    : path_(std::move(path)), file_(path_, write_mode::stream), search_columns_(search_columns) {
  if (!file_.is_open()) {
    zk_error("Couldn't open history file: %s", path_.c_str());
    zk_quit(1);
  }
  put(std::fputs(
      "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score",
      file_.get()));
  // These names must match, in order and number, the fields that row and search_row append.
  if (search_columns_)
    put(std::fputs("\tphase\tcurrent_score\ttemperature\tacceptance\tmoves_per_second", file_.get()));
  put(std::fputs("\n", file_.get()));
}

// Member 0 is taken as the best, so pop must be ranked and not empty.
history_row history_row_of(int32_t generation, double elapsed, const population& pop) {
  return history_row_of(generation, elapsed, *pop.alignments[0], population_mean_score(pop));
}

// The braces fill the first eight fields by position, so reordering history_row would silently mix
// up columns.
history_row history_row_of(int32_t generation, double elapsed, const alignment& best, double mean_score) {
  const edge_ratios r = alignment_edge_ratios(best);
  history_row row{generation, elapsed, best.score, mean_score, r.ec, r.ics, r.s3, best.node_score};
  row.source_edges = best.domain->edge_count;
  row.conserved_edges = best.conserved_edges;
  row.induced_edges = best.induced_edges;
  row.union_edges = best.union_edges;
  return row;
}

void history_file::row(const history_row& r) {
  put(std::fprintf(file_.get(), "%d\t%.3f\t%f\t%f\t%f\t%f\t%f\t%f", r.generation, r.elapsed_seconds,
                   static_cast<double>(r.best_score), r.mean_score, static_cast<double>(r.best_ec),
                   static_cast<double>(r.best_ics), static_cast<double>(r.best_s3),
                   static_cast<double>(r.best_node_score)));
  // Fillers keep a generation's row at thirteen columns, the same as a polish row.
  if (search_columns_) put(std::fputs("\tga\tnan\tnan\tnan\tnan", file_.get()));
  put(std::fputs("\n", file_.get()));
  // A full disk may show only here, since fprintf can succeed into the buffer.
  put(std::fflush(file_.get()) == 0 ? 0 : -1);
}

// Writes all thirteen columns unconditionally, so the file must have been created with
// search_columns true.
void history_file::search_row(const history_row& r, const search_progress& progress) {
  put(std::fprintf(file_.get(), "%d\t%.3f\t%f\t%f\t%f\t%f\t%f\t%f\tpolish\t%f\t%.6g\t%.6f\t%.0f\n",
                   r.generation, r.elapsed_seconds, static_cast<double>(r.best_score), r.mean_score,
                   static_cast<double>(r.best_ec), static_cast<double>(r.best_ics),
                   static_cast<double>(r.best_s3), static_cast<double>(r.best_node_score),
                   static_cast<double>(progress.current_fitness), progress.temperature, progress.acceptance,
                   progress.moves_per_second));
  put(std::fflush(file_.get()) == 0 ? 0 : -1);
}

// Call it once: output_file::close returns false when already closed, which would end the process
// here.
void history_file::close() {
  if (!file_.close()) fail();
}

// fputs and fprintf return a negative value on failure; zero or a character count passes.
void history_file::put(int result) {
  if (result < 0) fail();
}
void history_file::fail() {
  zk_error("Couldn't write history file: %s", path_.c_str());
  zk_quit(1);
}

}  // namespace zelka
