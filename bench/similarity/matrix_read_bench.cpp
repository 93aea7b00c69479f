// Reading speed of the node comparison matrix in both formats, in cells per second.
//
// The inputs are generated into a temporary folder with a fixed seed. The default scale is a
// 200 x 900 matrix, quick enough for the ctest run; --matrix_scale=full reads the full 2,000 x 9,000
// (18 million cells), --matrix_scale=F any fraction F of each side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "similarity/carrier.hpp"
#include "similarity/number.hpp"

using namespace zelka;

namespace {

// Times two readers on the same random matrix, stored once as a dimensioned table and once as name
// triples, and two text-to-float conversions on short decimal texts. main sets the scale first,
// because the files are generated on the first request and then shared by both reader benchmarks
// until the process ends. Both readers report cells as their items, so their rates compare
// directly although the files differ in size. The conversion benchmarks build their own texts and
// touch neither the files nor the scale.
int32_t full_rows = 2000;
int32_t full_columns = 9000;
double scale = 0.1;

// A network of n vertices named prefix000000 ... in descending name order (the insertion sort of
// graph_sort_vertices then runs in linear time).
std::unique_ptr<graph> named_graph(int32_t n, const char* prefix) {
  auto g = graph_malloc();
  graph_vertex_malloc(*g, n);
  for (int32_t i = 0; i < n; ++i) {
    char name[32];
    // With n = 3 the vertices numbered 0, 1, 2 get the suffixes 000002, 000001, 000000.
    std::snprintf(name, sizeof name, "%s%06d", prefix, static_cast<int>(n - 1 - i));
    g->vertex_by_number[static_cast<std::size_t>(i)] = vertex_malloc(name, i);
    // vertex_by_number owns the vertex; vertex_by_name only borrows the pointer, so sorting the
    // names moves no vertex.
    g->vertex_by_name[static_cast<std::size_t>(i)] = g->vertex_by_number[static_cast<std::size_t>(i)].get();
  }
  graph_sort_vertices(*g);
  return g;
}

// Similarities in [0, 1) written with six decimals, as similarity tools print them.
void append_value(std::string& out, std::mt19937& rng) {
  // Both bounds are included. A draw of 1234 becomes 0.001234, so each text is exactly 8
  // characters long.
  const int32_t micro = std::uniform_int_distribution<int32_t>(0, 999999)(rng);
  char text[16];
  std::snprintf(text, sizeof text, "0.%06d", static_cast<int>(micro));
  out += text;
}

// The generated inputs of one scale, removed with their folder at exit.
struct inputs {
  std::filesystem::path folder;
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  std::string dimensioned;
  std::string triples;
  std::uintmax_t dimensioned_bytes = 0;
  std::uintmax_t triples_bytes = 0;

