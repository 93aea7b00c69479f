// The sparse similarity table: reading a BLAST-style hit table (plain and gzip) in pairs per second,
// its memory against the dense matrix, and its lookup against the dense cell.
//
// The inputs are generated into a temporary folder with a fixed seed: every G protein has 10 hits
// among the H proteins, and one line in ten names a protein of neither network. The default scale
// is 600 x 1,800 proteins; --sparse_scale=full reads 6,000 x 18,000 (a yeast-to-human pair, 60,000
// hit lines), --sparse_scale=F any fraction F of each side.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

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

#include "similarity/sparse_similarity.hpp"

using namespace zelka;

namespace {

// Measures reading a generated hit table, plain and gzip, into a sparse similarity table, and then
// compares random lookups in that table with lookups in a dense array. main fixes the scale before
// the first benchmark asks for the inputs, which are built once and shared until exit. The
// reader's messages are silenced around each read, with the descriptors switched outside the timed
// loop. Both lookup benchmarks use the same list of pairs, so their times compare directly.
int32_t full_rows = 6000;
int32_t full_columns = 18000;
constexpr int hits_per_protein = 10;
double scale = 0.1;

// Numbers run against the names: with n = 600 and prefix YG, vertex 0 is YG000599 and vertex 599
// is YG000000. vertex_by_number owns the vertices and vertex_by_name borrows them.
std::unique_ptr<graph> named_graph(int32_t n, const char* prefix) {
  auto g = graph_malloc();
  graph_vertex_malloc(*g, n);
  for (int32_t i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%06d", prefix, static_cast<int>(n - 1 - i));
    g->vertex_by_number[static_cast<std::size_t>(i)] = vertex_malloc(name, i);
    g->vertex_by_name[static_cast<std::size_t>(i)] = g->vertex_by_number[static_cast<std::size_t>(i)].get();
  }
  graph_sort_vertices(*g);
  return g;
}

// Both files hold the same text, so any difference between the two read benchmarks comes from the
// gzip layer. The folder belongs to this object and goes with it.
struct inputs {
  std::filesystem::path folder;
  std::unique_ptr<graph> G;
  std::unique_ptr<graph> H;
  std::string plain;
  std::string packed;
  // Counts each line written, including those with an unknown name and those that repeat a pair,
  // so it can exceed the number of pairs in the table.
  int64_t lines = 0;
  std::uintmax_t plain_bytes = 0;

