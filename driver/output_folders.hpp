// The check, before a run reads anything, that every file it is to write can be created.
#pragma once

#include <string>

#include "driver/run_config.hpp"

namespace zelka {

// Checks the folder of every file the run will write: the result files of the prefix (with
// output.results; the checkpoints of --checkpoint among them), --history, --summary-json and --params, and the nearest existing folder above
// --save-population (which the run creates). Each must exist, be a folder and be writable; the
// first that is not ends the process (zk_error, status 1) with one line naming the folder and the
// option it comes from, e.g. "Can't write the output of -o results/y: folder 'results' does not
// exist". A prefix that is itself a folder (-o m/dir, -o m/) is allowed with a one-line warning
// on standard error saying where the result files go.
void output_folders_check(const run_config& config);
// The same for a program whose first result file is named <prefix><first_result> (zelka's is
// "_final_stats.txt"), as the warning names it.
void output_folders_check(const run_config& config, const std::string& first_result);

}  // namespace zelka
