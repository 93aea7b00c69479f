// The results of a run: statistics block and file, best alignment, population folder, listing.
#include "driver/results.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "alignment/compute.hpp"
#include "alignment/files.hpp"
#include "common/error.hpp"
#include "common/text_output.hpp"

namespace zelka {

std::string statistics_block(int32_t generation, const alignment& a) {
  const alignment_measures m = alignment_measures_of(a);
  return text_format(
      "generation %d\nscore %f\nnode_score %f\nEC_score %f\nICS_score %f\nS3_score %f\nnode_correctness "
      "%f\n\n",
      generation, static_cast<double>(m.score), static_cast<double>(m.node_score), static_cast<double>(m.ec),
      static_cast<double>(m.ics), static_cast<double>(m.s3), static_cast<double>(m.node_correctness));
}

// Runs over pop.size, the ranked members, and not over every slot of alignments as
// population_print does. A size of 0 would divide 0 by 0 and give nan.
double population_mean_score(const population& pop) {
  double sum = 0.0;
  for (int32_t k = 0; k < pop.size; ++k) sum += static_cast<double>(pop.alignments[k]->score);
  return sum / static_cast<double>(pop.size);
}

void population_save_best_stats(int32_t generation, const population& pop, std::string_view path) {
  const std::string block = statistics_block(generation, *pop.alignments[0]);
  std::fputs(block.c_str(), stdout);

  const std::string name(path);
  // Generation -1 marks the final statistics, which stand alone in their file. The run loop's
  // periodic calls count from 1, so their blocks pile up in one file.
  const bool fresh = generation == -1 || generation == 0;
  // A short write or a failing close (a full disk shows only there) is a failed result file.
  switch (file_write_text(name, block, fresh ? "w" : "a")) {
    // zk_quit ends the process, so neither failing case runs on into the next one.
    case write_status::not_opened:
      std::printf("population_save_best_stats: Couldn't open file: %s\n", name.c_str());
      zk_quit(1);
    case write_status::not_written:
      std::printf("population_save_best_stats: Couldn't write file: %s\n", name.c_str());
      zk_quit(1);
    case write_status::written:
      break;
  }
}

void population_save_best(const population& pop, std::string_view path) {
  alignment_write(*pop.alignments[0], path);
}

void population_print(const population& pop) {
  // Visits every slot, also those beyond the ranked members; an empty slot is listed with 0
  // conserved edges instead of being dereferenced.
  for (size_t i = 0; i < pop.alignments.size(); ++i) {
    const alignment* a = pop.alignments[i].get();
    std::printf("EC %p %d: %d\n", static_cast<const void*>(a), static_cast<int>(i),
                a != nullptr ? a->conserved_edges : 0);
  }
}

void result_text_write(const std::string& path, std::string_view text, const char* what) {
  switch (file_write_text(path, text)) {
    case write_status::not_opened:
      zk_error("Couldn't open %s: %s", what, path.c_str());
      zk_quit(1);
    case write_status::not_written:
      zk_error("Couldn't write %s: %s", what, path.c_str());
      zk_quit(1);
    case write_status::written:
      break;
  }
}

void population_folder_create(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // With an error code passed, the filesystem calls report failure without throwing. A folder that
  // already exists is no error; the second test makes sure that the path really is a folder in the
  // end.
  if (error || !std::filesystem::is_directory(folder, error)) {
    zk_error("Couldn't create population folder: %s", folder.c_str());
    zk_quit(1);
  }
}

void population_folder_write(const population& pop, const std::string& folder) {
  // The width comes from the highest index, not the size: 100 members end at 99 and need two
  // digits (member_07.txt), 101 end at 100 and need three (member_007.txt). Equal widths make the
  // names sort in rank order.
  const int width = static_cast<int>(std::to_string(pop.size - 1).size());
  std::string list;
  for (int32_t k = 0; k < pop.size; ++k) {
    const std::string name = text_format("member_%0*d.txt", width, k);
    alignment_write(*pop.alignments[k], (std::filesystem::path(folder) / name).string());
    // The list holds bare file names without the folder, in the order of the ranking.
    list += name;
    list += '\n';
  }
  const std::string list_path = (std::filesystem::path(folder) / "population.txt").string();
  // The list is written after the last member, so it is not begun until alignment_write has
  // returned for each file it names.
  result_text_write(list_path, list, "population list");
  // The line is joined and passed to fputs, so a % in the folder name is printed as it stands and
  // not read as a format.
  std::fputs(("Population saved to " + list_path + "\n").c_str(), stdout);
}

}  // namespace zelka
