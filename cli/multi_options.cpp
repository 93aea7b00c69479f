// zelka-multi's command line: the help text, the options and operands, their checks, and the
// entry point.
#include "cli/multi_options.hpp"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_values.hpp"
#include "common/error.hpp"
#include "common/stop_request.hpp"
#include "driver/params.hpp"
#include "driver/run_config.hpp"
#include "network/table_layout.hpp"

namespace zelka {

namespace {

// Turns the command line of a multiple alignment into a checked configuration and starts the run.
// parse_multi_options walks argv with getopt_long, gathers the operands as networks, then checks
// the settings together and fills in what --quality leaves open; it yields a configuration or an
// exit status. zelka_multi_main ends at once on a status, and otherwise adds the command line and
// the stop request and calls multi_run. The option codes tie the long option table, the switch and
// the messages together, so a new option needs a code, a table entry, a case and a line in this
// help text.
constexpr const char* multi_help_text =
    "Usage: zelka-multi -o PREFIX [options] N1 N2 ... Nk\n"
    "\n"
    "Aligns k >= 2 networks at once: each network is mapped one-to-one into one shared set of\n"
    "slots (as many as the largest network has proteins, or --slots), a slot holding at most one\n"
    "protein of each network. The fitness is the mean over every pair of networks of zelka's\n"
    "fitness of the pairwise alignment the slots induce (sum of pairs). Writes the alignment to\n"
    "PREFIX_multi_alignment.tsv (a header of the networks, one slot per line, one column per\n"
    "network, - for an empty place) and its measures to PREFIX_multi_stats.txt.\n"
    "\n"
    "The networks are operands (.gw, .sif, or an edge list; .gz read gunzipped), each given once;\n"
    "options may stand before, between and after them, and every word after -- is a network.\n"
    "\n"
    "Required:\n"
    "  -o PREFIX      prefix of the result file names; its folder must exist and be writable\n"
    "  -p SIZE        population size P: an integer > 0 (with --quality it may be left out: 50)\n"
    "  -n COUNT       number of generations n: an integer >= 0; with --quality it may be left\n"
    "                 out: --time-limit bounds the run\n"
    "\n"
    "Options:\n"
    "  -m MEASURE     edge measure of every pair: EC, ICS or S3 (default S3)\n"
    "  -e FRACTION    elite fraction, E = P x FRACTION rounded down: 0 to 1 (default 0.5)\n"
    "  -t COUNT       worker threads T: an integer > 0 (default 1)\n"
    "  -a ALPHA       weight of the edge measure against the node score of the pairs given a\n"
    "                 table: 0 to 1 (default 1.0); needs --similarity\n"
    "  -h             print this text and stop (exit status 1)\n"
    "\n"
    "Long options (also --name=VALUE, and any unique abbreviation of the name):\n"
    "  --slots N              the number of slots: at least the largest network's size (default)\n"
    "  --similarity I J FILE  a sparse similarity table of networks I and J (numbered from 1 in\n"
    "                         the order given): lines \"I-name J-name score\"; may be given for\n"
    "                         several pairs, once each\n"
    "  --similarity-scale MODE  max (default: scores divided by the largest) or none\n"
    "  --skip-header          skip the first line of each SIF or edge-list network and table\n"
    "                         when it is a header (a data line stays, with a note)\n"
    "  --min-score SCORE      read only the lines of an edge-list network scoring at least SCORE\n"
    "                         in their third column (STRING's combined_score: 400, 700, 900)\n"
    "  --biogrid-names NAMES  the proteins of a BioGRID network: symbol (the default),\n"
    "                         systematic or entrez\n"
    "  --experimental-system-type TYPE  read only the lines of a BioGRID network of this type:\n"
    "                         physical or genetic\n"
    "  --seed N               seed the random generators with N (0 to 4294967295): the same N,\n"
    "                         inputs and -t give identical result files with --polish-moves\n"
    "  --time-limit SECONDS   stop after the first generation that ends more than SECONDS (> 0)\n"
    "                         after the start; with --quality, all of it for the polish\n"
    "  --polish SECONDS       after the last generation, simulated annealing of the best member\n"
    "                         for SECONDS (> 0) on all -t threads, one network's move at a time\n"
    "  --polish-moves N       polish for N (> 0) moves per thread instead of a time (implies a\n"
    "                         polish; wins over --polish)\n"
    "  --quality              the settings that measured best for quality per wall time: one\n"
    "                         generation and, with --time-limit, all of it for the polish (without,\n"
    "                         a polish of 30 s): half for the star start (every network aligned with\n"
    "                         the one of median size by zelka's pairwise search), then restart groups of 5\n"
    "                         threads; -p and -n may be left out; the last line says how the polish\n"
    "                         ended\n"
    "  --truth FILE           a reference multiple alignment in the same format: every pair's node\n"
    "                         correctness against it in the statistics\n"
    "  --pairs                also write every induced pair in zelka's alignment format,\n"
    "                         PREFIX_pair_S_T_alignment.txt (S the pair's smaller network)\n"
    "  --start FILE           start from the multiple alignment in FILE (as zelka-multi writes it):\n"
    "                         it takes the place of the worst member of the first generation\n"
    "  --checkpoint SECONDS   every SECONDS (> 0), write the best alignment so far to\n"
    "                         PREFIX_multi_checkpoint_alignment.tsv and its measures to\n"
    "                         PREFIX_multi_checkpoint_stats.txt\n"
    "  --history FILE         a tab-separated row per generation and polish report: elapsed\n"
    "                         seconds, best and mean score, best mean EC, ICS, S3 and node score\n"
    "  --progress             a line per generation and polish report on standard error (default:\n"
    "                         only when standard error is a terminal)\n"
    "  --no-progress          no progress lines\n"
    "  --params FILE          write the run's settings, version, seed and command line to FILE\n"
    "  --help                 print this text and stop (exit status 0)\n"
    "  --version              print the version and stop (exit status 0)\n"
    "\n"
    "Ctrl-C or SIGTERM stops a run with its best alignment written out (status 0); a second one\n"
    "ends it at once. Exit status: 0 after a completed run, 1 otherwise.\n";

// The codes start at 256, above every character value, so one switch can take both option letters
// and long options. The refusal branch of parse_multi_options relies on the same border: an optopt
// of 256 or more means a long option.
enum multi_option_code : int {
  code_slots = 256,
  code_similarity,
  code_similarity_scale,
  code_skip_header,
  code_min_score,
  code_biogrid_names,
  code_experimental_system_type,
  code_seed,
  code_time_limit,
  code_polish,
  code_polish_moves,
  code_quality,
  code_truth,
  code_pairs,
  code_start,
  code_checkpoint,
  code_history,
  code_progress,
  code_no_progress,
  code_params,
  code_help,
  code_version,
};

// The table is built on the first call and lives until the process ends, so references to it and
// the pointer given to getopt_long stay valid. Each flag pointer is null, which makes getopt_long
// return the code itself. The closing zero entry must stay last, since getopt_long finds the end
// of the table by its null name.
const std::vector<option>& multi_long_options() {
  static const std::vector<option> table = {
      {"slots", required_argument, nullptr, code_slots},
      {"similarity", required_argument, nullptr, code_similarity},
      {"similarity-scale", required_argument, nullptr, code_similarity_scale},
      {"skip-header", no_argument, nullptr, code_skip_header},
      {"min-score", required_argument, nullptr, code_min_score},
      {"biogrid-names", required_argument, nullptr, code_biogrid_names},
      {"experimental-system-type", required_argument, nullptr, code_experimental_system_type},
      {"seed", required_argument, nullptr, code_seed},
      {"time-limit", required_argument, nullptr, code_time_limit},
      {"polish", required_argument, nullptr, code_polish},
      {"polish-moves", required_argument, nullptr, code_polish_moves},
      {"quality", no_argument, nullptr, code_quality},
      {"truth", required_argument, nullptr, code_truth},
      {"pairs", no_argument, nullptr, code_pairs},
      {"start", required_argument, nullptr, code_start},
      {"checkpoint", required_argument, nullptr, code_checkpoint},
      {"history", required_argument, nullptr, code_history},
      {"progress", no_argument, nullptr, code_progress},
      {"no-progress", no_argument, nullptr, code_no_progress},
      {"params", required_argument, nullptr, code_params},
      {"help", no_argument, nullptr, code_help},
      {"version", no_argument, nullptr, code_version},
      {nullptr, 0, nullptr, 0},
  };
  return table;
}

// Finds the long name by a linear search over the table and skips the closing entry, whose name is
// null. A code that is not in the table gives an empty string, so callers can print the result
// without a null check.
const char* name_of(int code) {
  for (const option& o : multi_long_options())
    if (o.val == code && o.name != nullptr) return o.name;
  return "";
}

// The message is written as it stands, not as a format, and must bring its own newline. The
// returned 1 converts to a multi_option_outcome, so a check can refuse and leave
// parse_multi_options in one statement.
int refuse(const char* message) {
  std::fputs(message, stderr);
  return 1;
}

// The name comes from the code and not from the typed word, so an abbreviation such as --time is
// reported under its full name, --time-limit.
int refuse_value(int code, const char* value) {
  std::fprintf(stderr, "Invalid value for --%s: %s\n", name_of(code), value);
  return 1;
}

// A network's number from 1 in a --similarity: plain decimal digits.
std::optional<int32_t> network_number(std::string_view text) {
  // The whole text must be used up: "2" gives 2, while "2x" stops at the x, before the end, and is
  // refused. An empty text and a number beyond 32 bits are refused as well, so a mistyped number
  // is not cut short to a valid one.
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// The text goes to standard output on the status 1 paths too, that is for an empty command line
// and for -h.
void show_multi_help() { std::fputs(multi_help_text, stdout); }

// Works in three steps: the loop stores each option as it is met, the checks after it look at
// combinations that depend on the whole command line, and the last lines fill in the derived
// settings. A value that is wrong by itself is refused inside the loop, so it is reported before a
// missing network or prefix.
multi_option_outcome parse_multi_options(int argc, char** argv) {
  if (argc <= 1) {
    show_multi_help();
    return 1;
  }
  // Settings with a usable default go straight into config. The locals below hold what must be
  // told apart from "not given" until the loop has ended, because options may come in any order.
  multi_config config;
  const char* prefix = nullptr;
  const char* measure_name = nullptr;
  bool alpha_given = false;
  bool scale_given = false;
  // -1 stands for "not given" in size and generations. Only --quality replaces it; without
  // --quality it reaches the range checks below, so a missing -p and a bad one get the same
  // message.
  int32_t size = -1;
  int32_t generations = -1;
  std::optional<bool> progress;
  const std::vector<option>& options = multi_long_options();
  // Zero makes glibc's getopt start afresh, including its hidden scan position, so a second call
  // in the same process reads its own argv from the start.
  optind = 0;
  // getopt's own messages are off because the default case below words them; with them on, an
  // error would be reported twice.
  opterr = 0;
  int letter;
  for (;;) {
    // The leading '+' makes getopt_long return -1 at each operand instead of moving operands to
    // the end of argv. The loop then takes the operand itself and goes on. The fixed order also
    // keeps the extra words of --similarity next to it, and leaves argv as typed for the recorded
    // command line.
    letter = getopt_long(argc, argv, "+o:m:p:e:n:t:a:h", options.data(), nullptr);
    if (letter == -1) {
      // An operand is a network; the options after it are read on. After "--" every word is one.
      if (optind >= argc) break;
      // getopt_long steps over "--" before it returns -1, so the word just before optind tells the
      // two cases apart. In "-o out A -- -b" A is taken by the step below, while "-b" after the
      // "--" is taken here as a network and not as an option.
      if (std::string_view(argv[optind - 1]) == "--") {
        while (optind < argc) config.networks.emplace_back(argv[optind++]);
        break;
      }
      // Moving optind past the operand is what lets the next getopt_long call go on to the options
      // behind it; without it the loop would stop at the same word forever.
      config.networks.emplace_back(argv[optind++]);
      continue;
    }
    switch (letter) {
      case 'o':
        prefix = optarg;
        break;
      case 'm':
        measure_name = optarg;
        break;
      case 'p':
        // Text without a number becomes 0 and fails the size check after the loop; values beyond
        // 32 bits are taken as the nearest one.
        size = to_int32(optarg);
        break;
      case 'e':
        // The range is checked after the loop, so with -e given twice only the last value counts.
        // "nan" gets through here and fails the range check.
        config.elite_fraction = to_float(optarg);
        break;
      case 'n':
        generations = to_int32(optarg);
        break;
      case 't':
        config.threads = to_int32(optarg);
        break;
      case 'a':
        config.alpha = to_float(optarg);
        alpha_given = true;
        break;
      case 'h':
        show_multi_help();
        return 1;
      case code_slots: {
        const std::optional<int32_t> slots = count_value(optarg);
        // count_value accepts 0, so the lower bound of one slot needs its own test. The size of
        // the largest network is not known yet and cannot be compared here.
        if (!slots || *slots <= 0) return refuse_value(letter, optarg);
        config.slots = *slots;
        break;
      }
      case code_similarity: {
        // Three words: I J TABLE.
        if (optind + 1 >= argc) {
          std::fputs("--similarity takes three values: --similarity I J TABLE\n", stderr);
          return 1;
        }
        const char* first = optarg;
        // These two words are taken past getopt, and optind must move over both; otherwise the
        // next turns of the loop would read them as networks. The form --similarity=1 2 FILE works
        // the same way, as getopt then puts the 1 into optarg.
        const char* second = argv[optind++];
        const char* table = argv[optind++];
        const std::optional<int32_t> i = network_number(first);
        const std::optional<int32_t> j = network_number(second);
        if (!i || !j) {
          std::fprintf(stderr, "--similarity %s %s %s: I and J are the networks' numbers, from 1.\n", first, second,
                       table);
          return 1;
        }
        // Numbers from 1 become indexes from 0: networks 1 and 3 are stored as 0 and 2. More
        // operands may follow this option, so the number of networks is still open here.
        config.tables.push_back({*i - 1, *j - 1, table});
        break;
      }
      case code_similarity_scale:
        if (std::string_view(optarg) == "max") {
          config.scale = similarity_scale::max;
        } else if (std::string_view(optarg) == "none") {
          config.scale = similarity_scale::none;
        } else {
          return refuse_value(letter, optarg);
        }
        // Noted even when the mode is the default, so that --similarity-scale without a table can
        // be refused after the loop.
        scale_given = true;
        break;
      case code_skip_header:
        config.skip_header = true;
        break;
      case code_min_score:
      case code_biogrid_names:
      case code_experimental_system_type:
        // The three options share one reader, which picks the setting by the option's full name;
        // name_of turns the code back into it. A false result means the value was not accepted.
        if (!table_option_take(name_of(letter), optarg, config.network_tables)) return refuse_value(letter, optarg);
        break;
      case code_seed:
        // An unusable text leaves the optional empty, which the next line refuses at once. An
        // empty seed after the loop therefore means that --seed was not given.
        config.seed = seed_value(optarg);
        if (!config.seed) return refuse_value(letter, optarg);
        break;
      case code_time_limit:
        config.time_limit = seconds_value(optarg);
        if (!config.time_limit) return refuse_value(letter, optarg);
        break;
      case code_polish:
        config.polish = seconds_value(optarg);
        if (!config.polish) return refuse_value(letter, optarg);
        break;
      case code_polish_moves:
        config.polish_moves = moves_value(optarg);
        if (!config.polish_moves) return refuse_value(letter, optarg);
        break;
      case code_quality:
        config.quality = true;
        break;
      case code_truth:
        // A form like --truth= gives an empty value, which getopt accepts; it is refused here
        // rather than used as a file name.
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.truth = optarg;
        break;
      case code_pairs:
        config.pairs = true;
        break;
      case code_start:
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.start = optarg;
        break;
      case code_checkpoint:
        config.checkpoint = seconds_value(optarg);
        if (!config.checkpoint) return refuse_value(letter, optarg);
        break;
      case code_history:
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.history = optarg;
        break;
      case code_progress:
        // progress has three states: on, off, and unset, which is settled after the loop by
        // looking at the terminal. The later of --progress and --no-progress wins.
        progress = true;
        break;
      case code_no_progress:
        progress = false;
        break;
      case code_params:
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.params = optarg;
        break;
      case code_help:
        // Ends the parse before the checks after the loop, so --help and --version need no
        // networks or prefix. An error earlier on the command line is still reported first.
        show_multi_help();
        return 0;
      case code_version:
        std::printf("zelka-multi %s\n", ZELKA_VERSION);
        return 0;
      default:
        // optopt is 0 for an unknown or ambiguous long name and holds the option's code when a
        // value is missing or not wanted. In these cases getopt has already moved past the word,
        // so it stands at optind - 1.
        if (optopt == 0 || optopt >= 256) return refuse_long_option(argv[optind - 1], options, "zelka-multi");
        // The string lists the letters that take a value, so a match means the value is missing.
        // optopt cannot be 0 here, which matters because strchr would then match the end of the
        // string.
        if (std::strchr("omnpeta", optopt) != nullptr) {
          std::fprintf(stderr, "%s: option requires an argument -- '%c'\n", argv[0], optopt);
        } else {
          std::fprintf(stderr, "%s: invalid option -- '%c'\n", argv[0], optopt);
        }
        return 1;
    }
  }

  if (config.networks.size() < 2) {
    std::fprintf(stderr, "zelka-multi needs at least two networks: N1 N2 ... (%zu given).\n", config.networks.size());
    return 1;
  }
  if (prefix == nullptr) return refuse("Output file name undefined.\n");
  if (measure_name != nullptr) {
    // Without -m this block is skipped and the measure that config started with stays.
    const std::optional<edge_measure> measure = edge_measure_parse(measure_name);
    if (!measure) {
      std::fprintf(stderr, "Unknown measure: %s\n", measure_name);
      return 1;
    }
    config.measure = *measure;
  }
  if (!in_unit_range(config.alpha)) return refuse("edge-node weight value, alpha, needs to be between 0 and 1\n");
  // The test asks whether -a was given, not what it holds, so even -a 1.0 is refused without a
  // table.
  if (alpha_given && config.tables.empty())
    return refuse("-a needs --similarity I J TABLE: without a table there is no node score to weigh.\n");
  if (scale_given && config.tables.empty()) return refuse("--similarity-scale needs --similarity I J TABLE.\n");
  // Must come before the size check below, which would refuse the -1 of a missing -p. A size given
  // with -p is kept.
  if (config.quality && size == -1) size = multi_quality_population;
  if (config.quality && generations == -1) {
    if (!config.time_limit)
      return refuse("--quality without -n needs --time-limit SECONDS: the time limit then bounds the run.\n");
    // With --quality --time-limit 60 and no -n the count is 1. When --polish or --polish-moves is
    // given too, it is INT32_MAX, and the time limit is what ends the generations.
    generations = config.polish || config.polish_moves ? INT32_MAX : 1;
  }
  if (size <= 0) return refuse("Population size must be specified as a positive integer.\n");
  if (generations < 0) return refuse("Number of generations must be specified a nonnegative integer.\n");
  if (!in_unit_range(config.elite_fraction))
    return refuse("The ratio of elite members must be a real number between 0 and 1.\n");
  if (config.threads <= 0) return refuse("Number of threads must be a positive integer.\n");

  config.prefix = prefix;
  config.population = size;
  // Computed only after both inputs have passed their checks. By the rule in the help text, P = 50
  // with a fraction of 0.5 gives 25.
  config.elite = elite_count(size, config.elite_fraction);
  config.generations = generations;
  config.progress = progress.value_or(isatty(STDERR_FILENO) == 1);
  config.version = ZELKA_VERSION;
  // Copied before the preset receives the configuration, so the preset sees the limit as given in
  // both fields.
  config.run_time_limit = config.time_limit;
  // The preset comes last because it takes a finished configuration: the settings it sees are
  // already checked and derived.
  if (config.quality) config = multi_quality_preset(std::move(config));
  return config;
}

int zelka_multi_main(int argc, char** argv) {
  try {
    multi_option_outcome outcome = parse_multi_options(argc, argv);
    if (const int* status = std::get_if<int>(&outcome)) {
      // Output is buffered, so a failed write of the help or version text may show only at the
      // flush. A status that is already 1 needs no such test.
      if (*status == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) return 1;
      return *status;
    }
    // A reference into outcome, not a copy, so outcome must live until multi_run returns.
    multi_config& config = std::get<multi_config>(outcome);
    config.command_line = shell_command_line(argc, argv);
    // The first SIGINT or SIGTERM stops the run with its best so far written out; a second ends
    // the process at once.
    stop_signals_install();
    config.stop = &process_stop_request();
    multi_run(config);
  } catch (const zk_exit& e) {
    // A zk_exit thrown while the run is under way ends up here, and its status becomes the status
    // of the process.
    return e.status;
  }
  // Cleared first so that the message names an error of this flush. When an earlier write failed
  // and the flush itself reports nothing, errno stays 0 and the text "write failed" is used.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "Error writing standard output: %s\n", errno != 0 ? std::strerror(errno) : "write failed");
    return 1;
  }
  return 0;
}

}  // namespace zelka
