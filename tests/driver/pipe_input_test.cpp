// Every reader reads a pipe (/dev/fd/N, as bash's <(...) hands one over) and a FIFO exactly as it
// reads the same bytes from a file, plain or gzip-compressed, at lengths on both sides of every
// buffer the input passes through.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "alignment/alignment.hpp"
#include "alignment/files.hpp"
#include "alignment/truth.hpp"
#include "network/readers.hpp"
#include "permutation/permutation.hpp"
#include "permutation/random.hpp"
#include "population/initial.hpp"
#include "similarity/carrier.hpp"
#include "similarity/go_annotations.hpp"
#include "similarity/matrix.hpp"
#include "similarity/sparse_similarity.hpp"
#include "support/gzip.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// Byte lengths on both sides of the buffers: a line buffer's first room (256), the pieces of
// 1024 bytes of the old line reader, stdio's buffer of a pipe (4096, which a second open of the
// path used to swallow), a pipe's capacity and the input stream's buffers (65536).
const std::vector<std::size_t> lengths = {0,    1,    2,    255,   256,   257,   1023,   1024,  1025,
                                          4095, 4096, 4097, 65535, 65536, 65537, 131071, 131073};

std::string name_of(int32_t k) {
  char text[16];
  std::snprintf(text, sizeof text, "P%06d", k);
  return text;
}

std::vector<std::string> names_of(int32_t n) {
  std::vector<std::string> names;
  for (int32_t k = 0; k < n; ++k) names.push_back(name_of(k));
  return names;
}

// Networks P000000 .. P(n-1) (a path), big enough for every table below.
const graph& named(int32_t n) {
  static std::vector<std::unique_ptr<graph>> made;
  for (const auto& g : made)
    if (g->vertex_count == n) return *g;
  std::vector<std::pair<int32_t, int32_t>> path;
  for (int32_t k = 0; k + 1 < n; ++k) path.emplace_back(k, k + 1);
  made.push_back(zt::make_graph(names_of(n), path));
  return *made.back();
}

constexpr int32_t table_vertices = 20000;

// A reader kind: the file of k records, and what reading a file gives (status, output and the
// record read, every mention of the path replaced by <path>).
struct reader_kind {
  const char* name;
  const char* file_name;
  // The reader chooses this format by the file's ending, which a pipe named /dev/fd/N lacks.
  bool format_by_name;
  std::function<std::string(int32_t k)> content;
  std::function<std::string(const std::string& path, int32_t k)> read;
};

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// What a reader gave: its status, its output and the record it made.
std::string outcome(const std::string& path, const std::function<std::string()>& read) {
  std::string record;
  const zt::captured c = zt::capture([&] { record = read(); });
  return replace_all(
      "status " + std::to_string(c.status) + "\nout " + c.out + "\nerr " + c.err + "\n" + record, path,
      "<path>");
}

std::string graph_text(const graph& g) {
  std::string text;
  for (int32_t k = 0; k < g.vertex_count; ++k) text += g.vertex_by_number[k]->name + "\n";
  for (const edge& e : g.edges) text += std::to_string(e.u) + " " + std::to_string(e.v) + "\n";
  return text;
}

template <typename T>
std::string values_text(const std::vector<T>& values) {
  std::string text;
  for (const T& v : values) text += std::to_string(v) + " ";
  return text;
}

std::string lines_of(int32_t k, const std::function<std::string(int32_t)>& line) {
  std::string text;
  for (int32_t i = 0; i < k; ++i) text += line(i);
  return text;
}

