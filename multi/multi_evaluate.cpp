// Scoring a multiple alignment file: the networks, the file placed in its slots, the measures.
#include "multi/multi_evaluate.hpp"

#include <algorithm>

#include "multi/multi_files.hpp"

namespace zelka {

// Puts an existing alignment file's rows into a newly built model and measures them there; the
// model only points at the graphs held in read, which therefore have to live until the measures
// are complete.
multi_measures multi_file_evaluate(const multi_evaluate_inputs& inputs) {
  multi_inputs_check(inputs.networks, inputs.tables);
  graph_read_options reading;
  reading.skip_header = inputs.skip_header;
  reading.tables = inputs.network_tables;
  const std::vector<std::unique_ptr<graph>> read = multi_networks_read(inputs.networks, reading, 0);
  const std::vector<const graph*> networks = multi_views(read);
  const std::vector<multi_similarity> tables = multi_tables_read(inputs.tables, networks, inputs.scale, inputs.skip_header);
  const multi_file_rows rows = multi_file_read(inputs.file, networks, inputs.networks);
  // The larger of two needs: with networks of 3 and 4 proteins and a file of 2 full rows, 1 + 2
  // proteins are left out, so 2 + 3 = 5 slots.
  const int32_t slots = std::max(multi_default_slots(networks), multi_file_slots(rows));
  const std::unique_ptr<multi_model> model = multi_model_build(networks, slots, edge_measure::s3, 1.0f, tables);
  const multi_alignment a = multi_alignment_of_rows(*model, rows, inputs.file, inputs.networks);
  multi_measures m = multi_measures_of(*model, a);
  if (inputs.truth) {
    const multi_file_rows truth = multi_file_read(*inputs.truth, networks, inputs.networks);
    multi_truth_add(m, *model, a, truth.place);
  }
  return m;
}

}  // namespace zelka