  inputs() {
    // 2000 x 0.1 gives 200 rows. A tiny scale such as 0.0001 rounds to 0 and is raised to 1, so
    // the matrix is never empty.
    const int32_t rows = std::max<int32_t>(1, static_cast<int32_t>(std::lround(full_rows * scale)));
    const int32_t columns = std::max<int32_t>(1, static_cast<int32_t>(std::lround(full_columns * scale)));
    std::string pattern = (std::filesystem::temp_directory_path() / "zelka-bench-XXXXXX").string();
    // mkdtemp overwrites the six X in place, which is why the pattern is a mutable string;
    // afterwards it holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    G = named_graph(rows, "YG");
    H = named_graph(columns, "PH");
    dimensioned = (folder / "nodes.txt").string();
    triples = (folder / "nodes.csv").string();

    std::mt19937 rng(42);
    std::FILE* d = std::fopen(dimensioned.c_str(), "wb");
    std::FILE* t = std::fopen(triples.c_str(), "wb");
    if (d == nullptr || t == nullptr) std::abort();
    std::fprintf(d, "%d %d\n", static_cast<int>(rows), static_cast<int>(columns));
    std::string dline;
    std::string tlines;
    // Both files are written from one pass, so a cell has the same text in each. The buffers hold
    // one row at a time: 900 columns take 9 bytes a cell in the table (8,100) and 27 in the
    // triples (24,300).
    for (int32_t g = 0; g < rows; ++g) {
      dline.clear();
      tlines.clear();
      const std::string& g_name = graph_find_vertex_name(*G, g);
      for (int32_t h = 0; h < columns; ++h) {
        std::string value;
        append_value(value, rng);
        if (h > 0) dline += ' ';
        dline += value;
        tlines += g_name;
        tlines += ',';
        tlines += graph_find_vertex_name(*H, h);
        tlines += ',';
        tlines += value;
        tlines += '\n';
      }
      dline += '\n';
      std::fwrite(dline.data(), 1, dline.size(), d);
      std::fwrite(tlines.data(), 1, tlines.size(), t);
    }
    std::fclose(d);
    std::fclose(t);
    // The sizes are taken after fclose, since buffered output may not have reached the files
    // before it.
    dimensioned_bytes = std::filesystem::file_size(dimensioned);
    triples_bytes = std::filesystem::file_size(triples);
  }
  ~inputs() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  int64_t cells() const { return static_cast<int64_t>(G->vertex_count) * H->vertex_count; }
};

const inputs& the_inputs() {
  // Built on the first call with the scale of that moment and destroyed at normal exit, which
  // removes the folder.
  static const inputs made;
  return made;
}

void matrix_read_dimensioned(benchmark::State& state) {
  // Fetched before the loop, so generating the files is not timed.
  const inputs& in = the_inputs();
  for (auto _ : state) {
    std::vector<float> m = matrix_read(in.dimensioned, in.G->vertex_count, in.H->vertex_count);
    // Makes the result count as used, so that the compiler cannot drop the work that produced it.
    benchmark::DoNotOptimize(m.data());
  }
  state.SetItemsProcessed(state.iterations() * in.cells());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.dimensioned_bytes));
  state.counters["cells"] = static_cast<double>(in.cells());
}

void matrix_read_triples(benchmark::State& state) {
  const inputs& in = the_inputs();
  for (auto _ : state) {
    std::vector<float> m = matrix_read_csv(in.triples, *in.G, *in.H);
    benchmark::DoNotOptimize(m.data());
  }
  state.SetItemsProcessed(state.iterations() * in.cells());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.triples_bytes));
  state.counters["cells"] = static_cast<double>(in.cells());
}

// The number conversion alone, against strtof on the same texts.
std::vector<std::string> value_texts() {
  // The fixed seed gives both conversion benchmarks identical texts.
  std::mt19937 rng(7);
  std::vector<std::string> texts(100000);
  for (std::string& t : texts) append_value(t, rng);
  return texts;
}

void number_parse_float_prefix(benchmark::State& state) {
  const std::vector<std::string> texts = value_texts();
  for (auto _ : state) {
    // Summing makes each conversion count towards a result that is used; the addition costs the
    // same in both benchmarks.
    float sum = 0.0f;
    for (const std::string& t : texts) {
      float v = 0.0f;
      parse_float_prefix(t, v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void number_strtof(benchmark::State& state) {
  const std::vector<std::string> texts = value_texts();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const std::string& t : texts) sum += std::strtof(t.c_str(), nullptr);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

BENCHMARK(matrix_read_dimensioned)->Unit(benchmark::kMillisecond);
BENCHMARK(matrix_read_triples)->Unit(benchmark::kMillisecond);
BENCHMARK(number_parse_float_prefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(number_strtof)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Takes --matrix_scale=full or --matrix_scale=F out of the arguments before Google Benchmark
  // sees them.
  int kept = 1;
  // Other arguments move down over the removed flag: program, --matrix_scale=full, X becomes
  // program, X with argc 2.
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    constexpr std::string_view flag = "--matrix_scale=";
    if (arg.substr(0, flag.size()) == flag) {
      const std::string_view value = arg.substr(flag.size());
      scale = value == "full" ? 1.0 : std::atof(std::string(value).c_str());
      // atof gives 0 for text that is no number, which fails here. The negated test also turns
      // away NaN, for which both comparisons are false.
      if (!(scale > 0.0 && scale <= 1.0)) {
        std::fprintf(stderr, "--matrix_scale takes full or a fraction in (0, 1]\n");
        return 1;
      }
    } else {
      argv[kept++] = argv[k];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
