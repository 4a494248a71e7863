#pragma once
// Reading decimal numbers: the pieces the JSON reader and the benchmark-file readers share.
#include <string_view>

namespace quenlith::model {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// For a decimal magnitude too large or too small for a double (digits with an optional point, then an
// optional exponent, no sign): whether it is too large. The decimal exponent of its first non-zero
// digit plus the written exponent, saturated far beyond the double range, tells.
bool decimal_overflows(std::string_view digits);

}  // namespace quenlith::model
