// Option parsing and checks of the command line, kept apart from the run so they test in-process.
#include "cli/options.hpp"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/option_values.hpp"
#include "driver/params.hpp"

namespace zelka {

namespace {

// Turns zelka's command line into a checked run configuration and prints its two help texts. One
// table of long options feeds both getopt_long and the full help, and a dialect can name another
// program and append options of its own. parse_options first stores the options as getopt_long
// delivers them, then checks them together, fills in what --quality leaves open and returns a
// configuration; help, version and refusals return an exit status instead. The order of the checks
// decides which message a command line with several mistakes gets. getopt's global state is reset
// on each parse that has arguments.
constexpr std::array<const char*, 28> usage_lines = {
    "Usage: algorithm_name [options]\n",
    "Where options are:",
    "  -G <value>",
    "\tsource network",
    "  -H <value>",
    "\ttarget network",
    "  -i <value>",
    "\tinitial population (default: random)",
    "  -o <value>",
    "\toutput file",
    "  -m <value>",
    "\toptimizing measure, edge",
    "  -d <file name>",
    "\tnode comparison data file",
    "  -a <value>",
    "\tedge to node score weight (default: 1.0)",
    "  -p <value>",
    "\tpopulation size",
    "  -e <value>",
    "\tpercentage elite members (default: 0.5)",
    "  -n <value>",
    "\tnumber of generations",
    "  -f <value>",
    "\tfrequency of output (default: 1)",
    "  -t <value>",
    "\tnumber of threads to use",
    "  -h",
    "\tshow this help text",
};

// The leading '+' stops parsing at the first operand (glibc would otherwise permute argv).
constexpr const char* short_options = "+G:H:i:o:m:d:a:p:e:n:f:t:h";

// Codes of the long options, above every option letter.
enum long_option_code : int {
  // 256 lies above every character value, so these codes cannot meet an option letter or the '?'
  // that getopt_long returns for an error. The codes that follow must stay below 512, where a
  // dialect's options begin.
  code_seed = 256,
  code_time_limit,
  code_progress,
  code_no_progress,
  code_history,
  code_save_population,
  code_help,
  code_version,
  code_local_search,
  code_polish,
  code_memetic,
  code_polish_moves,
  code_skip_header,
  code_similarity,
  code_similarity_scale,
  code_params,
  code_summary_json,
  code_checkpoint,
  code_start,
  code_min_score,
  code_biogrid_names,
  code_experimental_system_type,
  code_resume,
  // Codes of further long options go here.
  code_extra_first = 512,  // a dialect's own long options, in their order
};

// The settings of --quality (--memetic) as the help text names them (memetic_preset holds the values).
#define MEMETIC_LOCAL_SEARCH_TEXT "20"
// String literals and not numbers, because the compiler joins them with the neighbouring pieces of
// the --quality help entry. They are only text: when the values in memetic_preset change, these
// must be changed with them.
#define MEMETIC_POLISH_TEXT "30"

// One long option: its name, whether it takes an argument, its code, and its entry in the help
// text (argument name, or null; description, whose lines after the first are indented under it).
struct long_option_entry {
  // The name without its dashes, as getopt_long expects it and as the messages print it after
  // "--".
  const char* name;
  int has_arg;
  // Returned by getopt_long and matched in the switch of parse_options. Two entries may share a
  // code, as quality and memetic do; messages then use the name of the first one.
  int code;
  const char* argument;
  // A line break goes between lines only. One at the end would leave a line of blanks in the full
  // help, since show_full_help indents after each break.
  const char* help;
};

// A new long option takes one entry here, one code above and one case in parse_options; the help
// text and getopt_long's table follow from this list.
constexpr std::array long_option_table = {
    long_option_entry{"seed", required_argument, code_seed, "N",
                      "seed the random generators with N (0 to 4294967295)\n"
                      "instead of the clock: the same N, inputs and -t give\n"
                      "identical result files (-t changes the streams)"},
    long_option_entry{"time-limit", required_argument, code_time_limit, "SECONDS",
                      "stop after the first generation that ends more than\n"
                      "SECONDS (> 0) after the start, or at n if that comes\n"
                      "first; the final files are written as usual"},
    long_option_entry{"progress", no_argument, code_progress, nullptr,
                      "a line per generation on standard error: elapsed\n"
                      "time, best and mean score, time left (default: only\n"
                      "when standard error is a terminal)"},
    long_option_entry{"no-progress", no_argument, code_no_progress, nullptr, "no progress lines"},
    long_option_entry{"history", required_argument, code_history, "FILE",
                      "a tab-separated row per generation in FILE: elapsed\n"
                      "seconds, best and mean score, best EC, ICS, S3 and\n"
                      "node score"},
    long_option_entry{"save-population", required_argument, code_save_population, "DIR",
                      "at the end, write the P ranked members into DIR with\n"
                      "a list DIR/population.txt; -i DIR/population.txt\n"
                      "resumes the run from them"},
    long_option_entry{"local-search", required_argument, code_local_search, "K",
                      "after its crossover, every child gets K (>= 0)\n"
                      "hill-climbing moves: a random move of its mapping is\n"
                      "kept when the fitness does not drop (default: 0)"},
    long_option_entry{"polish", required_argument, code_polish, "SECONDS",
                      "after the last generation, simulated annealing of the\n"
                      "best alignment for SECONDS (> 0) on all -t threads;\n"
                      "the final files describe the polished alignment"},
    long_option_entry{"polish-moves", required_argument, code_polish_moves, "N",
                      "polish for N (> 0) moves per thread instead of a\n"
                      "time: the result then depends only on --seed and -t\n"
                      "(implies a polish; wins over --polish)"},
    long_option_entry{"quality", no_argument, code_memetic, nullptr,
                      "the settings that measured best for quality per wall\n"
                      "time: with --time-limit, all of it for the polish\n"
                      "after the first generation; without, the generations\n"
                      "with --local-search " MEMETIC_LOCAL_SEARCH_TEXT " and a polish of " MEMETIC_POLISH_TEXT
                      " s;\n"
                      "given values of --local-search or --polish win;\n"
                      "-p and -n may be left out (P = 50, and -n then\n"
                      "needs --time-limit); the last line says how the\n"
                      "polish ended"},
    long_option_entry{"memetic", no_argument, code_memetic, nullptr, "the same as --quality"},
    long_option_entry{"skip-header", no_argument, code_skip_header, nullptr,
                      "skip the first line of each SIF or edge-list network\n"
                      "and of the --similarity table when it is a header\n"
                      "(Node1<TAB>Node2); a data line stays, with a note"},
    long_option_entry{"min-score", required_argument, code_min_score, "SCORE",
                      "read only the lines of an edge list scoring at least\n"
                      "SCORE in their third column (STRING's combined_score,\n"
                      "0 to 1000: 400 medium, 700 high, 900 highest\n"
                      "confidence)"},
    long_option_entry{"biogrid-names", required_argument, code_biogrid_names, "NAMES",
                      "the proteins of a BioGRID table: symbol (official\n"
                      "symbols, the default), systematic or entrez"},
    long_option_entry{"experimental-system-type", required_argument, code_experimental_system_type, "TYPE",
                      "read only the BioGRID lines of this\n"
                      "experimental system type: physical or genetic"},
    long_option_entry{"similarity", required_argument, code_similarity, "FILE",
                      "node data from a sparse table of lines \"G-name\n"
                      "H-name score\" (split on tabs, else blanks; commas\n"
                      "only in .csv files; any subset of the pairs, the\n"
                      "rest 0) instead of -d; -a weighs it as it weighs -d"},
    long_option_entry{"similarity-scale", required_argument, code_similarity_scale, "MODE",
                      "how --similarity scores become 0..1: max divides\n"
                      "them by the largest (default), none takes them as\n"
                      "they are (each must lie in 0..1)"},
    long_option_entry{"params", required_argument, code_params, "FILE",
                      "write the run's settings, version, seed and command\n"
                      "line to FILE before it starts"},
    long_option_entry{"summary-json", required_argument, code_summary_json, "FILE",
                      "write the final measures to FILE as one JSON object\n"
                      "(the keys of zelka-eval; null for nan and inf)"},
    long_option_entry{"checkpoint", required_argument, code_checkpoint, "SECONDS",
                      "every SECONDS (> 0) during the generations and the\n"
                      "polish, write the best alignment so far to\n"
                      "PREFIX_checkpoint_alignment.txt and its statistics to\n"
                      "PREFIX_checkpoint_stats.txt, and during the polish its\n"
                      "state to PREFIX_checkpoint_state.txt (default: none)"},
    long_option_entry{"start", required_argument, code_start, "FILE",
                      "start from the alignment in FILE (plain or .gz, as\n"
                      "zelka writes it): it takes the place of the worst\n"
                      "member of the first generation, so the search and the\n"
                      "polish continue from it"},
    long_option_entry{"resume", required_argument, code_resume, "FILE",
                      "go on from the polish state in FILE (a\n"
                      "PREFIX_checkpoint_state.txt): its best alignment takes\n"
                      "the place of --start, and the polish spends the rest of\n"
                      "its budget from the share the state had used"},
    long_option_entry{"help", no_argument, code_help, nullptr, "print this text and stop (exit status 0)"},
    long_option_entry{"version", no_argument, code_version, nullptr,
                      "print the version and stop (exit status 0)"},
};

// getopt_long's table: the entries above and the closing zero entry.
constexpr std::array<option, long_option_table.size() + 1> long_options = [] {
  // One place longer than the entry list, for the closing entry. The lambda runs at compile time,
  // so the table cannot drift from the list and needs no setup at run time.
  std::array<option, long_option_table.size() + 1> table{};
  // The third value, the flag pointer, is null so that getopt_long returns the code instead of
  // storing it somewhere.
  for (std::size_t k = 0; k < long_option_table.size(); ++k)
    table[k] = {long_option_table[k].name, long_option_table[k].has_arg, nullptr, long_option_table[k].code};
  // getopt_long has no length argument and stops at the null name, so this entry must be the last.
  // parse_options drops it from its copy before it appends a dialect's options.
  table.back() = {nullptr, 0, nullptr, 0};
  return table;
}();

// Returns the first name with this code, so code_memetic gives "quality" also when --memetic was
// typed. Null means "not one of zelka's long options", and parse_options uses that answer to tell
// a failed long option from a failed letter.
const char* long_option_name(int code) {
  for (const long_option_entry& entry : long_option_table)
    if (entry.code == code) return entry.name;
  return nullptr;
}

// Follows "Usage: <program>".
constexpr const char* full_help_head =
    " -G SOURCE -H TARGET -o PREFIX -m MEASURE -p SIZE -n COUNT [options]\n"
    "\n"
    "Aligns the source network G onto the target network H (which has at least as\n"
    "many vertices) with a genetic algorithm over permutations, and writes the best\n"
    "alignment found to PREFIX_final_stats.txt, PREFIX_final_alignment.txt and\n"
    "PREFIX_final_visualize.sif.\n"
    "\n"
    "Required:\n"
    "  -G FILE        source network G: .gw, .sif, or an edge list for any other name\n"
    "  -H FILE        target network H, in the same formats\n"
    "  -o PREFIX      prefix of the result file names; its folder must exist and be\n"
    "                 writable (checked before anything is read)\n"
    "  -m MEASURE     edge measure to optimise: EC, ICS or S3\n"
    "  -p SIZE        population size P: an integer > 0 (with --quality it may be\n"
    "                 left out: P = 50)\n"
    "  -n COUNT       number of generations n: an integer >= 0 (n = 0 needs -f 0);\n"
    "                 with --quality it may be left out: --time-limit bounds the run\n"
    "\n"
    "Options:\n"
    "  -e FRACTION    elite fraction, E = P x FRACTION rounded down: 0 to 1\n"
    "                 (default 0.5)\n"
    "  -f COUNT       periodic output after every (n / COUNT)-th generation:\n"
    "                 0 (none) to n (default 1)\n"
    "  -t COUNT       worker threads T: an integer > 0 (default 1)\n"
    "  -i FILE        initial population: a list of alignment files, one per line,\n"
    "                 relative to the list's folder unless they start with /\n"
    "                 (default: a random start)\n"
    "  -d FILE        node comparison file: triples for a .csv name, a dimensioned\n"
    "                 matrix otherwise (default: none)\n"
    "  -a ALPHA       weight of the edge measure against the node score: 0 to 1\n"
    "                 (default 1.0); needs -d or --similarity\n"
    "  -h             print the short usage text and stop (exit status 1)\n"
    "\n"
    "Every input file whose name ends in .gz is read gunzipped; the rest of the\n"
    "name chooses its format (human.sif.gz is SIF).\n"
    "\n"
    "Long options (also --name=VALUE, and any unique abbreviation of the name; an\n"
    "unknown or ambiguous name, or a missing or bad value, ends the run at once):\n";

// Added after the option list, so a dialect's own options stand above it and are covered by its
// rules.
constexpr const char* full_help_tail =
    "\n"
    "Parsing stops at the first argument that is not an option, or after --; the\n"
    "arguments from there on are ignored and named on standard error. An option\n"
    "given twice takes its last value. Exit status: 0 after a completed run, 1\n"
    "otherwise.\n";

// A value of a long option that cannot be used: its message on standard error, status 1.
int refuse_value(int code, const char* value) {
  // The code must be one from long_option_table, since the name is printed without a null check. A
  // dialect's options are refused in the default case of parse_options under their own names.
  std::fprintf(stderr, "Invalid value for --%s: %s\n", long_option_name(code), value);
  return 1;
}

// The message is printed as it stands, with no format characters read, and must carry its own
// newline. The returned 1 becomes the option_outcome of the caller.
int refuse(const char* message) {
  std::fputs(message, stderr);
  return 1;
}
}  // namespace

// A newline is added to each line, and the first line already ends with one, so a blank line
// follows the usage line. The text goes to standard output although both callers here return
// status 1.
void show_help() {
  for (const char* line : usage_lines) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
  }
}

