// A strtof twin that reads a bounded text: decimal numbers through std::from_chars, the rare
// cases (hexadecimal, out of range, anything from_chars does not take whole) through strtof.
#include "similarity/number.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include "common/text_input.hpp"

namespace zelka {

namespace {

// Character classes of the C locale, as strtof sees them.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
bool is_alnum(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// True when text holds word (lower case) at position i, letters in any case.
bool has_word_at(std::string_view text, std::size_t i, std::string_view word) {
  if (text.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if ((text[i + k] | 0x20) != word[k]) return false;
  }
  return true;
}

// strtof on a NUL-terminated copy of text[first, last), for the cases from_chars does not cover.
float strtof_copy(std::string_view text, std::size_t first, std::size_t last) {
  const std::string copy(text.substr(first, last - first));
  return std::strtof(copy.c_str(), nullptr);
}

// End of a run of decimal digits (with an optional point) starting at i; digits counts them.
std::size_t scan_mantissa(std::string_view text, std::size_t i, bool hex, std::size_t& digits) {
  const auto is_mantissa_digit = [hex](char c) { return hex ? is_hex_digit(c) : is_digit(c); };
  digits = 0;
  while (i < text.size() && is_mantissa_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_mantissa_digit(text[i])) ++i, ++digits;
  }
  return i;
}

// End of an exponent (marker, optional sign, at least one digit) starting at i, or i when there is
// no complete exponent there.
std::size_t scan_exponent(std::string_view text, std::size_t i, char marker) {
  if (i >= text.size() || (text[i] | 0x20) != marker) return i;
  std::size_t k = i + 1;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
  if (k >= text.size() || !is_digit(text[k])) return i;
  while (k < text.size() && is_digit(text[k])) ++k;
  return k;
}

}  // namespace

std::size_t parse_float_prefix(std::string_view text, float& value) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const float sign = negative ? -1.0f : 1.0f;

  if (has_word_at(text, i, "inf")) {
    i += 3;
    if (has_word_at(text, i, "inity")) i += 5;
    value = sign * std::numeric_limits<float>::infinity();
    return i;
  }
  if (has_word_at(text, i, "nan")) {
    i += 3;
    if (i < text.size() && text[i] == '(') {
      std::size_t j = i + 1;
      while (j < text.size() && (is_alnum(text[j]) || text[j] == '_')) ++j;
      if (j < text.size() && text[j] == ')') i = j + 1;
    }
    value = negative ? -std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::quiet_NaN();
    return i;
  }
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] | 0x20) == 'x') {
    std::size_t digits = 0;
    std::size_t end = scan_mantissa(text, i + 2, true, digits);
    if (digits > 0) {
      end = scan_exponent(text, end, 'p');
      value = sign * strtof_copy(text, i, end);
      return end;
    }
    // "0x" without hexadecimal digits: the number is the 0 before the x.
  }

  std::size_t digits = 0;
  std::size_t end = scan_mantissa(text, i, false, digits);
  if (digits == 0) return 0;
  end = scan_exponent(text, end, 'e');
  float v = 0.0f;
  const char* first = text.data() + i;
  const char* last = text.data() + end;
  const auto [stop, error] = std::from_chars(first, last, v, std::chars_format::general);
  if (error != std::errc() || stop != last) v = strtof_copy(text, i, end);
  value = sign * v;
  return end;
}

}  // namespace zelka