std::vector<reader_kind> kinds(const std::filesystem::path& dir) {
  static const std::string alignment_file = (dir / "id.txt").string();
  zt::write_file(alignment_file, lines_of(3, [](int32_t i) { return name_of(i) + " " + name_of(i) + "\n"; }));
  const auto network = [](const std::string& path, int32_t) { return graph_text(*graph_read(path)); };
  return {
      {"edge list", "net.txt", false,
       [](int32_t k) {
         return lines_of(k, [](int32_t i) { return name_of(i) + "\t" + name_of(i + 1) + "\n"; });
       },
       network},
      {"SIF", "net.sif", true,
       [](int32_t k) {
         return lines_of(
             k, [](int32_t i) { return name_of(i) + " pp " + name_of(i + 1) + " " + name_of(i + 2) + "\n"; });
       },
       network},
      {".gw", "net.gw", true,
       [](int32_t k) {
         return "LEDA.GRAPH\nstring\nshort\n-2\n" + std::to_string(k + 1) + "\n" +
                lines_of(k + 1, [](int32_t i) { return "|{" + name_of(i) + "}|\n"; }) + std::to_string(k) +
                "\n" + lines_of(k, [](int32_t i) {
                  return std::to_string(i + 1) + " " + std::to_string(i + 2) + " 0 |{}|\n";
                });
       },
       network},
      {"similarity table", "hits.tsv", false,
       [](int32_t k) {
         return lines_of(
             k, [](int32_t i) { return name_of(i) + "\t" + name_of(i * 7 % table_vertices) + "\t12.5\n"; });
       },
       [](const std::string& path, int32_t) {
         const sparse_similarity s = sparse_similarity_read(path, named(table_vertices),
                                                            named(table_vertices), similarity_read_options{});
         return values_text(s.row_start) + "\n" + values_text(s.column) + "\n" + values_text(s.value);
       }},
      {"node matrix (triples)", "nodes.csv", false,
       [](int32_t k) { return lines_of(k, [](int32_t i) { return "P000000," + name_of(i) + ",0.25\n"; }); },
       [](const std::string& path, int32_t k) {
         return values_text(matrix_read_csv(path, named(1), named(std::max(k, 1))));
       }},
      {"node matrix (dimensioned)", "nodes.txt", false,
       [](int32_t k) {
         return "1 " + std::to_string(k) + "\n" +
                lines_of(k, [](int32_t i) { return std::to_string(i % 10) + ".5\n"; });
       },
       [](const std::string& path, int32_t k) { return values_text(matrix_read(path, 1, k)); }},
      {"alignment file", "alignment.txt", false,
       [](int32_t k) { return lines_of(k, [](int32_t i) { return name_of(i) + " " + name_of(i) + "\n"; }); },
       [](const std::string& path, int32_t k) {
         const graph& g = named(std::max(k, 1));
         auto a = alignment_calloc(g, g);
         alignment_read(*a, path);
         return values_text(a->perm->values);
       }},
      {"truth file", "truth.txt", false,
       [](int32_t k) {
         return lines_of(k, [](int32_t i) { return name_of(i) + " " + name_of(i / 2) + "\n"; });
       },
       [](const std::string& path, int32_t) {
         truth_read_options options;
         const truth_mapping t = truth_read(path, named(table_vertices), named(table_vertices), options);
         return values_text(t.start) + "\n" + values_text(t.partner);
       }},
      {"GO annotations", "go.txt", false,
       [](int32_t k) {
         return lines_of(k, [](int32_t i) {
           char term[16];
           std::snprintf(term, sizeof term, "GO:%07d", i % 97);
           return name_of(i % table_vertices) + "\t" + term + "\tIDA\n";
         });
       },
       [](const std::string& path, int32_t) {
         const go_annotations a = go_annotations_read(path, named(table_vertices), "G", go_read_options{});
         return values_text(a.start) + "\n" + values_text(a.term);
       }},
      {"population list", "list.txt", false,
       [](int32_t k) { return lines_of(k, [](int32_t) { return alignment_file + "\n"; }); },
       [](const std::string& path, int32_t) {
         const graph& g = named(3);
         auto c = carrier_create(g, g, edge_measure::ec, 1.0f, std::nullopt);
         run_random_scope random(7);
         auto pop = population_read(*c, 4, 1, g, g, path, 1);
         std::string text;
         for (int32_t i = 0; i < pop->size; ++i) text += values_text(pop->alignments[i]->perm->values) + "\n";
         return text;
       }},
  };
}

// The content of the most records that fit in length bytes, its last line padded with blanks
// in front of its line feed to exactly length bytes; the first bytes of one record when none fits.
std::string content_of_length(const reader_kind& kind, std::size_t length, int32_t& records) {
  int32_t low = 0;  // fits
  int32_t high = 1;
  while (kind.content(high).size() <= length) {
    low = high;
    high *= 2;
  }
  while (high - low > 1) {
    const int32_t mid = low + (high - low) / 2;
    (kind.content(mid).size() <= length ? low : high) = mid;
  }
  records = std::max(low, 1);
  std::string text = kind.content(records);
  if (text.size() >= length) return text.substr(0, length);
  text.insert(text.size() - 1, length - text.size(), ' ');
  return text;
}

TEST(PipedInput, EveryReaderReadsAPipeAndAFifoAsItReadsTheFileAtEveryLength) {
  zt::temp_dir dir;
  for (const reader_kind& kind : kinds(dir.path())) {
    for (const std::size_t length : lengths) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(length) + " bytes");
      int32_t k = 0;
      const std::string text = content_of_length(kind, length, k);
      ASSERT_EQ(text.size(), length);
      const std::string file = (dir / kind.file_name).string();
      zt::write_file(file, text);
      const std::string expected = outcome(file, [&] { return kind.read(file, k); });
      if (length == lengths.back()) {
        // The longest files read without a fault, so the records themselves are compared.
        EXPECT_EQ(expected.substr(0, 9), "status -1") << expected.substr(0, 300);
      }
      if (!kind.format_by_name) {
        zt::pipe_feed pipe(zt::pipe_feed::kind::descriptor, text);
        EXPECT_EQ(outcome(pipe.path(), [&] { return kind.read(pipe.path(), k); }), expected) << "pipe";
      }
      zt::temp_dir fifo_dir;
      {
        zt::pipe_feed fifo(zt::pipe_feed::kind::fifo, text, fifo_dir / kind.file_name);
        EXPECT_EQ(outcome(fifo.path(), [&] { return kind.read(fifo.path(), k); }), expected) << "FIFO";
      }
      // The same bytes gzip-compressed, from a file and from a FIFO whose name ends in .gz.
      const std::string gz_name = std::string(kind.file_name) + ".gz";
      zt::write_file(dir / gz_name, zt::gzip_of(text));
      const std::string gz_file = (dir / gz_name).string();
      const std::string expected_gz = outcome(gz_file, [&] { return kind.read(gz_file, k); });
      zt::pipe_feed fifo_gz(zt::pipe_feed::kind::fifo, zt::gzip_of(text), fifo_dir / ("z" + gz_name));
      EXPECT_EQ(outcome(fifo_gz.path(), [&] { return kind.read(fifo_gz.path(), k); }), expected_gz)
          << "gzip FIFO";
    }
  }
}

}  // namespace
