// The parameter record of a run and its key = value parameter file.
#pragma once

#include <cstdint>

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
};

// Writes "<prefix>_params.txt" afresh: 11 to 13 key = value lines (initial_population_file only
// when set; node_matrix_comparison_file only when node_optimizing_measure is 1). Returns 1 when
// the file was written and closed; 0 after "Error creating parameter file: %s" when it cannot be
// created, or "Error writing parameter file: %s" when a write or the close fails (both through
// zk_error; the process goes on). Texts the record leaves null are written as empty values; an
// edge measure code other than 0, 1, 2 is written as its number. Validates nothing else.
int32_t write_simulation_parameters(const zelkaparams* params);

}  // namespace zelka
