// Tests of the strtof twin used by the node comparison readers.
#include "similarity/number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace zelka;

namespace {

// What strtof makes of text: characters used and value.
struct conversion {
  std::size_t used = 0;
  float value = 0.0f;
};

// When nothing converts, strtof sets `end` to the start of the text, so `used` is 0 even if the
// text begins with blanks.
conversion by_strtof(const std::string& text) {
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  return {static_cast<std::size_t>(end - text.c_str()), v};
}

void expect_same_as_strtof(const std::string& text) {
  const conversion want = by_strtof(text);
  // The sentinel shows whether the parser wrote to its output: without a conversion it must leave
  // the caller's value alone, whereas strtof returns 0.
  float got = -12345.0f;
  const std::size_t used = parse_float_prefix(text, got);
  // A failed ASSERT leaves only this helper, not the test calling it, so the random loops check
  // `HasFailure` themselves.
  ASSERT_EQ(used, want.used) << "text [" << text << "]";
  if (used == 0) {
    EXPECT_EQ(got, -12345.0f) << "value changed without a conversion: [" << text << "]";
  } else if (std::isnan(want.value)) {
    // Only being NaN is compared; sign and payload bits may differ.
    EXPECT_TRUE(std::isnan(got)) << "text [" << text << "]";
  } else {
    // Comparing bits tells -0 from +0, which == would treat as equal.
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want.value))
        << "text [" << text << "] got " << got << " want " << want.value;
  }
}

TEST(parse_float_prefix_test, ConvertsTheSpecialFormsExactlyAsStrtof) {
  // Many of these are numbers with a broken tail, where the parser must fall back to the longest
  // valid prefix: "1e+" uses 1 character, "0x1p+" uses 3 and "infin" uses 3.
  const char* cases[] = {
      "0",
      "-0",
      "+0",
      "1",
      "0.5",
      ".5",
      "5.",
      "-.5e1",
      "1e",
      "1e+",
      "1e-",
      "1e5e5",
      "1E+05x",
      "1.2.3",
      "1.5-2",
      "--1",
      "+-1",
      "-",
      "+",
      ".",
      "-.",
      ".e5",
      "e5",
      "",
      " \t\n\v\f\r2.5",
      "0x",
      "0x ",
      "0xg",
      "0x.",
      "0x1p",
      "0x1p+",
      "0x1.8p3",
      "0X1P-2",
      "00x1",
      "-0x10",
      "0x.8",
      "0xAbC.dEp-3",
      "inf",
      "INF",
      "-Inf",
      "infin",
      "infinity",
      "INFINITYx",
      "in",
      "nan",
      "NaN",
      "-nan",
      "nan(",
      "nan()",
      "nan(abc)",
      "nan(a_1)",
      "nan(ab",
      "nan(a b)",
      "nanx",
      "na",
      "1e-999",
      "1e999",
      "-1e999",
      "1e-40",
      "1e-45",
      "7e-46",
      "3.4028235e38",
      "3.4028236e38",
      "3.40282357e38",
      "1,5",
      "0.5abc",
      "12\"",
      "1\r\n",
  };
  for (const char* text : cases) expect_same_as_strtof(text);
}

TEST(parse_float_prefix_test, ConvertsRandomTextsExactlyAsStrtof) {
  std::mt19937 rng(20240607);
  // The alphabet must not contain a NUL: strtof would stop there, while the parser is handed the
  // whole string.
  const std::string alphabet = "0123456789.eE+-xXpPabcdefinftyINFTY()_ ,\t\"\v";
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int k = 0; k < length; ++k) {
      // Mostly digits, so that many texts are numbers.
      if (std::uniform_int_distribution<int>(0, 2)(rng) != 0) {
        text += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(rng));
      } else {
        text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
      }
    }
    expect_same_as_strtof(text);
    if (HasFailure()) return;
  }
}

TEST(parse_float_prefix_test, RoundsRandomDecimalsAndHardCasesExactlyAsStrtof) {
  std::mt19937_64 rng(7);
  char buffer[128];
  for (int n = 0; n < 100000; ++n) {
    // Random bit patterns of floats and doubles printed with varying precision: near-halfway
    // cases, subnormals, the largest finite values and their neighbours.
    const auto bits = static_cast<uint32_t>(rng());
    const float f = std::bit_cast<float>(bits);
    if (!std::isfinite(f)) continue;
    // Nine significant digits identify any float, so shorter texts land beside the original value
    // and longer ones close to it.
    const int digits = std::uniform_int_distribution<int>(1, 12)(rng);
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(f));
    expect_same_as_strtof(buffer);
    // The mask clears the sign and three exponent bits, so `d` is always finite. It is either far
    // too small for a float and rounds to zero, or lies from 2 up to just below 2^129, which
    // reaches past the float overflow limit near 2^128.
    const double d = std::bit_cast<double>(rng() & 0x47ffffffffffffffULL);
    std::snprintf(buffer, sizeof buffer, "%.17e", d);
    expect_same_as_strtof(buffer);
    std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(f));
    expect_same_as_strtof(buffer);
    if (HasFailure()) return;
  }
  // Long texts: many digits decide the rounding only at the very end.
  expect_same_as_strtof("1.00000005960464477539062500000000000000000000000000000000000001");
  // This is exactly 1 + 2^-24, halfway between 1 and the next float, so it rounds to even, down to
  // 1. The text before it has one more nonzero digit far out and must round up.
  expect_same_as_strtof("1.000000059604644775390625");
  expect_same_as_strtof("0." + std::string(400, '0') + "1");
  expect_same_as_strtof(std::string(60, '9') + "." + std::string(60, '9'));
  // The digits alone would overflow, but the exponent brings the value back to exactly 1, so
  // neither part may be clamped too early.
  expect_same_as_strtof("1" + std::string(5000, '0') + "e-5000");
}

TEST(parse_float_prefix_test, NeverReadsPastTheEndOfItsText) {
  struct bounded_case {
    const char* buffer;  // the whole buffer
    std::size_t size;    // the part handed over
    std::size_t used;
    float value;
  };
  // Each buffer goes on past `size` with characters that would change the result if read. "1.5e5"
  // cut to 3 gives 1.5, and "0x10" cut to 2 leaves a bare "0x", of which only the 0 counts.
  const bounded_case cases[] = {
      {"1.5e5", 3, 3, 1.5f},  {"1e5", 2, 1, 1.0f},       {"0x1p3", 4, 3, 1.0f}, {"0x10", 2, 1, 0.0f},
      {"12345", 2, 2, 12.0f}, {"-5", 1, 0, 0.0f},        {"   7", 3, 0, 0.0f},  {"infinity", 5, 3, INFINITY},
      {"2.5", 0, 0, 0.0f},    {"0.25 0.5", 4, 4, 0.25f},
  };
  for (const bounded_case& k : cases) {
    SCOPED_TRACE(k.buffer);
    float value = 0.0f;
    EXPECT_EQ(parse_float_prefix(std::string_view(k.buffer, k.size), value), k.used);
    EXPECT_EQ(value, k.value);
  }
  float value = 0.0f;
  // Cut before the closing bracket, the text converts only as "nan". It stands outside the table
  // because EXPECT_EQ fails on NaN.
  EXPECT_EQ(parse_float_prefix(std::string_view("nan(abc)", 7), value), 3u);
  EXPECT_TRUE(std::isnan(value));
}

}  // namespace
