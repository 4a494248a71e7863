#pragma once
// Decimal number fields of the benchmark file formats, with the failure kinds whose texts reach the
// user. Nothing around a number is trimmed: a field with a space in it is not a number.
#include <cstdint>
#include <string_view>

namespace quenlith::dataset {

enum class IntParseError : std::uint8_t { None, Empty, InvalidDigit, PosOverflow, NegOverflow };
enum class FloatParseError : std::uint8_t { None, Empty, Invalid };

// Decimal digits with an optional leading '+'; the value must fit 64 bits.
IntParseError parse_u64(std::string_view text, std::uint64_t& out);
// Decimal digits with an optional '+' or '-'; the value must fit signed 32 bits.
IntParseError parse_i32(std::string_view text, std::int32_t& out);
// A decimal real: optional sign, digits with an optional fraction (5, 5. and .5 all count), an optional
// exponent after 'e' or 'E'; or inf, infinity, nan in any letter case with an optional sign. A value
// beyond the double range becomes an infinity, one below it zero.
FloatParseError parse_f64(std::string_view text, double& out);

// "cannot parse integer from empty string", "invalid digit found in string", ...
const char* int_parse_error_text(IntParseError e);
// "cannot parse float from empty string" or "invalid float literal".
const char* float_parse_error_text(FloatParseError e);

}  // namespace quenlith::dataset
