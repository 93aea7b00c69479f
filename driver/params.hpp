// The parameter record of a run and its key = value parameter file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelka {

struct zelkaparams {
  const char* source_graph_file = nullptr;
  const char* target_graph_file = nullptr;
  const char* output_file_prefix = nullptr;
  int32_t population_size = 0;
  int32_t number_of_generations = 0;
  int32_t number_of_threads = 1;
  const char* initial_population_file = nullptr;
  float fraction_elite = 0.5f;
  int32_t output_frequency = 1;
  float edge_node_weight = 1.0f;
  int32_t node_optimizing_measure = 0;
  const char* node_matrix_comparison_file = nullptr;
  int32_t edge_optimizing_measure = 0;
  // A similarity table (--similarity) in place of a node comparison file: when set, the node lines
  // read "node_optimizing_measure = S" and "node_similarity_file = %s", whatever
  // node_optimizing_measure holds.
  const char* node_similarity_file = nullptr;
};

// Writes "<prefix>_params.txt" afresh: 11 to 13 key = value lines (initial_population_file only
// when set; node_matrix_comparison_file only when node_optimizing_measure is 1). Returns 1 when
// the file was written and closed; 0 after "Error creating parameter file: %s" when it cannot be
// created, or "Error writing parameter file: %s" when a write or the close fails (both through
// zk_error; the process goes on). Texts the record leaves null are written as empty values; an
// edge measure code other than 0, 1, 2 is written as its number. Validates nothing else.
int32_t write_simulation_parameters(const zelkaparams* params);

// What the parameter file of a run (--params) adds to its settings: further settings as
// "key = value" lines in the order given, then the version, the seed actually used and the command
// line, with which the run can be repeated.
struct run_record {
  std::vector<std::pair<std::string, std::string>> settings;
  std::string version;
  uint32_t seed = 0;
  std::string command_line;
};

// Writes path afresh: the lines of write_simulation_parameters, then one "%s = %s" line per entry
// of record.settings, "version = %s", "seed = %u" and "command_line = %s". Returns 1 when the file
// was written and closed, 0 after "Error creating parameter file: %s" or "Error writing parameter
// file: %s" (zk_error; the caller decides whether the run goes on).
int32_t write_run_parameters(const zelkaparams& params, const run_record& record, const std::string& path);

// The words of a command line joined by blanks, each quoted for a POSIX shell where it needs it
// ('...' with every ' written '\''), so that the line can be pasted to repeat the run.
std::string shell_command_line(int argc, const char* const* argv);
}  // namespace zelka
