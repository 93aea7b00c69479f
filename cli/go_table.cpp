// zelka-go-table: reads two networks and their GO annotations, writes the Jaccard index of the term
// sets of every pair of proteins that share a term, as a similarity table.
#include "cli/go_table.hpp"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "network/readers.hpp"
#include "similarity/go_annotations.hpp"

namespace zelka {

namespace {

// Builds a node similarity table from the GO annotations of two networks. zelka_go_table_main
// parses the options into a go_table_options, and write_table does the rest in a fixed order:
// networks, annotations, pairs, output. Descriptor 1 points at standard error until the pairs are
// ready and is put back before the first row, so a redirected output file receives only rows. A
// rejected command line or a failed write gives status 1, and a zk_exit ends the run with the
// status it carries.
constexpr const char* usage_text =
    "Usage: zelka-go-table -G SOURCE -H TARGET --go G_ANNOTATIONS H_ANNOTATIONS [--no-iea]\n"
    "                      [--max-term-proteins N] [--skip-header] [--min-score SCORE]\n"
    "                      [--biogrid-names NAMES] [--experimental-system-type TYPE]\n"
    "       zelka-go-table -h | --help | --version\n"
    "\n"
    "Writes a node similarity table of GO annotations on standard output: one\n"
    "\"source_name<TAB>target_name<TAB>score\" line for every pair of a source and a target protein\n"
    "that share at least one GO term, the score being the Jaccard index of their term sets (shared\n"
    "terms over all their terms, in 0..1). zelka and zelka-eval read it with --similarity (with\n"
    "--similarity-scale none the scores are taken as they are).\n"
    "\n"
    "  -G FILE   source network (.gw, .sif or edge list)\n"
    "  -H FILE   target network\n"
    "  --go G_ANNOTATIONS H_ANNOTATIONS  GO annotations of the source and target proteins (GAF 2.x,\n"
    "                 or \"protein GO:nnnnnnn [evidence]\" lines)\n"
    "  --no-iea       leave out annotations with evidence code IEA\n"
    "  --max-term-proteins N  list only pairs sharing a term that at most N proteins of each\n"
    "                 network hold (broad terms still count in the scores; default: no limit)\n"
    "  --skip-header  skip the first line of SIF and edge-list networks and of two-column\n"
    "                 annotation files when it is a header (a data line stays, with a note)\n"
    "  --min-score SCORE  read only the lines of an edge-list network scoring at least SCORE\n"
    "                 in their third column (STRING's combined_score: 400, 700, 900)\n"
    "  --biogrid-names NAMES  the proteins of a BioGRID network: symbol (the default),\n"
    "                 systematic or entrez\n"
    "  --experimental-system-type TYPE  read only the lines of a BioGRID network of this\n"
    "                 type: physical or genetic\n"
    "  -h, --help     show this text\n"
    "  --version      print the version\n"
    "\n"
    "Every file whose name ends in .gz is read gunzipped.\n";

// Holds the parsed command line. Empty strings do not mark a missing option here; the has_ flags
// in zelka_go_table_main do that.
struct go_table_options {
  std::string source, target, g_annotations, h_annotations;
  bool skip_header = false;
  table_options tables;
  bool skip_iea = false;
  // 0 stands for no limit. The option itself accepts only 1 or more, so 0 can come only from this
  // default.
  int32_t max_term_proteins = 0;
};

int write_table(const go_table_options& o) {
  // The readers' announcements go to standard error, so that standard output holds only the table.
  std::fflush(stdout);
  // If dup fails, saved is -1, and both the redirection and its undoing are skipped.
  const int saved = dup(1);
  if (saved >= 0) dup2(2, 1);
  // The pairs and both graphs are declared outside the block because the rows are written after it
  // and need the vertex names. The annotation sets are released when the block ends.
  std::vector<similarity_pair> pairs;
  std::unique_ptr<graph> G, H;
  {
    graph_read_options reading;
    reading.skip_header = o.skip_header;
    reading.tables = o.tables;
    G = graph_read(o.source, reading);
    H = graph_read(o.target, reading);
    go_read_options options;
    options.skip_header = o.skip_header;
    options.skip_iea = o.skip_iea;
    // The annotation readers take the graphs, so both networks have to be read first.
    const go_annotations g_terms = go_annotations_read(o.g_annotations, *G, o.source, options);
    const go_annotations h_terms = go_annotations_read(o.h_annotations, *H, o.target, options);
    try {
      // The list can grow with the product of the two networks: one term held by 1,000 proteins on
      // each side already yields 1,000,000 pairs. That is why running out of memory gets a message
      // of its own.
      pairs = go_similarity_pairs(g_terms, h_terms, o.max_term_proteins);
    } catch (const std::bad_alloc&) {
      zk_error("Error allocating similarity table. Not enough memory?");
      zk_quit(1);
    }
    // Descriptor 1 still points at standard error here, so this count does not become a line of
    // the table.
    std::printf("GO similarity table: %zu pairs share a term.\n", pairs.size());
  }
  // Whatever is still buffered has to leave before descriptor 1 is put back, or it would land
  // ahead of the first row.
  std::fflush(stdout);
  if (saved >= 0) {
    dup2(saved, 1);
    close(saved);
  }
  // Written in large blocks: standard output is line-buffered (for the announcements above).
  std::string block;
  char score[32];
  for (const similarity_pair& p : pairs) {
    // Six decimals: two shared terms out of three in all give 0.666667. With its tab, newline and
    // closing null, a score in 0..1 takes 11 of the 32 bytes.
    std::snprintf(score, sizeof score, "\t%.6f\n", p.score);
    block.append(graph_find_vertex_name(*G, p.g))
        .append("\t")
        .append(graph_find_vertex_name(*H, p.h))
        .append(score);
    // The block is handed over once it reaches 1,048,576 bytes, which bounds the memory used
    // however long the table is.
    if (block.size() >= (1u << 20)) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  }
  // Writes the remainder below the block size. With no pairs this is zero bytes, and the empty
  // table still counts as success.
  std::fwrite(block.data(), 1, block.size(), stdout);
  // The results of the fwrite calls are not looked at one by one; the stream's error flag stays
  // set after a failure, so this one test covers them all.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("zelka-go-table: Couldn't write the table to standard output\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

int zelka_go_table_main(int argc, char** argv) {
  // Codes from 256 up cannot collide with the letters of the short options.
  enum : int {
    code_go = 256,
    code_no_iea,
    code_skip_header,
    code_max_term,
    code_min_score,
    code_biogrid_names,
    code_experimental_system_type
  };
  static const option long_options[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"go", required_argument, nullptr, code_go},
      {"no-iea", no_argument, nullptr, code_no_iea},
      {"skip-header", no_argument, nullptr, code_skip_header},
      {"max-term-proteins", required_argument, nullptr, code_max_term},
      {"min-score", required_argument, nullptr, code_min_score},
      {"biogrid-names", required_argument, nullptr, code_biogrid_names},
      {"experimental-system-type", required_argument, nullptr, code_experimental_system_type},
      {nullptr, 0, nullptr, 0}};
  // Line by line, so that the readers' announcements (sent to standard error while they run)
  // reach it before any message of theirs, which goes to standard error unbuffered.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  go_table_options o;
  // These record that an option was given, whatever its value. When one is repeated, the later
  // value replaces the earlier.
  bool has_source = false, has_target = false, has_go = false;
  optind = 0;
  int c;
  // The "+" stops parsing at the first word that is not an option; the check after the loop then
  // sees that words are left over.
  while ((c = getopt_long(argc, argv, "+G:H:h", long_options, nullptr)) != -1) {
    switch (c) {
      case 'G':
        o.source = optarg;
        has_source = true;
        break;
      case 'H':
        o.target = optarg;
        has_target = true;
        break;
      case code_go:
        if (optind >= argc) {
          std::fputs("zelka-go-table: --go needs two annotation files: --go G_ANNOTATIONS H_ANNOTATIONS\n",
                     stderr);
          return 1;
        }
        o.g_annotations = optarg;
        // The second file is taken from argv by hand, and optind moves past it so that getopt does
        // not stop there as at an operand.
        o.h_annotations = argv[optind++];
        has_go = true;
        break;
      case code_no_iea:
        o.skip_iea = true;
        break;
      case code_skip_header:
        o.skip_header = true;
        break;
      case code_min_score:
      case code_biogrid_names:
      case code_experimental_system_type:
        // Finds the full name for the code, so that an abbreviated option still reaches
        // table_option_take under its complete name.
        for (const option& entry : long_options) {
          if (entry.val != c) continue;
          if (!table_option_take(entry.name, optarg, o.tables)) {
            std::fprintf(stderr, "Invalid value for --%s: %s\n", entry.name, optarg);
            return 1;
          }
        }
        break;
      case code_max_term: {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old value would
        // look like a failure.
        errno = 0;
        const long n = std::strtol(optarg, &end, 10);
        // An empty word needs its own test, because strtol then leaves end at the terminating null
        // just as after a full parse. "12x" fails at the x, and 3000000000 fits a 64-bit long but
        // exceeds INT32_MAX.
        if (*optarg == '\0' || *end != '\0' || errno != 0 || n < 1 || n > INT32_MAX) {
          std::fprintf(
              stderr,
              "zelka-go-table: Invalid value for --max-term-proteins: %s (a whole number, 1 or more)\n",
              optarg);
          return 1;
        }
        // The range test above makes this narrowing exact.
        o.max_term_proteins = static_cast<int32_t>(n);
        break;
      }
      case 'h':
        std::fputs(usage_text, stdout);
        return 0;
      case 'V':
        std::printf("zelka-go-table %s\n", ZELKA_VERSION);
        return 0;
      default:
        std::fputs(usage_text, stderr);
        return 1;
    }
  }
  // This tool takes no operands, so a leftover word is refused with the same message and usage
  // text as a missing option.
  if (!has_source || !has_target || !has_go || optind < argc) {
    std::fputs("zelka-go-table: -G, -H and --go are required\n", stderr);
    std::fputs(usage_text, stderr);
    return 1;
  }
  try {
    return write_table(o);
  } catch (const zk_exit& e) {
    // Ends the run with the status carried by the exception, whose message is not printed here.
    return e.status;
  }
}

}  // namespace zelka
