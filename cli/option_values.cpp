// The values of command-line options as every program of the suite reads them, and the refusal of
// a long option that getopt could not take.
#include "cli/option_values.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace zelka {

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

// A seed: decimal digits only, 0 .. 4294967295.
std::optional<uint32_t> seed_value(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > UINT32_MAX)
    return std::nullopt;
  return static_cast<uint32_t>(value);
}

// A count of 0 .. 2^31 - 1 written as plain decimal digits.
std::optional<int32_t> count_value(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

// A move budget: 1 .. 2^63 - 1 written as plain decimal digits.
std::optional<int64_t> moves_value(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value <= 0)
    return std::nullopt;
  return value;
}

// A time budget: a whole decimal number of seconds, finite and above 0.
std::optional<double> seconds_value(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      !(value > 0.0))
    return std::nullopt;
  return value;
}

// Edits (insertions, deletions, substitutions) that turn a into b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known long option nearest to a mistyped name, when it is near enough to be the one meant
// (at most two edits, and fewer than the name is long), or null.
const char* nearest_option(std::string_view typed, const std::vector<option>& options) {
  const char* best = nullptr;
  std::size_t best_distance = 3;
  for (const option& o : options) {
    if (o.name == nullptr) continue;
    const std::size_t d = edit_distance(typed, o.name);
    if (d < best_distance && d < typed.size()) {
      best = o.name;
      best_distance = d;
    }
  }
  return best;
}

// A long option that getopt_long could not take (reported with opterr off): unknown, ambiguous,
// missing its value or given one it does not take. One line naming it on standard error, status 1.
int refuse_long_option(const char* word, const std::vector<option>& options, const char* program) {
  std::string_view text(word);
  if (text.starts_with("--")) text.remove_prefix(2);
  const std::size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  std::vector<const option*> matches;
  for (const option& o : options) {
    if (o.name == nullptr) continue;
    if (std::string_view(o.name) == name) {
      matches = {&o};
      break;
    }
    if (std::string_view(o.name).starts_with(name)) matches.push_back(&o);
  }
  if (matches.size() == 1) {
    const option& o = *matches[0];
    if (o.has_arg == no_argument && equals != std::string_view::npos) {
      std::fprintf(stderr, "Invalid value for --%s: %s (it takes no value)\n", o.name,
                   std::string(text.substr(equals + 1)).c_str());
    } else {
      std::fprintf(stderr, "Missing value for --%s\n", o.name);
    }
    return 1;
  }
  if (matches.size() > 1) {
    std::string names;
    for (const option* o : matches) names += std::string(names.empty() ? "" : ", ") + "--" + o->name;
    std::fprintf(stderr, "Ambiguous option: --%s could be %s\n", std::string(name).c_str(), names.c_str());
    return 1;
  }
  if (const char* near = nearest_option(name, options)) {
    std::fprintf(stderr, "Unknown option: --%s (did you mean --%s?)\n", std::string(name).c_str(), near);
  } else {
    std::fprintf(stderr, "Unknown option: --%s (%s --help lists the options)\n", std::string(name).c_str(),
                 program);
  }
  return 1;
}

}  // namespace zelka
