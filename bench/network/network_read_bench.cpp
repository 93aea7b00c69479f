// Reading speed of the three network formats on generated protein-interaction-sized files.
//
// The inputs are written once into a temporary folder from a fixed seed: an edge list and the same
// network as SIF (20,000 vertices, 500,000 edges at full size) and a .gw file (9,000 vertices,
// 40,000 edges at full size). ZELKA_BENCH_SCALE (default 0.05) scales both sizes, so the ctest run
// stays small; ZELKA_BENCH_SCALE=1 gives the full-size figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "network/readers.hpp"

using namespace zelka;

namespace {

double scale() {
  const char* text = std::getenv("ZELKA_BENCH_SCALE");
  const double s = text != nullptr ? std::atof(text) : 0.05;
  return s > 0 ? s : 0.05;
}

int scaled(int full) { return std::max(2, static_cast<int>(full * scale())); }

// Protein-like names, distinct for distinct numbers: "YP" followed by a mixed code.
std::string protein_name(int i) {
  std::string s = "YP";
  s += static_cast<char>('A' + i % 26);
  s += std::to_string(i * 7919 % 1000003);
  s += static_cast<char>('A' + (i / 26) % 26);
  return s;
}

struct network_spec {
  int vertices;
  int edges;
  std::vector<std::pair<int, int>> pairs;  // distinct ends, uniform at random
};

network_spec random_network(int vertices, int edges, unsigned seed) {
  network_spec n{vertices, edges, {}};
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, vertices - 1);
  n.pairs.reserve(static_cast<std::size_t>(edges));
  while (static_cast<int>(n.pairs.size()) < edges) {
    const int a = pick(rng);
    const int b = pick(rng);
    if (a != b) n.pairs.emplace_back(a, b);
  }
  return n;
}

// The generated files, written on first use and removed when the program ends.
struct inputs {
  std::filesystem::path dir;
  std::string edge_list, sif, gw;
  int named_vertices = 0, named_edges = 0, gw_vertices = 0, gw_edges = 0;

  inputs() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelka-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    edge_list = (dir / "net.txt").string();
    sif = (dir / "net.sif").string();
    gw = (dir / "net.gw").string();

    const network_spec named = random_network(scaled(20000), scaled(500000), 12345);
    named_vertices = named.vertices;
    named_edges = named.edges;
    std::FILE* list = std::fopen(edge_list.c_str(), "w");
    std::FILE* sif_file = std::fopen(sif.c_str(), "w");
    if (list == nullptr || sif_file == nullptr) std::abort();
    for (const auto& [a, b] : named.pairs) {
      std::fprintf(list, "%s\t%s\n", protein_name(a).c_str(), protein_name(b).c_str());
      std::fprintf(sif_file, "%s pp %s\n", protein_name(a).c_str(), protein_name(b).c_str());
    }
    std::fclose(list);
    std::fclose(sif_file);

    const network_spec numbered = random_network(scaled(9000), scaled(40000), 54321);
    gw_vertices = numbered.vertices;
    gw_edges = numbered.edges;
    std::FILE* gw_file = std::fopen(gw.c_str(), "w");
    if (gw_file == nullptr) std::abort();
    std::fprintf(gw_file, "LEDA.GRAPH\nstring\nshort\n-2\n%d\n", numbered.vertices);
    for (int i = 0; i < numbered.vertices; ++i) std::fprintf(gw_file, "|{%s}|\n", protein_name(i).c_str());
    std::fprintf(gw_file, "%d\n", numbered.edges);
    for (const auto& [a, b] : numbered.pairs) std::fprintf(gw_file, "%d %d 0 |{}|\n", a + 1, b + 1);
    std::fclose(gw_file);
  }
  ~inputs() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const inputs& files() {
  static const inputs in;
  return in;
}

// One read as graph_read does it (open, read by format, close), without the size line.
template <typename Reader>
void read_once(const std::string& path, Reader reader, int expected_vertices, benchmark::State& state) {
  zelka::input_stream in(path);
  if (!in.is_open()) {
    state.SkipWithError("cannot open the generated input");
    return;
  }
  auto g = graph_malloc();
  try {
    reader(*g, in, path);
  } catch (const zk_exit&) {
    state.SkipWithError("the reader refused the generated input");
  }
  if (g->vertex_count > expected_vertices) state.SkipWithError("unexpected vertex count");
  benchmark::DoNotOptimize(g->edges.data());
}

void set_counters(benchmark::State& state, int vertices, int edges) {
  state.SetItemsProcessed(state.iterations() * edges);  // edges read per second
  state.counters["vertices"] = vertices;
  state.counters["edges"] = edges;
}

void BM_ReadEdgeList(benchmark::State& state) {
  const inputs& in = files();
  for (auto _ : state)
    read_once(
        in.edge_list,
        [](graph& g, zelka::input_stream& f, const std::string& p) { graph_edge_list_read(g, f, p); },
        in.named_vertices, state);
  set_counters(state, in.named_vertices, in.named_edges);
}
BENCHMARK(BM_ReadEdgeList)->Unit(benchmark::kMillisecond);

void BM_ReadSif(benchmark::State& state) {
  const inputs& in = files();
  for (auto _ : state)
    read_once(
        in.sif, [](graph& g, zelka::input_stream& f, const std::string& p) { graph_sif_read(g, f, p); },
        in.named_vertices, state);
  set_counters(state, in.named_vertices, in.named_edges);
}
BENCHMARK(BM_ReadSif)->Unit(benchmark::kMillisecond);

void BM_ReadGw(benchmark::State& state) {
  const inputs& in = files();
  const auto gw_reader = [](graph& g, zelka::input_stream& in, const std::string& path) {
    graph_read_vertices(g, in, path);
    graph_read_edges(g, in, path);
  };
  for (auto _ : state) read_once(in.gw, gw_reader, in.gw_vertices, state);
  set_counters(state, in.gw_vertices, in.gw_edges);
}
BENCHMARK(BM_ReadGw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