  inputs() {
    const int32_t rows = std::max<int32_t>(1, static_cast<int32_t>(std::lround(full_rows * scale)));
    const int32_t columns = std::max<int32_t>(1, static_cast<int32_t>(std::lround(full_columns * scale)));
    std::string pattern = (std::filesystem::temp_directory_path() / "zelka-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    G = named_graph(rows, "YG");
    H = named_graph(columns, "PH");
    plain = (folder / "hits.tsv").string();
    packed = (folder / "hits.tsv.gz").string();

    std::mt19937 rng(42);
    std::string text;
    for (int32_t g = 0; g < rows; ++g) {
      for (int k = 0; k < hits_per_protein; ++k) {
        char line[96];
        // H names are drawn with replacement, so one G protein can hit the same H protein twice.
        // Scores run from 30.0 to 30.0 + 1999.9 = 2029.9.
        const bool stranger = rng() % 10 == 0;
        std::snprintf(
            line, sizeof line, "%s\t%s\t%.1f\n", stranger ? "UNKNOWN" : graph_find_vertex_name(*G, g).c_str(),
            graph_find_vertex_name(*H, static_cast<int32_t>(rng() % static_cast<unsigned>(columns))).c_str(),
            30.0 + (rng() % 20000) / 10.0);
        text += line;
        ++lines;
      }
    }
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
    gzFile z = gzopen(packed.c_str(), "wb");
    // gzwrite returns the count of uncompressed bytes it took, so it is compared with the text
    // size and not with the size of the packed file.
    if (z == nullptr ||
        gzwrite(z, text.data(), static_cast<unsigned>(text.size())) != static_cast<int>(text.size()))
      std::abort();
    gzclose(z);
    plain_bytes = std::filesystem::file_size(plain);
  }
  ~inputs() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

const inputs& the_inputs() {
  static const inputs made;
  return made;
}

// The reader's own lines (the note and the announcement) go to /dev/null while it is timed.
class quiet {
 public:
  // Flushing first sends text already buffered to its real destination. Both descriptors are
  // duplicated before stdout is reopened, and descriptor 2 then follows descriptor 1 to /dev/null.
  quiet() {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_out_ = dup(1);
    saved_err_ = dup(2);
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    dup2(1, 2);
  }
  ~quiet() {
    // Must come before the descriptors are restored, or the reader's buffered lines would appear
    // on the real output.
    std::fflush(stdout);
    dup2(saved_out_, 1);
    dup2(saved_err_, 2);
    close(saved_out_);
    close(saved_err_);
  }

 private:
  int saved_out_;
  int saved_err_;
};

void read_table(benchmark::State& state, const std::string& path) {
  const inputs& in = the_inputs();
  std::size_t pairs = 0;
  std::size_t bytes = 0;
  {
    // Lives outside the loop, so the redirection is not timed, and ends before the counters are
    // set.
    quiet silence;
    for (auto _ : state) {
      zelka::sparse_similarity t = zelka::sparse_similarity_read(path, *in.G, *in.H, {});
      pairs = t.column.size();
      // Counts elements in use, not vector capacity: a pair costs 4 + 4 = 8 bytes, plus the row
      // starts.
      bytes = t.row_start.size() * sizeof(std::size_t) + t.column.size() * sizeof(int32_t) +
              t.value.size() * sizeof(float);
      benchmark::DoNotOptimize(t.value.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * in.lines);
  // The plain size serves the gzip run too, so both rates are in bytes of unpacked text.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.plain_bytes));
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["table_MB"] = static_cast<double>(bytes) / 1e6;
  // The cast to double comes first, so the product is not formed in 32 bits. At the default scale
  // it is 600 x 1800 x 4 bytes = 4.32 MB.
  state.counters["dense_MB"] =
      static_cast<double>(in.G->vertex_count) * in.H->vertex_count * sizeof(float) / 1e6;
}

void sparse_read_plain(benchmark::State& state) { read_table(state, the_inputs().plain); }
void sparse_read_gzip(benchmark::State& state) { read_table(state, the_inputs().packed); }

// Lookups of random pairs, as the moves' node deltas make them, against the dense cell.
std::vector<std::pair<int32_t, int32_t>> random_pairs() {
  // At the default scale a G protein has at most 10 partners among 1,800, so nearly all of these
  // pairs are absent from the table and the lookup benchmark mainly times misses.
  const inputs& in = the_inputs();
  std::mt19937 rng(9);
  std::vector<std::pair<int32_t, int32_t>> pairs(100000);
  for (auto& p : pairs)
    p = {static_cast<int32_t>(rng() % static_cast<unsigned>(in.G->vertex_count)),
         static_cast<int32_t>(rng() % static_cast<unsigned>(in.H->vertex_count))};
  return pairs;
}

void sparse_lookup(benchmark::State& state) {
  const inputs& in = the_inputs();
  // Declared outside the block so that the table outlives the silencing; the read itself is not
  // timed.
  zelka::sparse_similarity t;
  {
    quiet silence;
    t = zelka::sparse_similarity_read(in.plain, *in.G, *in.H, {});
  }
  const auto pairs = random_pairs();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const auto& [g, h] : pairs) sum += zelka::sparse_similarity_at(t, g, h);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}

void dense_lookup(benchmark::State& state) {
  const inputs& in = the_inputs();
  const std::size_t columns = static_cast<std::size_t>(in.H->vertex_count);
  // Row-major cells: with 1,800 columns the pair (2, 5) is at 2 x 1800 + 5 = 3605. The constant
  // fill writes the whole array before timing starts.
  std::vector<float> cells(static_cast<std::size_t>(in.G->vertex_count) * columns, 0.5f);
  const auto pairs = random_pairs();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const auto& [g, h] : pairs)
      sum += cells[static_cast<std::size_t>(g) * columns + static_cast<std::size_t>(h)];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
}

BENCHMARK(sparse_read_plain)->Unit(benchmark::kMillisecond);
BENCHMARK(sparse_read_gzip)->Unit(benchmark::kMillisecond);
BENCHMARK(sparse_lookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(dense_lookup)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Takes --sparse_scale=full or --sparse_scale=F out of the arguments before Google Benchmark sees
  // them.
  int kept = 1;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    constexpr std::string_view flag = "--sparse_scale=";
    // substr stops at the end of a shorter argument, so the comparison needs no length check.
    if (arg.substr(0, flag.size()) == flag) {
      const std::string_view value = arg.substr(flag.size());
      scale = value == "full" ? 1.0 : std::atof(std::string(value).c_str());
      // Text that is no number becomes 0 and is refused here, as is NaN, since the test is written
      // in the negated form.
      if (!(scale > 0.0 && scale <= 1.0)) {
        std::fprintf(stderr, "--sparse_scale takes full or a fraction in (0, 1]\n");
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
