// The convergence history of a run.
#include "driver/history.hpp"

#include <cstdio>
#include <utility>

#include "alignment/compute.hpp"
#include "common/error.hpp"
#include "driver/results.hpp"

namespace zelka {

history_file::history_file(std::string path) : path_(std::move(path)), file_(path_) {
  if (!file_.is_open()) {
    zk_error("Couldn't open history file: %s", path_.c_str());
    zk_quit(1);
  }
  put(std::fputs(
      "generation\telapsed_seconds\tbest_score\tmean_score\tbest_EC\tbest_ICS\tbest_S3\tbest_node_score\n",
      file_.get()));
}

void history_file::row(int32_t generation, double elapsed, const population& pop) {
  const alignment& best = *pop.alignments[0];
  const edge_ratios r = alignment_edge_ratios(best);
  put(std::fprintf(file_.get(), "%d\t%.3f\t%f\t%f\t%f\t%f\t%f\t%f\n", generation, elapsed,
                   static_cast<double>(best.score), population_mean_score(pop), static_cast<double>(r.ec),
                   static_cast<double>(r.ics), static_cast<double>(r.s3),
                   static_cast<double>(best.node_score)));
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
