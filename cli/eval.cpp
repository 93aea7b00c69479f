// zelka-eval: its options, the readers' announcements kept off standard output, the results.
#include "cli/eval.hpp"

#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "alignment/evaluate.hpp"
#include "common/error.hpp"

namespace zelka {

namespace {

constexpr const char* usage_text =
    "Usage: zelka-eval -G SOURCE -H TARGET -A ALIGNMENT [-d NODE_MATRIX]\n"
    "\n"
    "Scores an alignment file (one \"source_name target_name\" pair per line) of the source network\n"
    "into the target network with the measures of zelka, and prints one \"key value\" per line:\n"
    "source_edges, conserved_edges, induced_edges, union_edges, EC, ICS, S3, node_score (0 without\n"
    "-d) and node_correctness. The alignment must name every source vertex once and map no two onto\n"
    "the same target vertex.\n"
    "\n"
    "  -G FILE   source network (.gw, .sif or edge list)\n"
    "  -H FILE   target network\n"
    "  -A FILE   alignment file\n"
    "  -d FILE   node comparison data file (triples for .csv, dimensioned matrix otherwise)\n"
    "  -h, --help     show this text\n"
    "  --version      print the version\n";

// While the readers run, their announcements ("Graph ... read.") go to standard error, so that
// standard output holds only the results.
class announcements_to_stderr {
 public:
  announcements_to_stderr() {
    std::fflush(stdout);
    saved_ = dup(1);
    if (saved_ >= 0) dup2(2, 1);
  }
  ~announcements_to_stderr() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, 1);
      close(saved_);
    }
  }
  announcements_to_stderr(const announcements_to_stderr&) = delete;
  announcements_to_stderr& operator=(const announcements_to_stderr&) = delete;

 private:
  int saved_ = -1;
};

int evaluate(const std::string& source, const std::string& target, const std::string& alignment_file,
             const std::optional<std::string>& node_file) {
  alignment_measures measures;
  {
    announcements_to_stderr quiet;
    measures = alignment_file_evaluate(source, target, alignment_file, node_file);
  }
  std::fputs(alignment_measures_text(measures).c_str(), stdout);
  // Results that did not reach standard output (a full disk, a closed pipe) are a failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fputs("zelka-eval: Couldn't write the results to standard output\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

int zelka_eval_main(int argc, char** argv) {
  static const option long_options[] = {
      {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
  // Line by line, so that the readers' announcements (sent to standard error while they run)
  // reach it before any message of theirs, which goes to standard error unbuffered.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::optional<std::string> source, target, alignment_file, node_file;
  optind = 0;
  int c;
  while ((c = getopt_long(argc, argv, "+G:H:A:d:h", long_options, nullptr)) != -1) {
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
        node_file = optarg;
        break;
      case 'h':
        std::fputs(usage_text, stdout);
        return 0;
      case 'V':
        std::printf("zelka-eval %s\n", ZELKA_VERSION);
        return 0;
      default:
        std::fputs(usage_text, stderr);
        return 1;
    }
  }
  if (!source || !target || !alignment_file) {
    std::fprintf(stderr, "zelka-eval: -G, -H and -A are required\n");
    std::fputs(usage_text, stderr);
    return 1;
  }
  try {
    return evaluate(*source, *target, *alignment_file, node_file);
  } catch (const zk_exit& e) {
    return e.status;
  }
}

}  // namespace zelka