// A default dialect stands for zelka itself, so this prints the same text as --help does when no
// dialect is passed to parse_options.
void show_full_help() { show_full_help(option_dialect{}); }

// Builds the whole text in one string and writes it with a single call. The option part comes from
// the same table that getopt_long reads, so an option added there shows up here without a further
// change.
void show_full_help(const option_dialect& dialect) {
  // The column, counted from 0, where descriptions start and where their further lines are
  // indented to. It matches the blanks written by hand for the options above the list.
  constexpr std::size_t column = 25;
  std::string text = std::string("Usage: ") + dialect.program + full_help_head;
  const auto add = [&text, column](const char* name, const char* argument, const char* help) {
    std::string head = std::string("  --") + name;
    if (argument != nullptr) head += std::string(" ") + argument;
    // Pads the head to the column, but keeps at least two blanks before the description. "  --seed
    // N" has 10 characters and is filled up to 25; "  --similarity-scale MODE" has 25 already and
    // grows to 27, so only its first description line starts further right.
    head.resize(std::max(column, head.size() + 2), ' ');
    text += head;
    for (const char* c = help; *c != '\0'; ++c) {
      text += *c;
      // The indent is added right after a line break, so the next line of the same description
      // starts under the column and not at the left edge.
      if (*c == '\n') text.append(column, ' ');
    }
    text += '\n';
  };
  // zelka's options come first and the dialect's after them, the same order as in the table
  // parse_options builds.
  for (const long_option_entry& entry : long_option_table) add(entry.name, entry.argument, entry.help);
  for (const extra_long_option& entry : dialect.extra) add(entry.name, entry.argument, entry.help);
  text += full_help_tail;
  std::fputs(text.c_str(), stdout);
}

