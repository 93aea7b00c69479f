// zelka-eval: its options, the readers' announcements kept off standard output, the results.
#include "cli/eval.hpp"

#include <getopt.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alignment/evaluate.hpp"
#include "common/error.hpp"
#include "multi/multi_evaluate.hpp"
#include "multi/multi_files.hpp"

namespace zelka {

namespace {

// Scores an alignment file from the command line and prints the measures as text or JSON.
// zelka_eval_main gathers the options first and opens no file while doing so, then checks which of
// them may stand together. It then takes one of two paths: evaluate for a source and a target
// network, or evaluate_multi for --multi. Both read and score while announcements_to_stderr holds
// descriptor 1 on standard error, and print only after it has been put back. A bad command line
// gives status 1, and a zk_exit thrown further down supplies its own status.
constexpr const char* usage_text =
    "Usage: zelka-eval -G SOURCE -H TARGET -A ALIGNMENT [-d NODE_MATRIX | --similarity FILE]\n"
    "                  [--similarity-scale MODE] [--truth FILE]\n"
    "                  [--go G_ANNOTATIONS H_ANNOTATIONS [--no-iea]] [--skip-header] [--json]\n"
    "                  [--graphml FILE] [--unconserved FILE]\n"
    "                  [--min-score SCORE] [--biogrid-names NAMES] [--experimental-system-type TYPE]\n"
    "       zelka-eval --multi FILE [--similarity I J TABLE]... [--similarity-scale MODE]\n"
    "                  [--truth FILE] [--skip-header] [--json] [--min-score SCORE]\n"
    "                  [--biogrid-names NAMES] [--experimental-system-type TYPE] N1 N2 ... Nk\n"
    "       zelka-eval -h | --help | --version\n"
    "\n"
    "Scores an alignment file (one \"source_name target_name\" pair per line) of the source network\n"
    "into the target network with the measures of zelka, and prints one \"key value\" per line:\n"
    "source_edges, conserved_edges, induced_edges, union_edges, EC, ICS, S3, node_score (0 without\n"
    "-d), node_correctness (same names), lccs_proteins and lccs_interactions (the largest connected\n"
    "component of the conserved subgraph); with --truth truth_pairs, truth_correct and\n"
    "truth_node_correctness; with --go go_annotated_pairs, go_consistency (mean Jaccard index of the\n"
    "GO terms of aligned pairs annotated on both sides) and go_sharing (the share of them sharing a\n"
    "term). The alignment must name every source vertex once and map no two onto the same target\n"
    "vertex.\n"
    "\n"
    "  -G FILE   source network (.gw, .sif or edge list)\n"
    "  -H FILE   target network\n"
    "  -A FILE   alignment file\n"
    "  -d FILE   node comparison data file (triples for .csv, dimensioned matrix otherwise)\n"
    "  --similarity FILE        node data from a sparse \"G-name H-name score\" table instead of -d\n"
    "  --similarity-scale MODE  max (default: scores divided by the largest) or none\n"
    "  --truth FILE   reference mapping (\"source_name target_name\" lines) for node correctness\n"
    "  --go G_ANNOTATIONS H_ANNOTATIONS  GO annotations of the source and target proteins (GAF 2.x,\n"
    "                 or \"protein GO:nnnnnnn [evidence]\" lines) for GO consistency\n"
    "  --no-iea       leave out annotations with evidence code IEA\n"
    "  --unconserved FILE  write G's interactions that the alignment does not conserve to FILE, one\n"
    "                 \"G-name G-name H-image H-image\" line each (tab-separated)\n"
    "  --skip-header  skip the first line of SIF and edge-list networks, of the table, of the truth\n"
    "                 file and of two-column annotation files when it is a header (a data line\n"
    "                 stays, with a note)\n"
    "  --min-score SCORE  read only the lines of an edge-list network scoring at least SCORE in\n"
    "                 their third column (STRING's combined_score: 400, 700, 900)\n"
    "  --biogrid-names NAMES  the proteins of a BioGRID network: symbol (the default),\n"
    "                 systematic or entrez\n"
    "  --experimental-system-type TYPE  read only the lines of a BioGRID network of this type:\n"
    "                 physical or genetic\n"
    "  --json         print the results as one JSON object (null for nan and inf)\n"
    "  --graphml FILE write the aligned network as GraphML (for Cytoscape and Gephi): each G protein\n"
    "                 with its image and each unmatched target protein a node, each interaction an\n"
    "                 edge marked conserved, G only or H only\n"
    "  -h, --help     show this text\n"
    "  --version      print the version\n"
    "\n"
    "  --multi FILE   score the multiple alignment FILE of the networks N1 ... Nk (a header line\n"
    "                 naming the networks, then one slot per line, one tab-separated column per\n"
    "                 network, - for an empty place, as zelka-multi writes it) with the measures\n"
    "                 of zelka-multi: the mean pairwise EC, ICS and S3, coverage, the interactions\n"
    "                 conserved across 2 .. k networks, the conserved share, and every pair's\n"
    "                 counts and measures; --similarity I J TABLE then gives networks I and J\n"
    "                 (numbered from 1) a table for their node score, and --truth FILE is a\n"
    "                 reference multiple alignment in the same format\n"
    "\n"
    "Every file whose name ends in .gz is read gunzipped.\n";

// While the readers run, their announcements ("Graph ... read.") go to standard error, so that
// standard output holds only the results.
class announcements_to_stderr {
 public:
  // The flush comes first because text already in stdout's buffer belongs to the real standard
  // output; after dup2 it would come out on standard error.
  announcements_to_stderr() {
    std::fflush(stdout);
    // Keeps a second descriptor on the original output. If dup fails, saved_ is -1 and nothing is
    // redirected, so the destructor has nothing to put back.
    saved_ = dup(1);
    if (saved_ >= 0) dup2(2, 1);
  }
  // Flushes before switching back, so that announcements still buffered go to standard error and
  // not in among the results. It also runs while a zk_exit unwinds towards the handlers in
  // zelka_eval_main.
  ~announcements_to_stderr() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, 1);
      close(saved_);
    }
  }
  // A copy would restore and close the same saved descriptor a second time, so copying is ruled
  // out.
  announcements_to_stderr(const announcements_to_stderr&) = delete;
  announcements_to_stderr& operator=(const announcements_to_stderr&) = delete;

 private:
  int saved_ = -1;
};

