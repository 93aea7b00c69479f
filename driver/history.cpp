// The convergence history of a run.
#include "driver/history.hpp"

#include <cstdio>
#include <utility>

#include "alignment/compute.hpp"
#include "common/error.hpp"
#include "driver/results.hpp"

namespace zelka {

history_file::history_file(std::string path, bool search_columns)
    : path_(std::move(path)), file_(path_), search_columns_(search_columns) {
  if (!file_.is_open()) {
    zk_error("Couldn't open history file: %s", path_.c_str());
    zk_quit(1);
  }
  put(std::fputs(
      "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score",
      file_.get()));
  if (search_columns_)
    put(std::fputs("\tphase\tcurrent_score\ttemperature\tacceptance\tmoves_per_second", file_.get()));
  put(std::fputs("\n", file_.get()));
}

void history_file::row(int32_t generation, double elapsed, const population& pop) {
  const alignment& best = *pop.alignments[0];
  const edge_ratios r = alignment_edge_ratios(best);
  put(std::fprintf(file_.get(), "%d\t%.3f\t%f\t%f\t%f\t%f\t%f\t%f", generation, elapsed,
                   static_cast<double>(best.score), population_mean_score(pop), static_cast<double>(r.ec),
                   static_cast<double>(r.ics), static_cast<double>(r.s3),
                   static_cast<double>(best.node_score)));
  if (search_columns_) put(std::fputs("\tga\tnan\tnan\tnan\tnan", file_.get()));
  put(std::fputs("\n", file_.get()));
  put(std::fflush(file_.get()) == 0 ? 0 : -1);
}

void history_file::search_row(int32_t generation, double elapsed, const alignment& best,
                              const search_progress& progress) {
  const edge_ratios r = alignment_edge_ratios(best);
  put(std::fprintf(file_.get(), "%d\t%.3f\t%f\t%f\t%f\t%f\t%f\t%f\tpolish\t%f\t%.6g\t%.6f\t%.0f\n",
                   generation, elapsed, static_cast<double>(best.score), progress.mean_fitness,
                   static_cast<double>(r.ec), static_cast<double>(r.ics), static_cast<double>(r.s3),
                   static_cast<double>(best.node_score), static_cast<double>(progress.current_fitness),
                   progress.temperature, progress.acceptance, progress.moves_per_second));
  put(std::fflush(file_.get()) == 0 ? 0 : -1);
}

void history_file::close() {
  if (!file_.close()) fail();
}

void history_file::put(int result) {
  if (result < 0) fail();
}
void history_file::fail() {
  zk_error("Couldn't write history file: %s", path_.c_str());
  zk_quit(1);
}

}  // namespace zelka