// Parses with the default dialect, for a caller that adds no options of its own.
option_outcome parse_options(int argc, char** argv) { return parse_options(argc, argv, option_dialect{}); }

// Goes through argv once and then checks the result. Values that are wrong by themselves end the
// parse inside the loop; ranges, missing options and combinations wait until the loop has ended,
// because a later option can still change them. The caller gets either a configuration that passed
// these checks or the status to exit with, and the message has then been written.
option_outcome parse_options(int argc, char** argv, const option_dialect& dialect) {
  if (argc <= 1) {
    show_help();
    return 1;
  }

  // Every setting starts at its default and takes the last occurrence of its option; the checks
  // below look at the options as given.
  run_config config;
  // These four stay null until their option is seen, which is how a missing one is noticed after
  // the loop. They point into argv and are not copies.
  const char* source = nullptr;
  const char* target = nullptr;
  const char* prefix = nullptr;
  const char* measure_name = nullptr;
  // Records that -a was typed, which its value cannot show: -a 1.0 equals the default, yet it
  // still needs node data.
  bool alpha_given = false;
  // -1 means "not given" for both numbers. With --quality it is replaced after the loop; otherwise
  // it falls through to the range checks and is refused there.
  int32_t size = -1;
  int32_t generations = -1;
  std::optional<bool> progress;  // unset: on when standard error is a terminal
  bool memetic = false;
  bool scale_given = false;

  // zelka's long options, then the dialect's own.
  std::vector<option> options(long_options.begin(), long_options.end() - 1);
  // Each of the dialect's options gets the code 512 plus its index: the first is 512, the third
  // 514. extra_of turns the code back into the index, so both must use the same base.
  for (std::size_t k = 0; k < dialect.extra.size(); ++k)
    options.push_back({dialect.extra[k].name, dialect.extra[k].takes_value ? required_argument : no_argument,
                       nullptr, code_extra_first + static_cast<int>(k)});
  // Closes the table again after the additions. It must be the last push, because getopt_long
  // reads nothing behind the null name.
  options.push_back({nullptr, 0, nullptr, 0});
  // Gives the dialect's option for a code, or null for any other. '?' is 63, which makes k
  // negative, and zelka's own codes lie below 512 too, so neither reaches the index. The pointer
  // is into dialect.extra and is valid while the dialect is.
  const auto extra_of = [&dialect](int code) -> const extra_long_option* {
    const int k = code - code_extra_first;
    return k >= 0 && k < static_cast<int>(dialect.extra.size()) ? &dialect.extra[static_cast<std::size_t>(k)]
                                                                : nullptr;
  };

  optind = 0;  // glibc: a full reset, so every call parses argv from its start
  // getopt's own diagnostics are off: the short options' are written below in getopt's words, the
  // long options' are this program's own (a long option it cannot take ends the run).
  opterr = 0;
  // Kept apart from the value, since --quality without -n switches periodic output off only when
  // -f was not given.
  bool frequency_given = false;
  int letter;
  // The loop ends at the first operand, at "--" or at the end of argv. optind then marks the first
  // word that was not read, which the notice below the loop needs.
  while ((letter = getopt_long(argc, argv, short_options, options.data(), nullptr)) != -1) {
    switch (letter) {
      case 'G':
        source = optarg;
        break;
      case 'H':
        target = optarg;
        break;
      case 'i':
        config.population.initial = optarg;
        break;
      case 'o':
        prefix = optarg;
        break;
      case 'm':
        measure_name = optarg;
        break;
      case 'd':
        config.networks.node_file = optarg;
        break;
      case 'a':
        // Text without a number gives 0 and "nan" stays NaN. The range is tested only after the
        // loop, so with -a given twice the first value is not judged.
        config.search.alpha = to_float(optarg);
        alpha_given = true;
        break;
      case 'p':
        // Text without a number gives 0, which the size check below refuses.
        size = to_int32(optarg);
        break;
      case 'e':
        config.population.elite_fraction = to_float(optarg);
        break;
      case 'n':
        generations = to_int32(optarg);
        break;
      case 'f':
        config.output.frequency = to_int32(optarg);
        frequency_given = true;
        break;
      case 't':
        config.search.threads = to_int32(optarg);
        break;
      case 'h':
        show_help();
        return 1;
      case code_seed:
        // An unusable text empties the optional, and the next line then ends the parse. After the
        // loop an empty seed therefore means that --seed was not given, while 0 is a seed like any
        // other.
        config.search.seed = seed_value(optarg);
        if (!config.search.seed) return refuse_value(letter, optarg);
        break;
      case code_time_limit:
        config.search.time_limit = seconds_value(optarg);
        if (!config.search.time_limit) return refuse_value(letter, optarg);
        break;
      case code_progress:
        progress = true;
        break;
      case code_no_progress:
        progress = false;
        break;
      case code_history:
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.output.history = optarg;
        break;
      case code_save_population:
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.output.save_population = optarg;
        break;
      case code_local_search:
        // 0 is a valid count and is stored as a value, so "--local-search 0" stays different from
        // leaving the option out. That difference lets a given 0 be recognised after the loop.
        config.search.local_search = count_value(optarg);
        if (!config.search.local_search) return refuse_value(letter, optarg);
        break;
      case code_polish:
        config.search.polish = seconds_value(optarg);
        if (!config.search.polish) return refuse_value(letter, optarg);
        break;
      case code_polish_moves:
        config.search.polish_moves = moves_value(optarg);
        if (!config.search.polish_moves) return refuse_value(letter, optarg);
        break;
      case code_memetic:
        // Reached by --quality and --memetic alike. Only a flag is set here, because the preset
        // needs to know which other options were given, and those may follow.
        memetic = true;
        break;
      case code_skip_header:
        config.networks.skip_header = true;
        break;
      case code_min_score:
        // The three options that select lines or names of a network table work alike: the parser
        // returns an empty optional for a value it does not know, and that ends the parse.
        config.networks.tables.min_score = min_score_parse(optarg);
        if (!config.networks.tables.min_score) return refuse_value(letter, optarg);
        break;
      case code_biogrid_names:
        config.networks.tables.biogrid_names = biogrid_name_parse(optarg);
        if (!config.networks.tables.biogrid_names) return refuse_value(letter, optarg);
        break;
      case code_experimental_system_type:
        config.networks.tables.experimental_system_type = experimental_system_type_parse(optarg);
        if (!config.networks.tables.experimental_system_type) return refuse_value(letter, optarg);
        break;
      case code_similarity:
        // A form like --similarity= passes getopt with an empty value, so the file and folder
        // options refuse it here.
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.networks.similarity = optarg;
        break;
      case code_similarity_scale:
        if (std::string_view(optarg) == "max") {
          config.networks.similarity_scale = similarity_scale::max;
        } else if (std::string_view(optarg) == "none") {
          config.networks.similarity_scale = similarity_scale::none;
        } else {
          return refuse_value(letter, optarg);
        }
        // Set for either mode, also for the default max, so that a scale without a --similarity
        // table is refused after the loop.
        scale_given = true;
        break;
      case code_params:
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.output.params = optarg;
        break;
      case code_summary_json:
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.output.summary_json = optarg;
        break;
      case code_checkpoint:
        config.output.checkpoint = seconds_value(optarg);
        if (!config.output.checkpoint) return refuse_value(letter, optarg);
        break;
      case code_start:
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.population.start = optarg;
        break;
      case code_resume:
        if (*optarg == '\0') return refuse_value(letter, optarg);
        config.population.resume = optarg;
        break;
      case code_help:
        // Returns from inside the loop, so neither this nor --version needs the required options.
        // A bad value further left on the command line has already ended the parse by then.
        show_full_help(dialect);
        return 0;
      case code_version:
        std::printf("%s %s\n", dialect.program, ZELKA_VERSION);
        return 0;
      default:
        // A dialect's options have no case of their own, as their number is known only at run
        // time. They are looked up by code, and their take function stores the value.
        if (const extra_long_option* extra = extra_of(letter)) {
          // optarg is null for an option that takes no value, so take must accept null in that
          // case; the message below puts an empty text in its place.
          if (!extra->take(optarg)) {
            std::fprintf(stderr, "Invalid value for --%s: %s\n", extra->name,
                         optarg != nullptr ? optarg : "");
            return 1;
          }
          break;
        }
        // What follows is for errors only, and getopt_long reports those as '?'.
        if (letter != '?') break;
        // A long option getopt could not take (optopt is 0 for an unknown or ambiguous name, the
        // option's code for a missing or unwanted value) would silently change the run: refused.
        if (optopt == 0 || long_option_name(optopt) != nullptr || extra_of(optopt) != nullptr)
          return refuse_long_option(argv[optind - 1], options, dialect.program);
        // A short option letter that is unknown or lacks its argument: reported as getopt reports
        // it, and skipped.
        if (std::strchr(short_options, optopt) != nullptr && optopt != ':' && optopt != '+') {
          // A letter found in short_options takes a value that was missing. The colon and the plus
          // sign are in that string as syntax and not as options, so "-+" is reported as invalid.
          // optopt cannot be 0 at this point, which strchr would match at the end of the string.
          std::fprintf(stderr, "%s: option requires an argument -- '%c'\n", argv[0], optopt);
        } else {
          std::fprintf(stderr, "%s: invalid option -- '%c'\n", argv[0], optopt);
        }
        // Parsing goes on after a bad short option. If the option was a required one, such as -p
        // without its size at the end of the line, the checks below refuse the run for it.
        break;
    }
  }

  // Parsing ended at the first operand (or after "--"): what follows is not read, and is named so
  // that a stray word does not silently drop the options after it.
  if (optind < argc)
    std::fprintf(stderr, "ignored from '%s' on: %s\n", argv[optind],
                 shell_command_line(argc - optind, argv + optind).c_str());

  // From here on the first failed check decides the message. With neither -G nor -o given, only
  // the missing network is reported.
  if (source == nullptr) return refuse("Network 1 undefined.\n");
  if (target == nullptr) return refuse("Network 2 undefined.\n");
  if (prefix == nullptr) return refuse("Output file name undefined.\n");
  if (measure_name == nullptr) return refuse("Optimizing measure undefined.\n");

  // The name is translated only after all four required options are known to be there, so a
  // missing option is reported before an unknown measure.
  const std::optional<edge_measure> measure = edge_measure_parse(measure_name);
  if (!measure) {
    std::fprintf(stderr, "Unknown measure: %s\n", measure_name);
    return 1;
  }

  // Both are copies taken before the checks; neither option is changed between here and its use
  // below.
  const float alpha = config.search.alpha;
  const float fraction = config.population.elite_fraction;
  // NaN fails this test as well, so "-a nan" is refused here.
  if (!in_unit_range(alpha)) return refuse("edge-node weight value, alpha, needs to be between 0 and 1\n");
  if (config.networks.node_file && config.networks.similarity)
    return refuse("-d and --similarity are alternatives: give one node data file, not both.\n");
  if (alpha_given && !config.networks.node_file && !config.networks.similarity)
    return refuse("Node comparison data file needs to be specified using the -d option\n");
  if (scale_given && !config.networks.similarity)
    return refuse("--similarity-scale needs --similarity FILE.\n");
  if (config.population.start && config.population.resume)
    return refuse("--start and --resume are alternatives: a resumed run starts from its state's best alignment.\n");
  // --quality stands alone: without -p it takes the preset's population; without -n its time limit
  // bounds the run (the generations stop at it, or after the first when the polish has it all)
  // and there is no periodic output unless -f asks for it.
  if (memetic && size == -1) size = memetic_population;
  // Must stand before the range checks below, which would refuse the -1 of a missing -n.
  if (memetic && generations == -1) {
    if (!config.search.time_limit)
      return refuse("--quality without -n needs --time-limit SECONDS: the time limit then bounds the run.\n");
    // Either form counts, a time or a number of moves. "--quality --time-limit 60" gives one
    // generation; with "--polish 20" added it gives INT32_MAX, so that the time limit and not the
    // count ends the generations.
    const bool polish_given = config.search.polish || config.search.polish_moves;
    generations = polish_given ? INT32_MAX : 1;
    // With a count of INT32_MAX or 1 the default frequency would ask for output that the user did
    // not request, so it is set to 0, which means none.
    if (!frequency_given) config.output.frequency = 0;
  }
  // Read only now, because the step above may just have set it to 0.
  const int32_t frequency = config.output.frequency;
  if (size <= 0) return refuse("Population size must be specified as a positive integer.\n");
  if (generations < 0) return refuse("Number of generations must be specified a nonnegative integer.\n");
  if (!in_unit_range(fraction))
    return refuse("The ratio of elite members must be a real number between 0 and 1.\n");
  // The upper bound is the number of generations. With -n 0 the default frequency of 1 is already
  // too large, so such a run has to be given -f 0.
  if (frequency < 0 || frequency > generations)
    return refuse(
        "Frequency of output must be a non-negative integer no more than the number of generations.\n");
  // The test for 0 comes first, as the remainder would otherwise divide by zero. 100 generations
  // with -f 25 pass quietly; with -f 30 the remainder is 10 and the note is printed. It is only a
  // note, on standard output, and the run goes on.
  if (frequency != 0 && generations % frequency != 0)
    std::fputs("You probably want the frequency of output to divide the number of generations.\n", stdout);
  if (config.search.threads <= 0) return refuse("Number of threads must be a positive integer.\n");

  config.networks.source = source;
  config.networks.target = target;
  config.output.prefix = prefix;
  config.search.measure = *measure;
  config.population.size = size;
  // Both inputs have passed their checks by now. By the rule in the help text, P = 50 and a
  // fraction of 0.5 give 25 elite members.
  config.population.elite = elite_count(size, fraction);
  config.search.generations = generations;
  // --progress or --no-progress decides when given; otherwise progress lines appear only if
  // standard error is a terminal, so a log file stays free of them.
  config.output.progress = progress.value_or(isatty(STDERR_FILENO) == 1);
  config.output.version = ZELKA_VERSION;
  // Copied before the preset is applied, so the preset receives the limit as it was typed in both
  // fields. It is empty when there was no --time-limit.
  config.search.run_time_limit = config.search.time_limit;
  if (!memetic) return config;
  config.output.polish_closing_line = true;
  // The preset is the last step: it takes over the complete configuration, with the checked values
  // and the given --local-search and --polish settings in it. Anything assigned to config after
  // the move would be lost.
  return memetic_preset(std::move(config));
}

}  // namespace zelka
