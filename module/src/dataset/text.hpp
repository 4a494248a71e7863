#pragma once
// The text of the benchmark file formats: ASCII letters and digits, UTF-8 validity and the Unicode
// White_Space characters that separate tokens, and decimal number fields with the failure kinds whose
// texts reach the user. The readers test every byte of a file with the small tests, so those are inline.
#include <cstddef>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "model/core/decimal_text.hpp"

namespace quenlith::dataset {

// ---- ASCII ----------------------------------------------------------------------------------------

using model::is_digit;

// Whether `s` is `lower_word` (written in lower case) in any ASCII letter case. Lower-casing a
// non-ASCII character never yields an ASCII letter of the words compared here, so this decides as a
// full Unicode lower-casing would, whatever the process locale.
inline bool equals_ignoring_case(std::string_view s, std::string_view lower_word) {
    if (s.size() != lower_word.size()) return false;
    for (std::size_t k = 0; k < s.size(); ++k) {
        char c = s[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_word[k]) return false;
    }
    return true;
}

// ---- UTF-8 and white space ------------------------------------------------------------------------

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool is_valid_utf8(std::string_view s);

// The byte length of the White_Space character at `p` (before `end`, in valid UTF-8), or 0 when there
// is none there.
inline std::size_t white_space_length(const char* p, const char* end) {
    if (p >= end) return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const unsigned char c = u[0];
    if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (c == 0xC2) return left >= 2 && (u[1] == 0x85 || u[1] == 0xA0) ? 2 : 0;  // U+0085, U+00A0
    if (left < 3) return 0;
    if (c == 0xE1) return u[1] == 0x9A && u[2] == 0x80 ? 3 : 0;  // U+1680
    if (c == 0xE2) {
        if (u[1] == 0x80)  // U+2000..U+200A, U+2028, U+2029, U+202F
            return u[2] >= 0x80 && (u[2] <= 0x8A || u[2] == 0xA8 || u[2] == 0xA9 || u[2] == 0xAF) ? 3 : 0;
        return u[1] == 0x81 && u[2] == 0x9F ? 3 : 0;  // U+205F
    }
    if (c == 0xE3) return u[1] == 0x80 && u[2] == 0x80 ? 3 : 0;  // U+3000
    return 0;
}

// The same for the character at byte `pos` of `s`.
inline std::size_t white_space_length(std::string_view s, std::size_t pos) {
    return pos < s.size() ? white_space_length(s.data() + pos, s.data() + s.size()) : 0;
}

// The byte length of the White_Space character that ends just before `end` (after `begin`), or 0.
inline std::size_t white_space_length_before(const char* begin, const char* end) {
    if (end <= begin) return 0;
    const auto c = static_cast<unsigned char>(end[-1]);
    if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
    for (std::size_t n = 2; n <= 3; ++n)
        if (static_cast<std::size_t>(end - begin) >= n && white_space_length(end - n, end) == n) return n;
    return 0;
}

// The position of the first character at or after `pos` that is not White_Space (s.size() if none).
std::size_t skip_white_space(std::string_view s, std::size_t pos);
// `s` without the White_Space characters at either end.
inline std::string_view trim_white_space(std::string_view s) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (std::size_t n = white_space_length(b, e)) b += n;
    while (std::size_t n = white_space_length_before(b, e)) e -= n;
    return std::string_view(b, static_cast<std::size_t>(e - b));
}

// ---- numbers --------------------------------------------------------------------------------------
// Nothing around a number is trimmed: a field with a space in it is not a number.

enum class IntParseError : std::uint8_t { None, Empty, InvalidDigit, PosOverflow, NegOverflow };
enum class FloatParseError : std::uint8_t { None, Empty, Invalid };

// Decimal digits with an optional leading '+'; the value must fit 64 bits.
IntParseError parse_u64(std::string_view text, std::uint64_t& out);
// Decimal digits with an optional '+' or '-'; the value must fit signed 32 bits.
IntParseError parse_i32(std::string_view text, std::int32_t& out);
// A decimal real: optional sign, digits with an optional fraction (5, 5. and .5 all count), an optional
// exponent after 'e' or 'E'; or inf, infinity, nan in any letter case with an optional sign. A value
// beyond the double range becomes an infinity, one below it zero. Read the same in every locale.
// Inline: the readers call it for every number of a file.
inline FloatParseError parse_f64(std::string_view s, double& out) {
    if (s.empty()) return FloatParseError::Empty;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        s.remove_prefix(1);
        if (s.empty()) return FloatParseError::Invalid;
    }
    double v = 0.0;
    const char c0 = s[0];
    if (is_digit(c0) || c0 == '.') {
        // From a digit or a point the converter reads exactly the decimal grammar (no sign, no
        // hexadecimal, no inf or nan): the field is a number when it reads the whole of it.
        const char* end = s.data() + s.size();
        auto [ptr, ec] = std::from_chars(s.data(), end, v, std::chars_format::general);
        if (ptr != end) return FloatParseError::Invalid;
        if (ec == std::errc::result_out_of_range)
            v = model::decimal_overflows(s) ? std::numeric_limits<double>::infinity() : 0.0;
        else if (ec != std::errc())
            return FloatParseError::Invalid;
    } else if (equals_ignoring_case(s, "inf") || equals_ignoring_case(s, "infinity")) {
        v = std::numeric_limits<double>::infinity();
    } else if (equals_ignoring_case(s, "nan")) {
        v = std::numeric_limits<double>::quiet_NaN();
    } else {
        return FloatParseError::Invalid;
    }
    out = neg ? -v : v;
    return FloatParseError::None;
}

// "cannot parse integer from empty string", "invalid digit found in string", ...
const char* int_parse_error_text(IntParseError e);
// "cannot parse float from empty string" or "invalid float literal".
const char* float_parse_error_text(FloatParseError e);

}  // namespace quenlith::dataset
