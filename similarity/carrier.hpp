// The run-wide scoring settings and the readers of the node comparison matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "network/graph.hpp"

// measure: 0 EC, 1 ICS, 2 S3. node_matrix holds |V(G)| x |V(H)| non-negative cells, row-major by
// G vertex (cell of g and h at g * |V(H)| + h), and is empty exactly when has_node_matrix is 0.
struct carrier {
  int32_t measure = 0;
  int32_t has_node_matrix = 0;
  float alpha = 1.0f;
  std::vector<float> node_matrix;
};

// New carrier; when file is given, reads the matrix (".csv" as the last four characters: triples,
// anything else: dimensioned). Every failure ends the process with its message.
std::unique_ptr<carrier> carrier_create(const graph& G, const graph& H, int32_t measure, float alpha,
                                        std::optional<std::string_view> file);
void carrier_delete(std::unique_ptr<carrier> c);

// Triples file: G name, H name, value per line; every cell must be given, the last value of a
// repeated pair wins.
std::vector<float> matrix_read_csv(std::string_view file, const graph& G, const graph& H);
// Dimensioned file: rows and columns, then rows x columns values in row-major order.
std::vector<float> matrix_read(std::string_view file, int32_t rows, int32_t columns);
