// The values of command-line options as every program of the suite reads them (zelka, zelka-mpi,
// zelka-multi), and the refusal of a long option that getopt could not take.
#pragma once

#include <getopt.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zelka {

// Decimal integer conversion as atoi does it, values beyond the 32-bit range taken as the nearest.
int32_t to_int32(const char* text);
// Decimal conversion as atof does it, narrowed to single precision (beyond its range: infinite).
float to_float(const char* text);
// 0 <= x <= 1 (NaN fails).
bool in_unit_range(float x);
// A seed: decimal digits only, 0 .. 4294967295.
std::optional<uint32_t> seed_value(std::string_view text);
// A count of 0 .. 2^31 - 1 written as plain decimal digits.
std::optional<int32_t> count_value(std::string_view text);
// A move budget: 1 .. 2^63 - 1 written as plain decimal digits.
std::optional<int64_t> moves_value(std::string_view text);
// A time budget: a decimal number of seconds, finite and above 0.
std::optional<double> seconds_value(std::string_view text);
// Edits (insertions, deletions, substitutions) that turn a into b.
std::size_t edit_distance(std::string_view a, std::string_view b);
// The known long option nearest to a mistyped name (at most two edits, fewer than its length), or null.
const char* nearest_option(std::string_view typed, const std::vector<option>& options);
// A long option that getopt_long could not take (with opterr off): unknown, ambiguous, missing its
// value or given one it does not take. One line naming it on standard error ("Missing value for
// --%s", "Invalid value for --%s: %s (it takes no value)", "Ambiguous option: --%s could be ...",
// "Unknown option: --%s (did you mean --%s?)" or "... (<program> --help lists the options)");
// returns status 1.
int refuse_long_option(const char* word, const std::vector<option>& options, const char* program);

}  // namespace zelka
