// The progress line of a generation on standard error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "population/population.hpp"
#include "search/parallel_search.hpp"

namespace zelka {

// A duration as the progress line shows it: "12.3s" below a minute, "4m05s" below an hour,
// "2h03m07s" from an hour on (rounded to the shown digit); negative or nan as "0.0s".
std::string progress_duration_text(double seconds);

// "generation %d/%d  elapsed %s  best %f  mean %f  left %s\n" on standard error: the mean over the
// P ranked members, the time left estimated from the mean time of the generations run since
// loop_start times those still to come, or from the time limit when that is shorter.
void print_progress(int32_t generation, int32_t generations, double elapsed, double loop_start,
                    std::optional<double> time_limit, const population& pop);

// "polish  elapsed %s  best %f  current %f  temperature %.3g  accepted %.4f  moves/s %s  left %s\n"
// on standard error: the run's elapsed time, the best alignment's score, the best annealer's
// current score, the coldest annealer's temperature, the share of the last epoch's moves accepted,
// the moves per second of all annealers in it (as "12.3M") and the polish's time left (or, with a
// move budget, its share of the moves still to make, as "37%").
void print_polish_progress(double elapsed, const search_progress& progress, const std::string& left);

}  // namespace zelka