// What the command line asks for beyond the three files.
struct eval_options {
  // Filled option by option during parsing. The pairwise path hands it on whole, while the --multi
  // path copies out the few fields it uses.
  evaluate_inputs inputs;
  bool json = false;
};

// Results that did not reach standard output (a full disk, a closed pipe) are a failure.
int results_written() {
  // Both tests are needed: the flush pushes out what is still buffered, while ferror remembers a
  // write that failed earlier, even when the last flush had nothing left to do.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("zelka-eval: Couldn't write the results to standard output\n", stderr);
    return 1;
  }
  return 0;
}

// The measures are declared outside the inner block so that they outlive the redirection. The
// block has to end before fputs, or the results would go to standard error too.
int evaluate_multi(const multi_evaluate_inputs& inputs, bool json) {
  multi_measures m;
  {
    announcements_to_stderr quiet;
    m = multi_file_evaluate(inputs);
  }
  const std::string text = json ? multi_measures_json(m) : multi_measures_text(m);
  std::fputs(text.c_str(), stdout);
  return results_written();
}

// A table's network number from 1 as the command line gives it: plain decimal digits.
std::optional<int32_t> network_number(const char* text) {
  // The whole word has to be used up: "3x" stops before its end, an empty word has no digits, and
  // "99999999999" does not fit in 32 bits, so all three give nullopt.
  int32_t value = 0;
  const std::string_view view(text);
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (view.empty() || error != std::errc{} || end != view.data() + view.size()) return std::nullopt;
  return value;
}

