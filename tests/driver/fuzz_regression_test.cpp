// The committed fuzz corpora as regression tests: every seed goes through its fuzz target's body
// (the real reader and the invariants of what it accepts), and the seeds kept for a particular
// hostile input end with their known outcome. Runs in every build, without libFuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "alignment/files.hpp"
#include "network/readers.hpp"
#include "population/initial.hpp"
#include "similarity/carrier.hpp"
#include "support/support.hpp"

// Each target's entry point under a name of its own, so that all of them fit in this one program.
#define LLVMFuzzerTestOneInput fuzz_gw_input
#include "gw_fuzz.cpp"

using namespace zelka;
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_sif_input
#include "sif_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_edge_list_input
#include "edge_list_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_triples_input
#include "triples_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_matrix_input
#include "matrix_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_alignment_input
#include "alignment_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_population_input
#include "population_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_similarity_input
#include "similarity_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_truth_input
#include "truth_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzz_go_input
#include "go_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace fs = std::filesystem;

namespace {

const fs::path corpus_root = fs::path(ZELKA_FUZZ_DIR) / "corpus";

struct target {
  const char* name;
  int (*one_input)(const uint8_t*, size_t);
};

void PrintTo(const target& t, std::ostream* os) { *os << t.name; }

std::vector<fs::path> seeds_of(const char* name) {
  std::vector<fs::path> seeds;
  for (const auto& entry : fs::directory_iterator(corpus_root / name))
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

class CorpusReplay : public testing::TestWithParam<target> {};

TEST_P(CorpusReplay, EverySeedEndsCleanlyAndWhatIsAcceptedKeepsItsInvariants) {
  const target& t = GetParam();
  // A broken invariant fails this test, naming the seed, instead of aborting the program.
  fuzz::violation = [] { throw std::logic_error("an invariant of the accepted result does not hold"); };
  const std::vector<fs::path> seeds = seeds_of(t.name);
  EXPECT_GE(seeds.size(), 2u);
  for (const fs::path& seed : seeds) {
    const std::string bytes = zt::read_file(seed);
    // The readers' own lines go nowhere; zk_quit is caught inside the target's body.
    const zt::captured c = zt::capture([&] {
      EXPECT_NO_THROW(t.one_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
          << seed.filename();
    });
    EXPECT_EQ(c.status, -1) << seed.filename();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CorpusReplay,
    testing::Values(target{"gw", fuzz_gw_input}, target{"sif", fuzz_sif_input},
                    target{"edge_list", fuzz_edge_list_input}, target{"triples", fuzz_triples_input},
                    target{"matrix", fuzz_matrix_input}, target{"alignment", fuzz_alignment_input},
                    target{"population", fuzz_population_input}, target{"similarity", fuzz_similarity_input},
                    target{"truth", fuzz_truth_input}, target{"go", fuzz_go_input}),
    [](const testing::TestParamInfo<target>& info) { return std::string(info.param.name); });

// Seeds kept for one hostile input each, read by their reader on the fuzz targets' fixed networks
// (G: a b c; H: a b c d e), with the outcome they must keep.
struct known_seed {
  const char* target;
  const char* file;
  int status;       // -1: accepted; 1: refused
  std::string err;  // exact standard error; the copied seed's path stands for %s
};

void PrintTo(const known_seed& k, std::ostream* os) { *os << k.target << "/" << k.file; }

class KnownSeed : public testing::TestWithParam<known_seed> {};

TEST_P(KnownSeed, KeepsItsOutcome) {
  const known_seed& k = GetParam();
  zt::temp_dir dir;
  const graph& G = fuzz::fixed_G();
  const graph& H = fuzz::fixed_H();
  const std::string target = k.target;
  // Each reader chooses by the file name, as the targets name their input.
  std::string name = target == "gw"           ? "net.gw"
                     : target == "sif"        ? "net.sif"
                     : target == "edge_list"  ? "net.txt"
                     : target == "triples"    ? "nodes.csv"
                     : target == "matrix"     ? "nodes.txt"
                     : target == "alignment"  ? "alignment.txt"
                     : target == "similarity" ? "hits.tsv"
                                              : "list.txt";
  // Compressed seeds are read as the targets read them: gunzipped, by the name with ".gz".
  if (std::string(k.file).ends_with(".gz")) name += ".gz";
  const fs::path path = dir / name;
  fs::copy_file(corpus_root / k.target / k.file, path);
  zt::write_file(dir / "one.txt", "a a\nb b\nc c\n");
  const zt::captured c = zt::capture([&] {
    if (target == "gw" || target == "sif" || target == "edge_list") {
      graph_read(path.string());
    } else if (target == "triples" || target == "matrix") {
      carrier_create(G, H, edge_measure::s3, 0.5f, path.string());
    } else if (target == "alignment") {
      auto a = alignment_calloc(G, H);
      alignment_read(*a, path.string());
    } else if (target == "similarity") {
      node_data_source source;
      source.similarity_file = path.string();
      carrier_create(G, H, edge_measure::s3, 0.5f, source);
    } else {
      carrier c;
      population_read(c, 3, 1, G, H, path.string(), 1);
    }
  });
  EXPECT_EQ(c.status, k.status);
  std::string err = k.err;
  if (const auto at = err.find("%s"); at != std::string::npos) err.replace(at, 2, path.string());
  EXPECT_EQ(c.err, err);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, KnownSeed,
    testing::Values(
        known_seed{"gw", "huge_count.gw", 1, "File format error in network file: %s\n"},
        known_seed{"gw", "huge_edges.gw", 1, "File format error in network file: %s\n"},
        known_seed{"gw", "crlf.gw", -1, ""},
        // Line 1 names a and b, which no other line names.
        known_seed{"sif", "comment_crlf.sif", -1,
                   "%s: the first line (a b) looks like a header; use --skip-header to skip it.\n"},
        // The NUL byte ends line 2 after its first name.
        known_seed{"edge_list", "nul.txt", 1,
                   "Error reading network file: %s\nline 2 (b) holds too few names: an edge-list line is two names\n"},
        known_seed{"triples", "crlf_nan.csv", 1, "Error in matrix file (line = 4): %s\n"},
        known_seed{"matrix", "crlf_inf.txt", 1, "Error (i = 14) reading matrix file: %s\n"},
        known_seed{"alignment", "crlf.txt", -1, ""},
        known_seed{"alignment", "twice.txt", 1,
                   "Source network vertex named twice in alignment file: %s: a\nline 1 names it again\n"},
        // Compressed seeds: whole ones are read as the plain ones are; a cut or damaged one
        // ends with its reader's read or format message.
        known_seed{"gw", "small.gw.gz", -1, ""},
        known_seed{"gw", "cut.gw.gz", 1, "File format error in network file: %s\n"},
        known_seed{"sif", "small.sif.gz", -1, ""},
        known_seed{"sif", "cut.sif.gz", 1, "Error reading network file: %s\n"},
        known_seed{"edge_list", "checksum.txt.gz", 1, "Error reading network file: %s\n"},
        known_seed{"triples", "full.csv.gz", -1, ""}, known_seed{"matrix", "full.txt.gz", -1, ""},
        known_seed{"matrix", "cut.txt.gz", 1, "Error reading matrix file: %s\n"},
        known_seed{"alignment", "identity.txt.gz", -1, ""},
        known_seed{"alignment", "cut.txt.gz", 1,
                   "File format error in alignment file: %s\nits gzip data is damaged or cut short\n"},
        known_seed{"similarity", "bad.tsv", 1, "Disallowed score in similarity file (line = 2): %s\n"},
        known_seed{"similarity", "dup_unknown.tsv", -1,
                   "%s: 2 pairs name proteins missing from G (first column) or H (second column); "
                   "they are ignored.\n"},
        known_seed{"similarity", "hits.tsv.gz", -1, ""},
        // The list is named list.txt, as in the fuzz target, and names itself on its second
        // line: read as an alignment file, its first pair names no source vertex.
        known_seed{"population", "self.txt", 1,
                   "Unknown source network vertex in alignment file: %s: one.txt\nline 1 names 'one.txt', which is "
                   "not a vertex of G; an alignment file has no header line\n"}),
    [](const testing::TestParamInfo<known_seed>& info) {
      std::string name = std::string(info.param.target) + "_" + info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
