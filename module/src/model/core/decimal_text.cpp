/*
 * Decides, for a decimal magnitude whose value a double cannot hold, whether it lies above or
 * below the double range. It locates the decimal exponent of the first non-zero digit: integer
 * digits count up from that digit, or, when there are none, zeros after the point count down. The
 * written exponent is added, and a sum of zero or more means too large.
 */
#include "model/core/decimal_text.hpp"

#include <cstdint>

namespace quenlith::model {

bool decimal_overflows(std::string_view s) {
    std::size_t k = 0;
    std::int64_t int_digits = 0;      // digits before the point, leading zeros skipped
    std::int64_t leading_zeros = 0;   // zeros after the point before the first non-zero digit
    bool seen_nonzero = false;
    while (k < s.size() && is_digit(s[k])) {
        // Leading zeros before the point are skipped; once a non-zero digit is met, later zeros
        // count too.
        if (s[k] != '0' || seen_nonzero) {
            seen_nonzero = true;
            ++int_digits;
        }
        ++k;
    }
    if (k < s.size() && s[k] == '.') {
        ++k;
        while (k < s.size() && is_digit(s[k])) {
            // Once a non-zero digit has been seen, further fraction digits cannot move the first
            // digit's exponent.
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
            // Growth stops at a billion, far outside any double range, so the int64 cannot
            // overflow on a long exponent.
            if (exp < 1'000'000'000) exp = exp * 10 + (s[k] - '0');
        }
        if (neg) exp = -exp;
    }
    // "123.4e-2" gives 2 + (-2) = 0, too large; "0.005e3" gives -(2 + 1) + 3 = 0, too large as
    // well.
    return (int_digits > 0 ? int_digits - 1 : -(leading_zeros + 1)) + exp >= 0;
}

}  // namespace quenlith::model
