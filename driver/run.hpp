// The run driver: one whole alignment run, its result files and its statistics block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "population/population.hpp"

// Summary of the last run: "ZELKA++ has finished running.\n" and the three result lines.
extern std::string zk_finalstr;

// Carries out one run with validated settings (initial and node_file may be null). Every failure
// ends the process through zk_quit.
void run_simulation(const char* source, const char* target, const char* initial, const char* prefix,
                    int32_t measure, int32_t size, int32_t elite, int32_t generations, int32_t frequency,
                    float alpha, const char* node_file, int32_t threads);

// Writes the statistics block of the best alignment to standard output, then to path (created
// afresh for generation -1 and 0, appended otherwise).
void population_save_best_stats(int32_t generation, const population& pop, std::string_view path);
// Writes the best alignment to path with alignment_write.
void population_save_best(const population& pop, std::string_view path);
// "EC %p %d: %d\n" per slot on standard output.
void population_print(const population& pop);
