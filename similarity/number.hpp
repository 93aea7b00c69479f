// Number conversion of the node comparison readers: a fast twin of strtof.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelka {

// Converts the longest prefix of text that strtof would convert (C locale): leading white space,
// an optional sign, then a decimal number with optional exponent, a hexadecimal number (0x...),
// inf / infinity or nan / nan(chars), letters in any case. Stores the value strtof gives, rounded
// the same way (overflow gives an infinity, underflow zero or a subnormal), and returns the number
// of characters it used; returns 0 and leaves value alone when no number starts the text.
// Unlike strtof the text needs no terminating NUL and is never read past its end.
std::size_t parse_float_prefix(std::string_view text, float& value);

}  // namespace zelka
