// The run driver: one whole alignment run, its result files and its statistics block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "population/population.hpp"

// Summary of the last run: "ZELKA++ has finished running.\n" and the three result lines.
extern std::string zk_finalstr;

// Carries out one run with validated settings (initial and node_file may be null): reads G then
// H, builds the carrier and the ranked first generation, runs generations 1 .. generations and
// after every (generations / frequency)-th writes "<prefix>_<measure>_<P>_<n>_<i>.txt" and appends
// a block to "<prefix>_stats.txt" (no periodic output for frequency 0); then writes
// "<prefix>_final_stats.txt", "<prefix>_final_alignment.txt" and "<prefix>_final_visualize.sif",
// prints a line naming each and keeps the lines in zk_finalstr. Seeds rand() with
// run_seed_seconds(). Every failure ends the process through zk_quit.
void run_simulation(const char* source, const char* target, const char* initial, const char* prefix,
                    int32_t measure, int32_t size, int32_t elite, int32_t generations, int32_t frequency,
                    float alpha, const char* node_file, int32_t threads);

// Writes the statistics block of the best alignment (position 0, already scored) to standard
// output, then to path (created afresh for generation -1 and 0, appended otherwise). Ends the
// process with "population_save_best_stats: Couldn't open file: %s\n" or "... Couldn't write
// file: %s\n" on standard output when the file cannot be opened, or a write or the close fails.
void population_save_best_stats(int32_t generation, const population& pop, std::string_view path);
// Writes the best alignment to path with alignment_write.
void population_save_best(const population& pop, std::string_view path);
// "EC %p %d: %d\n" per slot on standard output.
void population_print(const population& pop);
