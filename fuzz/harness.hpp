// Shared scaffolding of the fuzz targets: inputs written to files, fixed small networks, the
// invariants every accepted result keeps, and zk_quit caught as the recoverable end of one input.
// Each target is one translation unit that includes this header once.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "alignment/truth.hpp"
#include "common/error.hpp"
#include "network/graph.hpp"
#include "network/readers.hpp"
#include "similarity/carrier.hpp"
#include "similarity/go_annotations.hpp"

using namespace zelka;

namespace fuzz {

// A private folder for this fuzzing process, made once and removed when the process exits
// normally (a crashing input leaves it behind, next to its artifact).
inline const std::filesystem::path& work_dir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelka-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(work_dir(), ignored);
    });
    return true;
  }();
  (void)cleanup;
  return dir;
}

// Writes bytes to work_dir()/name and returns the path. Bytes that begin like gzip data (1f 8b) go
// to name + ".gz", so that the reader gunzips them: compressed seeds fuzz the gzip path of every
// reader, and mutations of them its handling of damaged data.
inline std::string write_input(const uint8_t* data, size_t size, const std::string& name) {
  const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
  const std::string path = (work_dir() / (gzip ? name + ".gz" : name)).string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

inline std::string write_text(const std::string& text, const std::string& name) {
  return write_input(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
}

// Runs one reader call; a zk_quit inside it ends this input and nothing else. Anything else that
// escapes (std::bad_alloc, a stray exception) reaches libFuzzer and is reported as a crash.
template <typename F>
void guarded(F&& body) {
  try {
    body();
  } catch (const zk_exit&) {
  }
}

// What a broken invariant does: abort, which libFuzzer reports as a finding with its input. The
// corpus replay test makes it throw instead, so that a broken seed fails that test by name.
inline void (*violation)() = [] { std::abort(); };

// Ends the input as a finding when an invariant does not hold.
inline void require(bool holds) {
  if (!holds) violation();
}

// The invariants of a finished network: counts equal the array sizes, numbers are dense, the
// name view is a descending permutation of the vertices, edges are in range and descending, and
// the network is simple (no self-loop, no unordered pair twice, counts of what was dropped).
// unique_names: the SIF and edge-list readers never repeat a name and store the smaller end
// first; every name is then found by the binary search at its own number.
inline void check_graph(const graph& g, bool unique_names) {
  require(g.vertex_count >= 0 && g.edge_count >= 0);
  require(g.repeated_edges_dropped >= 0 && g.self_loops_dropped >= 0);
  require(g.vertex_by_number.size() == static_cast<size_t>(g.vertex_count));
  require(g.vertex_by_name.size() == static_cast<size_t>(g.vertex_count));
  require(g.edges.size() == static_cast<size_t>(g.edge_count));
  std::vector<bool> listed(static_cast<size_t>(g.vertex_count), false);
  for (int32_t i = 0; i < g.vertex_count; ++i) {
    const vertex* v = g.vertex_by_number[i].get();
    require(v != nullptr && v->number == i && !v->name.empty());
    require(v->name.find('\0') == std::string::npos);
    const vertex* w = g.vertex_by_name[i];
    require(w != nullptr && w->number >= 0 && w->number < g.vertex_count);
    require(g.vertex_by_number[w->number].get() == w && !listed[w->number]);
    listed[w->number] = true;
    if (i > 0) require(vertex_cmp(*g.vertex_by_name[i - 1], *w) >= 0);
    const int32_t found = graph_find_vertex_number(g, v->name);
    require(found >= 0 && g.vertex_by_number[found]->name == v->name);
    if (unique_names) require(found == i);
  }
  std::vector<uint64_t> pairs;
  for (int32_t i = 0; i < g.edge_count; ++i) {
    const edge& e = g.edges[i];
    require(e.u >= 0 && e.v >= 0 && e.u < g.vertex_count && e.v < g.vertex_count);
    require(e.u != e.v);
    if (unique_names) require(e.u < e.v);
    if (i > 0) require(edge_cmp(g.edges[i - 1], e) > 0);
    pairs.push_back((static_cast<uint64_t>(std::min(e.u, e.v)) << 32) |
                    static_cast<uint64_t>(std::max(e.u, e.v)));
  }
  std::sort(pairs.begin(), pairs.end());
  require(std::adjacent_find(pairs.begin(), pairs.end()) == pairs.end());
}

// True when values is a permutation of 0 .. n-1.
inline bool is_permutation_of(const std::vector<int32_t>& values, int32_t n) {
  if (values.size() != static_cast<size_t>(n)) return false;
  std::vector<bool> seen(static_cast<size_t>(n), false);
  for (int32_t v : values) {
    if (v < 0 || v >= n || seen[v]) return false;
    seen[v] = true;
  }
  return true;
}

// Small fixed networks: G with vertices a b c and H with a b c d e, read from edge-list files.
inline const graph& fixed_G() {
  static const std::unique_ptr<graph> g = graph_read(write_text("a b\nb c\n", "fixed_G.txt"));
  return *g;
}
inline const graph& fixed_H() {
  static const std::unique_ptr<graph> h = graph_read(write_text("a b\nb c\nc d\nd e\n", "fixed_H.txt"));
  return *h;
}

// One input of a node comparison reader, written under file_name (whose ending chooses the
// reader): whatever is accepted holds one finite, non-negative cell per pair of the fixed networks.
inline void node_matrix_input(const uint8_t* data, size_t size, const std::string& file_name) {
  const graph& G = fixed_G();
  const graph& H = fixed_H();
  const std::string path = write_input(data, size, file_name);
  guarded([&] {
    auto c = carrier_create(G, H, edge_measure::s3, 0.5f, path);
    require(c->has_node_matrix == 1);
    require(c->node_matrix.size() == static_cast<size_t>(G.vertex_count) * H.vertex_count);
    for (float v : c->node_matrix) require(std::isfinite(v) && v >= 0);
  });
}

// One input of the similarity table reader: whatever is accepted is a table of the fixed networks
// whose rows list increasing H vertices with scores in 0..1.
inline void similarity_input(const uint8_t* data, size_t size) {
  const graph& G = fixed_G();
  const graph& H = fixed_H();
  const std::string path = write_input(data, size, "hits.tsv");
  guarded([&] {
    node_data_source source;
    source.similarity_file = path;
    source.similarity.skip_header = size > 0 && data[0] >= 'A' && data[0] <= 'Z';  // a header-like first line
    auto c = carrier_create(G, H, edge_measure::s3, 0.5f, source);
    const zelka::sparse_similarity& t = c->node_table;
    require(c->has_node_matrix == 1 && c->sparse_node_data && c->node_matrix.empty());
    require(t.rows == G.vertex_count && t.columns == H.vertex_count);
    require(t.row_start.size() == static_cast<size_t>(G.vertex_count) + 1 && t.row_start.front() == 0);
    require(t.row_start.back() == t.column.size() && t.column.size() == t.value.size());
    for (int32_t g = 0; g < G.vertex_count; ++g) {
      require(t.row_start[g] <= t.row_start[g + 1]);
      for (size_t k = t.row_start[g]; k < t.row_start[g + 1]; ++k) {
        require(t.column[k] >= 0 && t.column[k] < H.vertex_count);
        if (k > t.row_start[g]) require(t.column[k - 1] < t.column[k]);
        require(std::isfinite(t.value[k]) && t.value[k] >= 0 && t.value[k] <= 1);
        require(zelka::sparse_similarity_at(t, g, t.column[k]) == t.value[k]);
      }
    }
  });
}

// One input of the truth file reader ("truth.txt", or "truth.csv" when the input starts with a
// comma or a quote): whatever is accepted names distinct, increasing H partners (or none) for each
// G vertex, and counts the G vertices with one and with several.
inline void truth_input(const uint8_t* data, size_t size) {
  const graph& G = fixed_G();
  const graph& H = fixed_H();
  const bool csv = size > 0 && (data[0] == ',' || data[0] == '"');
  const std::string path = write_input(data, size, csv ? "truth.csv" : "truth.txt");
  guarded([&] {
    zelka::truth_read_options options;
    options.skip_header = size > 0 && data[0] >= 'A' && data[0] <= 'Z';
    const zelka::truth_mapping t = zelka::truth_read(path, G, H, options);
    require(t.start.size() == static_cast<size_t>(G.vertex_count) + 1 && t.start.front() == 0 &&
            t.start.back() == t.partner.size());
    int32_t listed = 0;
    int32_t several = 0;
    for (size_t g = 0; g + 1 < t.start.size(); ++g) {
      require(t.start[g] <= t.start[g + 1]);
      for (size_t k = t.start[g]; k < t.start[g + 1]; ++k) {
        require(t.partner[k] >= 0 && t.partner[k] < H.vertex_count);
        require(k == t.start[g] || t.partner[k - 1] < t.partner[k]);
      }
      listed += t.start[g + 1] > t.start[g];
      several += t.start[g + 1] > t.start[g] + 1;
    }
    require(listed == t.listed && several == t.several);
  });
}

// One input of the GO annotation readers ("annotations.gaf" when the input starts with '!', else
// "annotations.txt"), read for G and for H: whatever is accepted holds sorted, distinct terms per
// vertex, and the Jaccard table of the two holds each pair sharing a term once, scored in (0, 1].
inline void go_input(const uint8_t* data, size_t size) {
  const graph& G = fixed_G();
  const graph& H = fixed_H();
  const bool gaf = size > 0 && data[0] == '!';
  const std::string path = write_input(data, size, gaf ? "annotations.gaf" : "annotations.txt");
  guarded([&] {
    zelka::go_read_options options;
    options.skip_iea = size > 1 && data[1] == 'I';
    const zelka::go_annotations g = zelka::go_annotations_read(path, G, "G", options);
    const zelka::go_annotations h = zelka::go_annotations_read(path, H, "H", options);
    for (const zelka::go_annotations* a : {&g, &h}) {
      require(a->start.front() == 0 && a->start.back() == a->term.size());
      int32_t annotated = 0;
      for (size_t v = 0; v + 1 < a->start.size(); ++v) {
        require(a->start[v] <= a->start[v + 1]);
        annotated += a->start[v] < a->start[v + 1];
        for (size_t k = a->start[v] + 1; k < a->start[v + 1]; ++k) require(a->term[k - 1] < a->term[k]);
      }
      require(annotated == a->annotated);
    }
    const std::vector<zelka::similarity_pair> pairs = zelka::go_similarity_pairs(g, h);
    for (size_t k = 0; k < pairs.size(); ++k) {
      require(pairs[k].score > 0 && pairs[k].score <= 1);
      if (k > 0)
        require(pairs[k - 1].g < pairs[k].g || (pairs[k - 1].g == pairs[k].g && pairs[k - 1].h < pairs[k].h));
    }
  });
}

}  // namespace fuzz

// The readers announce what they read on standard output and report refusals on standard error,
// once per input. Both are of no interest while fuzzing, but the reports of libFuzzer and of the
// sanitizers are: -close_fd_mask=3 (put in front of the caller's own flags, so a flag given on
// the command line still wins) makes libFuzzer keep its own output and the sanitizers' on a copy
// of standard error while the targets' standard output and error go to /dev/null.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char quiet[] = "-close_fd_mask=3";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, quiet);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}
