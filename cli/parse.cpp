// Option parsing and checks of the command line, kept apart from the run so they test in-process.
#include <getopt.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "cli/options.hpp"

namespace {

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
// No long options yet; getopt_long leaves room for them under the same short string.
constexpr std::array<option, 1> long_options = {{{nullptr, 0, nullptr, 0}}};

// Decimal integer conversion as atoi does it (leading white space, optional sign, digits up to the
// first other character, 0 when there is no number). Values beyond the 32-bit range, for which
// atoi is undefined, are taken as the nearest 32-bit value.
int32_t to_int32(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Decimal conversion to double precision as atof does it (also "nan", "inf" and hexadecimal
// forms), then narrowed to single precision; magnitudes beyond the float range become infinite.
float to_float(const char* text) {
  const double value = std::strtod(text, nullptr);
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  constexpr float infinity = std::numeric_limits<float>::infinity();
  if (std::fabs(value) > FLT_MAX) return value > 0 ? infinity : -infinity;
  return static_cast<float>(value);
}

// True for 0 <= x <= 1; NaN fails both comparisons.
bool in_unit_range(float x) { return x >= 0.0f && x <= 1.0f; }

int refuse(const char* message) {
  std::fputs(message, stderr);
  return 1;
}

// E = float(P) * fraction in single precision, truncated. Rounding P to single precision can give
// a product above P (P = 33554431 rounds up to 33554432); E is held at P so that P - E children
// never goes negative.
int32_t elite_count(int32_t size, float fraction) {
  const float product = static_cast<float>(size) * fraction;
  const double truncated = std::trunc(static_cast<double>(product));
  if (truncated >= static_cast<double>(size)) return size;
  return static_cast<int32_t>(truncated);
}

}  // namespace

void show_help() {
  for (const char* line : usage_lines) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
  }
}

option_outcome parse_options(int argc, char** argv) {
  if (argc <= 1) {
    show_help();
    return 1;
  }

  const char* source = nullptr;
  const char* target = nullptr;
  const char* initial = nullptr;
  const char* prefix = nullptr;
  const char* measure_name = nullptr;
  const char* node_file = nullptr;
  float alpha = 1.0f;
  bool alpha_given = false;
  int32_t size = -1;
  float fraction = 0.5f;
  int32_t generations = -1;
  int32_t frequency = 1;
  int32_t threads = 1;

  optind = 0;  // glibc: a full reset, so every call parses argv from its start
  opterr = 1;
  int letter;
  while ((letter = getopt_long(argc, argv, short_options, long_options.data(), nullptr)) != -1) {
    switch (letter) {
      case 'G':
        source = optarg;
        break;
      case 'H':
        target = optarg;
        break;
      case 'i':
        initial = optarg;
        break;
      case 'o':
        prefix = optarg;
        break;
      case 'm':
        measure_name = optarg;
        break;
      case 'd':
        node_file = optarg;
        break;
      case 'a':
        alpha = to_float(optarg);
        alpha_given = true;
        break;
      case 'p':
        size = to_int32(optarg);
        break;
      case 'e':
        fraction = to_float(optarg);
        break;
      case 'n':
        generations = to_int32(optarg);
        break;
      case 'f':
        frequency = to_int32(optarg);
        break;
      case 't':
        threads = to_int32(optarg);
        break;
      case 'h':
        show_help();
        return 1;
      default:  // getopt has printed its diagnostic; the option is skipped
        break;
    }
  }

  if (source == nullptr) return refuse("Network 1 undefined.\n");
  if (target == nullptr) return refuse("Network 2 undefined.\n");
  if (prefix == nullptr) return refuse("Output file name undefined.\n");
  if (measure_name == nullptr) return refuse("Optimizing measure undefined.\n");

  int32_t measure;
  const std::string_view name = measure_name;
  if (name == "EC") {
    measure = 0;
  } else if (name == "ICS") {
    measure = 1;
  } else if (name == "S3") {
    measure = 2;
  } else {
    std::fprintf(stderr, "Unknown measure: %s\n", measure_name);
    return 1;
  }

  if (!in_unit_range(alpha)) return refuse("edge-node weight value, alpha, needs to be between 0 and 1\n");
  if (alpha_given && node_file == nullptr)
    return refuse("Node comparison data file needs to be specified using the -d option\n");
  if (size <= 0) return refuse("Population size must be specified as a positive integer.\n");
  if (generations < 0) return refuse("Number of generations must be specified a nonnegative integer.\n");
  if (!in_unit_range(fraction))
    return refuse("The ratio of elite members must be a real number between 0 and 1.\n");
  if (frequency < 0 || frequency > generations)
    return refuse(
        "Frequency of output must be a non-negative integer no more than the number of generations.\n");
  if (frequency != 0 && generations % frequency != 0)
    std::fputs("You probably want the frequency of output to divide the number of generations.\n", stdout);
  if (threads <= 0) return refuse("Number of threads must be a positive integer.\n");

  run_settings s;
  s.source = source;
  s.target = target;
  if (initial != nullptr) s.initial = initial;
  s.prefix = prefix;
  s.measure = measure;
  if (node_file != nullptr) s.node_file = node_file;
  s.alpha = alpha;
  s.size = size;
  s.elite_fraction = fraction;
  s.elite = elite_count(size, fraction);
  s.generations = generations;
  s.frequency = frequency;
  s.threads = threads;
  return s;
}