int evaluate(const std::string& source, const std::string& target, const std::string& alignment_file,
             const eval_options& options) {
  // Same pattern as evaluate_multi: the report is filled while output is redirected, and printed
  // once the block has closed. Its extras travel beside the measures into either formatter.
  alignment_report report;
  {
    announcements_to_stderr quiet;
    report = alignment_file_report(source, target, alignment_file, options.inputs);
  }
  const std::string text = options.json ? alignment_measures_json(report.measures, report.extras)
                                        : alignment_measures_text(report.measures, report.extras);
  std::fputs(text.c_str(), stdout);
  return results_written();
}

}  // namespace

int zelka_eval_main(int argc, char** argv) {
  // Numbering starts at 256, above the value of any character, so that a long option's code cannot
  // be mistaken for a short option's letter in the switch.
  enum : int {
    code_similarity = 256,
    code_similarity_scale,
    code_skip_header,
    code_json,
    code_truth,
    code_go,
    code_no_iea,
    code_graphml,
    code_unconserved,
    code_multi,
    code_min_score,
    code_biogrid_names,
    code_experimental_system_type
  };
  // getopt_long returns the last field of the matching row. The all-zero row ends the table, as
  // getopt_long requires; its code 0 matches no option, so the name lookup further down passes
  // over it.
  static const option long_options[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"similarity", required_argument, nullptr, code_similarity},
      {"similarity-scale", required_argument, nullptr, code_similarity_scale},
      {"skip-header", no_argument, nullptr, code_skip_header},
      {"json", no_argument, nullptr, code_json},
      {"truth", required_argument, nullptr, code_truth},
      {"go", required_argument, nullptr, code_go},
      {"no-iea", no_argument, nullptr, code_no_iea},
      {"graphml", required_argument, nullptr, code_graphml},
      {"unconserved", required_argument, nullptr, code_unconserved},
      {"multi", required_argument, nullptr, code_multi},
      {"min-score", required_argument, nullptr, code_min_score},
      {"biogrid-names", required_argument, nullptr, code_biogrid_names},
      {"experimental-system-type", required_argument, nullptr, code_experimental_system_type},
      {nullptr, 0, nullptr, 0}};
  // Line by line, so that the readers' announcements (sent to standard error while they run)
  // reach it before any message of theirs, which goes to standard error unbuffered.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Optionals, so that an option that was not given can be told from one given an empty name.
  std::optional<std::string> source, target, alignment_file;
  eval_options options;
  // The scale has a default, so its value alone cannot show whether --similarity-scale was used.
  bool scale_given = false;
  // --multi: the file, the networks (the operands, wherever they stand) and the tables.
  std::optional<std::string> multi_file;
  std::vector<std::string> operands;
  // The pointers refer to words of argv, which outlive the parsing. Only the --multi path reads
  // this list.
  std::vector<std::vector<const char*>> similarity_words;  // the words of every --similarity
  // With --multi (or an abbreviation of it) the networks are operands and the options around them
  // are all read; without it, parsing stops at the first operand, as it always has.
  bool multi_mode = false;
  // Scanned before getopt runs, because networks may stand ahead of --multi. For "--multi=a.txt"
  // the name is cut at the equals sign, and "--mu" counts as a prefix. The minimum length of 3
  // keeps out a lone "-", which is a prefix of "--multi" as well.
  for (int w = 1; w < argc && std::string_view(argv[w]) != "--"; ++w) {
    const std::string_view word(argv[w]);
    const std::string_view name = word.substr(0, word.find('='));
    multi_mode = multi_mode || (name.size() >= 3 && std::string_view("--multi").starts_with(name));
  }
  // With glibc, zero makes getopt start afresh, so an earlier scan in the same process leaves no
  // state behind.
  optind = 0;
  int c;
  for (;;) {
    // The leading "+" stops the scan at the first word that is not an option and leaves argv in
    // its order. The branch below depends on that to collect the networks in the order they were
    // typed.
    c = getopt_long(argc, argv, "+G:H:A:d:h", long_options, nullptr);
    if (c == -1) {
      // An operand: kept, and the options after it are read on.
      if (!multi_mode || optind >= argc) break;
      // getopt steps past a "--" before it returns -1, so the word just behind optind shows why it
      // stopped. Everything after it is an operand, even a word that starts with a dash.
      if (std::string_view(argv[optind - 1]) == "--") {
        while (optind < argc) operands.push_back(argv[optind++]);
        break;
      }
      // Moving optind on is what lets the loop advance; otherwise getopt would stop at the same
      // word again. For "N1 --json N2", N1 is kept here, --json is parsed by the next call, and N2
      // comes back here.
      operands.push_back(argv[optind++]);
      continue;
    }
    switch (c) {
      case 'G':
        source = optarg;
        break;
      case 'H':
        target = optarg;
        break;
      case 'A':
        alignment_file = optarg;
        break;
      case 'd':
        options.inputs.node_data.matrix_file = optarg;
        break;
      case code_similarity:
        options.inputs.node_data.similarity_file = optarg;
        // A new list starts with each --similarity. With --multi, "--similarity 1 2 t.tsv N1"
        // yields the words 1, 2 and t.tsv and leaves N1 as an operand. A list cut short by an
        // option or by the end of the line is reported after parsing.
        similarity_words.push_back({optarg});
        // With --multi, two more words follow: I J TABLE. They are taken when they are not options.
        for (int more = 0; multi_mode && more < 2 && optind < argc && argv[optind][0] != '-'; ++more)
          similarity_words.back().push_back(argv[optind++]);
        break;
      case code_multi:
        multi_file = optarg;
        break;
      case code_similarity_scale:
        // Only the two exact words are accepted; anything else ends the run here, before a file is
        // opened.
        if (std::string_view(optarg) == "max") {
          options.inputs.node_data.similarity.scale = similarity_scale::max;
        } else if (std::string_view(optarg) == "none") {
          options.inputs.node_data.similarity.scale = similarity_scale::none;
        } else {
          std::fprintf(stderr, "Invalid value for --similarity-scale: %s\n", optarg);
          return 1;
        }
        scale_given = true;
        break;
      case code_skip_header:
        options.inputs.skip_header = true;
        break;
      case code_json:
        options.json = true;
        break;
      case code_truth:
        options.inputs.truth_file = optarg;
        break;
      case code_go:
        // Two arguments: the second is the next word of the command line.
        if (optind >= argc) {
          std::fputs("zelka-eval: --go needs two annotation files: --go G_ANNOTATIONS H_ANNOTATIONS\n",
                     stderr);
          return 1;
        }
        options.inputs.g_annotations = optarg;
        // getopt_long hands over one argument per option, so the second file is taken by hand.
        // Stepping optind past it matters: left in place, it would look like an operand and,
        // without --multi, end the parsing.
        options.inputs.h_annotations = argv[optind++];
        break;
      case code_no_iea:
        options.inputs.go_skip_iea = true;
        break;
      case code_graphml:
        options.inputs.graphml_file = optarg;
        break;
      case code_unconserved:
        options.inputs.unconserved_file = optarg;
        break;
      case code_min_score:
      case code_biogrid_names:
      case code_experimental_system_type:
        // The three options share one handler. The loop turns the code back into the full option
        // name, so table_option_take gets the complete name even when the user typed an
        // abbreviation.
        for (const option& o : long_options) {
          if (o.val != c) continue;
          if (!table_option_take(o.name, optarg, options.inputs.tables)) {
            std::fprintf(stderr, "Invalid value for --%s: %s\n", o.name, optarg);
            return 1;
          }
        }
        break;
      case 'h':
        // Help that was asked for goes to standard output with status 0, and the rest of the
        // command line is not looked at.
        std::fputs(usage_text, stdout);
        return 0;
      case 'V':
        std::printf("zelka-eval %s\n", ZELKA_VERSION);
        return 0;
      default:
        // Reached for an unknown option or a missing argument. getopt_long has already printed its
        // own message, so only the usage text is added.
        std::fputs(usage_text, stderr);
        return 1;
    }
  }
  if (multi_file) {
    // These options belong to the pairwise path. --similarity and --truth are absent from the test
    // because they have a meaning of their own with --multi.
    if (source || target || alignment_file || options.inputs.node_data.matrix_file || options.inputs.g_annotations ||
        options.inputs.graphml_file || options.inputs.unconserved_file) {
      std::fputs("zelka-eval: --multi takes the networks as operands N1 ... Nk, without -G, -H, -A, -d, --go, "
                 "--graphml or --unconserved\n",
                 stderr);
      return 1;
    }
    multi_evaluate_inputs inputs;
    inputs.file = *multi_file;
    inputs.scale = options.inputs.node_data.similarity.scale;
    inputs.skip_header = options.inputs.skip_header;
    inputs.network_tables = options.inputs.tables;
    inputs.truth = options.inputs.truth_file;
    for (const std::vector<const char*>& words : similarity_words) {
      // Fewer than three words means that the command line ended or another option began before I,
      // J and TABLE were complete.
      if (words.size() != 3) {
        std::fputs("zelka-eval: --similarity with --multi takes three values: --similarity I J TABLE\n", stderr);
        return 1;
      }
      const std::optional<int32_t> first = network_number(words[0]);
      const std::optional<int32_t> second = network_number(words[1]);
      if (!first || !second) {
        std::fprintf(stderr, "zelka-eval: --similarity %s %s %s: I and J are the networks' numbers, from 1\n",
                     words[0], words[1], words[2]);
        return 1;
      }
      // The command line counts networks from 1 and the table entries count from 0: "--similarity
      // 1 3 t.tsv" is stored as 0, 2 and t.tsv.
      inputs.tables.push_back({*first - 1, *second - 1, words[2]});
    }
    inputs.networks = operands;
    // Tested before anything is read, since the measures compare pairs of networks and one network
    // has no partner.
    if (operands.size() < 2) {
      std::fprintf(stderr, "zelka-eval: --multi needs at least two networks (N1 N2 ...); %zu given\n", operands.size());
      return 1;
    }
    try {
      // If this throws, the redirection inside evaluate_multi has been undone by the time the
      // handler runs.
      return evaluate_multi(inputs, options.json);
    } catch (const zk_exit& e) {
      return e.status;
    }
  }
  // Without --multi, parsing stops at the first stray word, so "zelka-eval x -G a -H b -A c" ends
  // here too: the options after x were not read.
  if (!source || !target || !alignment_file) {
    std::fprintf(stderr, "zelka-eval: -G, -H and -A are required\n");
    std::fputs(usage_text, stderr);
    return 1;
  }
  // Either option supplies the node data, so giving both would leave it unclear which one the node
  // score comes from.
  if (options.inputs.node_data.matrix_file && options.inputs.node_data.similarity_file) {
    std::fputs("zelka-eval: -d and --similarity are alternatives: give one node data file, not both.\n",
               stderr);
    return 1;
  }
  // The scale is a setting of the similarity table, so without a table it has nothing to act on.
  if (scale_given && !options.inputs.node_data.similarity_file) {
    std::fputs("zelka-eval: --similarity-scale needs --similarity FILE.\n", stderr);
    return 1;
  }
  if (options.inputs.go_skip_iea && !options.inputs.g_annotations) {
    std::fputs("zelka-eval: --no-iea needs --go G_ANNOTATIONS H_ANNOTATIONS.\n", stderr);
    return 1;
  }
  // The table carries its own header flag. It is copied after parsing because --skip-header may
  // stand before or after --similarity.
  options.inputs.node_data.similarity.skip_header = options.inputs.skip_header;
  try {
    // The check for -G, -H and -A guarantees that all three optionals hold a value here.
    return evaluate(*source, *target, *alignment_file, options);
  } catch (const zk_exit& e) {
    return e.status;
  }
}

}  // namespace zelka
