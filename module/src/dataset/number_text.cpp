/*
 * Parses number fields without trimming anything around them. The two integer parsers run their
 * own digit loops and report an empty field, a bad character, or overflow in either direction.
 * parse_f64 accepts inf, infinity and nan words and checks the decimal grammar itself. Only then
 * does it ask std::from_chars for the value, and leading_digit_exponent decides whether an
 * out-of-range value becomes an infinity or zero. The text functions give the user-facing message
 * for each failure kind, and an empty string for None.
 */
#include "dataset/number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace quenlith::dataset {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ASCII only, so the result never depends on the locale.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only s is case-folded, so lower_word must already be lowercase.
bool equals_ignoring_case(std::string_view s, std::string_view lower_word) {
    if (s.size() != lower_word.size()) return false;
    for (std::size_t k = 0; k < s.size(); ++k)
        if (ascii_lower(s[k]) != lower_word[k]) return false;
    return true;
}

// The decimal exponent of the leading non-zero digit of a valid finite literal (mantissa digits
// without sign, then an optional exponent), saturated far beyond the double range. Decides whether a
// value the converter reports out of range overflows (>= 0) or underflows.
std::int64_t leading_digit_exponent(std::string_view s) {
    // Must be called only on a body that passed parse_f64's grammar check, so the exponent loop
    // sees only digits. Example "0.00123e-400": no integer digits and 2 leading zeros, giving -3
    // plus -400, which is -403. Example "123.4e5" gives 2 plus 5, which is 7.
    std::size_t k = 0;
    std::int64_t int_digits = 0;      // digits before the point, leading zeros skipped
    std::int64_t leading_zeros = 0;   // zeros after the point before the first non-zero digit
    bool seen_nonzero = false;
    while (k < s.size() && is_digit(s[k])) {
        if (s[k] != '0' || seen_nonzero) {
            seen_nonzero = true;
            ++int_digits;
        }
        ++k;
    }
    if (k < s.size() && s[k] == '.') {
        ++k;
        while (k < s.size() && is_digit(s[k])) {
            if (!seen_nonzero) {
                if (s[k] == '0') ++leading_zeros;
                else seen_nonzero = true;
            }
            ++k;
        }
    }
    std::int64_t exp = 0;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        bool neg = false;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) neg = s[k++] == '-';
        for (; k < s.size(); ++k) {
            // Once exp reaches 1e9 it stops growing, so it stays below 1e10 and cannot overflow
            // however many exponent digits follow.
            if (exp < 1'000'000'000) exp = exp * 10 + (s[k] - '0');
        }
        if (neg) exp = -exp;
    }
    return (int_digits > 0 ? int_digits - 1 : -(leading_zeros + 1)) + exp;
}

}  // namespace

// A '-' is refused as an invalid digit, as is a lone '+'. out is written only on success.
IntParseError parse_u64(std::string_view s, std::uint64_t& out) {
    if (s.empty()) return IntParseError::Empty;
    if (s[0] == '+') {
        s.remove_prefix(1);
        if (s.empty()) return IntParseError::InvalidDigit;
    }
    std::uint64_t v = 0;
    for (char c : s) {
        if (!is_digit(c)) return IntParseError::InvalidDigit;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // The check runs before multiplying, so v * 10 + d never wraps. With v =
        // 1844674407370955161, d = 5 fits (giving the 64-bit maximum) but d = 6 overflows.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return IntParseError::PosOverflow;
        v = v * 10 + d;
    }
    out = v;
    return IntParseError::None;
}

IntParseError parse_i32(std::string_view s, std::int32_t& out) {
    if (s.empty()) return IntParseError::Empty;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        s.remove_prefix(1);
        if (s.empty()) return IntParseError::InvalidDigit;
    }
    // The 64-bit accumulator is checked after every digit, so it never exceeds about ten times the
    // 32-bit range. "-2147483648" is accepted, while "2147483648" overflows.
    std::int64_t v = 0;
    for (char c : s) {
        if (!is_digit(c)) return IntParseError::InvalidDigit;
        v = v * 10 + (c - '0');
        if (!neg && v > std::numeric_limits<std::int32_t>::max()) return IntParseError::PosOverflow;
        if (neg && -v < std::numeric_limits<std::int32_t>::min()) return IntParseError::NegOverflow;
    }
    out = static_cast<std::int32_t>(neg ? -v : v);
    return IntParseError::None;
}

FloatParseError parse_f64(std::string_view s, double& out) {
    if (s.empty()) return FloatParseError::Empty;
    bool neg = false;
    std::string_view body = s;
    // s is known to be non-empty here, so reading body[0] is valid. A lone sign leaves an empty
    // body, which fails the grammar check below.
    if (body[0] == '+' || body[0] == '-') {
        neg = body[0] == '-';
        body.remove_prefix(1);
    }
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        out = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return FloatParseError::None;
    }
    if (equals_ignoring_case(body, "nan")) {
        out = neg ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return FloatParseError::None;
    }
    // Check the grammar first: the converter below accepts forms (hexadecimal, "nan(...)") that are
    // no decimal literal.
    std::size_t k = 0;
    std::size_t mantissa_digits = 0;
    while (k < body.size() && is_digit(body[k])) ++k, ++mantissa_digits;
    if (k < body.size() && body[k] == '.') {
        ++k;
        while (k < body.size() && is_digit(body[k])) ++k, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return FloatParseError::Invalid;
    if (k < body.size() && (body[k] == 'e' || body[k] == 'E')) {
        ++k;
        if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
        std::size_t exp_digits = 0;
        while (k < body.size() && is_digit(body[k])) ++k, ++exp_digits;
        // "1e" and "1e+" are refused.
        if (exp_digits == 0) return FloatParseError::Invalid;
    }
    // Any remaining character, including a space, makes the field invalid.
    if (k != body.size()) return FloatParseError::Invalid;

    double v = 0.0;
    // from_chars is given the unsigned body, and the sign is applied afterwards.
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Example: "1e400" has exponent 400 and becomes infinity, while "1e-400" becomes 0.0. With
        // a leading '-', these give negative infinity and -0.0.
        v = leading_digit_exponent(body) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || ptr != body.data() + body.size()) {
        return FloatParseError::Invalid;
    }
    out = neg ? -v : v;
    return FloatParseError::None;
}

// None has no message and maps to the empty string.
const char* int_parse_error_text(IntParseError e) {
    switch (e) {
    case IntParseError::Empty: return "cannot parse integer from empty string";
    case IntParseError::InvalidDigit: return "invalid digit found in string";
    case IntParseError::PosOverflow: return "number too large to fit in target type";
    case IntParseError::NegOverflow: return "number too small to fit in target type";
    case IntParseError::None: break;
    }
    return "";
}

const char* float_parse_error_text(FloatParseError e) {
    switch (e) {
    case FloatParseError::Empty: return "cannot parse float from empty string";
    case FloatParseError::Invalid: return "invalid float literal";
    case FloatParseError::None: break;
    }
    return "";
}

}  // namespace quenlith::dataset
