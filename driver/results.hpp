// The results of a run: the statistics block and its file, the best alignment's file, the saved
// population folder, and the diagnostic listing of a population.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "population/population.hpp"

namespace zelka {

// The statistics block of a scored alignment for the given generation:
// "generation %d\nscore %f\nnode_score %f\nEC_score %f\nICS_score %f\nS3_score %f\nnode_correctness %f\n\n".
std::string statistics_block(int32_t generation, const alignment& a);

// Mean score of the P ranked members, summed in double precision (nan when one of them is nan).
double population_mean_score(const population& pop);

// Writes the statistics block of the best alignment (position 0, already scored) to standard
// output, then to path (created afresh for generation -1 and 0, appended otherwise). Ends the
// process with "population_save_best_stats: Couldn't open file: %s\n" or "... Couldn't write
// file: %s\n" on standard output when the file cannot be opened, or a write or the close fails.
void population_save_best_stats(int32_t generation, const population& pop, std::string_view path);
// Writes the best alignment to path with alignment_write.
void population_save_best(const population& pop, std::string_view path);
// "EC %p %d: %d\n" per slot on standard output.
void population_print(const population& pop);

// Writes text to path through the never-torn writer (file_write_text). A file that cannot be
// created ends the process with "Couldn't open <what>: <path>", a write that fails with "Couldn't
// write <what>: <path>" (zk_error).
void result_text_write(const std::string& path, std::string_view text, const char* what);

// Creates the population folder with its parents; "Couldn't create population folder: %s"
// (zk_error) ends the process when it cannot be made.
void population_folder_create(const std::string& folder);
// Writes the P ranked members into folder as member_<k>.txt (k zero-padded to the width of P - 1)
// and names them, best first, one per line in folder/population.txt, the list format that
// population_read reads back; then prints "Population saved to %s\n" with the list's path.
// "Couldn't open population list: %s" and "Couldn't write population list: %s" (zk_error) end the
// process; the members report as alignment_write does.
void population_folder_write(const population& pop, const std::string& folder);

}  // namespace zelka
