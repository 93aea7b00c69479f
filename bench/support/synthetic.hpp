// Synthetic protein-interaction-like network pairs for the benchmarks, generated in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alignment/alignment.hpp"
#include "network/graph.hpp"

using namespace zelka;

namespace zb {

// A source network G and a target network H, both finished (sorted views, edges stored as
// (smaller, larger) number as the readers store them, no self-loops, no repeated edges).
struct network_pair {
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
};

// Sizes at scale 1, close to a yeast/human PPI pair.
inline constexpr int32_t target_vertices_at_scale_1 = 9000;
inline constexpr int32_t target_edges_at_scale_1 = 41000;
inline constexpr int32_t source_vertices_at_scale_1 = 2400;
inline constexpr int32_t source_edges_at_scale_1 = 16000;

// H: preferential attachment (scale-free degrees, a dense core of early hubs) with
// round(9,000 x scale) vertices named "H<i>" and round(41,000 x scale) edges. G: the
// round(2,400 x scale) oldest H vertices (their core edges, a tenth of them dropped), topped up
// with preferential edges among themselves to round(16,000 x scale) edges, renumbered by a random
// permutation; three G vertices in four keep their H name, the others are named "G<i>". The same
// seed and scale give the same pair on every machine. scale must be at least 0.01; edge counts are
// capped at half the vertex pairs.
network_pair synthetic_pair(double scale = 1.0, uint64_t seed = 1);

// A pair whose best alignment is known: G a copy of source, H the same proteins (names kept) with
// round(extra_share x |E(G)|) more edges between random non-adjacent pairs. The identity by name is
// optimal under S3 and scores |E(G)| / |E(H)|. source must have no repeated edges or self-loops.
network_pair known_answer_pair(const graph& source, double extra_share, uint64_t seed = 1);

// The yeast and human networks (YeastNet.txt, HumanNet.txt) read from the folder named by the
// environment variable ZELKA_PPI_DIR, else from ../shared/data/ppi beside the source tree; an
// empty pair (null networks) when neither holds both files. The
// readers announce each network on standard output.
network_pair ppi_pair();

// A finished network from names (number = index) and edges (stored as given).
std::unique_ptr<graph> finished_graph(const std::vector<std::string>& names, const std::vector<edge>& edges);

// Writes g as an edge list, one "name name" line per edge in g's edge order. Reading the file
// back gives the same names and edges (numbers by first appearance, isolated vertices dropped).
// Throws std::runtime_error when the file cannot be written.
void write_edge_list(const graph& g, const std::filesystem::path& path);

// A new alignment of G into H whose permutation is shuffled by rng (not the process-wide rand()).
std::unique_ptr<alignment> random_alignment(const graph& G, const graph& H, std::mt19937_64& rng);

}  // namespace zb
