#include "model/core/float_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace quenlith::model {

namespace {

// The shortest digits d1..dn of mag (finite, non-zero) and the decimal exponent of d1:
// mag = d1.d2...dn * 10^exp10. They come from the scientific form of to_chars: its fixed form
// minimises characters instead, which is not the same.
void shortest_digits(double mag, std::string& digits, int& exp10) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific);
    const char* end = r.ptr;
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    digits.clear();
    for (const char* p = buf; p < e; ++p)
        if (*p != '.') digits += *p;
    const char* p = e + 1;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = (*p++ == '-');
    int x = 0;
    for (; p < end; ++p) x = x * 10 + (*p - '0');
    exp10 = neg ? -x : x;
}

// Positional digits; an integral value gets ".0" when `point_zero` is set.
void fmt_positional(std::string& out, const std::string& digits, int exp10, bool point_zero) {
    const int n = static_cast<int>(digits.size());
    const int point = exp10 + 1;  // digits before the decimal point
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= n) {
        out += digits;
        out.append(static_cast<std::size_t>(point - n), '0');
        if (point_zero) out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point), std::string::npos);
    }
}

// Finite, non-zero: positional with at least one fractional digit when min_exp <= exp10 <= 15,
// else "d.ddde-x" (no point for a single digit, no plus sign).
void fmt_switching(std::string& out, double v, int min_exp) {
    if (std::signbit(v)) out += '-';
    std::string digits;
    int exp10 = 0;
    shortest_digits(std::fabs(v), digits, exp10);
    if (exp10 >= min_exp && exp10 <= 15) {
        fmt_positional(out, digits, exp10, true);
        return;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out.append(digits, 1, std::string::npos);
    }
    out += 'e';
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, exp10);
    out.append(buf, r.ptr);
}

}  // namespace

void fmt_json_double(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
    } else if (v == 0.0) {
        out += std::signbit(v) ? "-0.0" : "0.0";
    } else {
        fmt_switching(out, v, -5);
    }
}

void fmt_debug_double(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
    } else if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
    } else if (v == 0.0) {
        out += std::signbit(v) ? "-0.0" : "0.0";
    } else {
        fmt_switching(out, v, -4);
    }
}

void fmt_plain_double(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";  // never signed
        return;
    }
    if (std::signbit(v)) out += '-';
    if (std::isinf(v)) {
        out += "inf";
    } else if (v == 0.0) {
        out += '0';
    } else {
        std::string digits;
        int exp10 = 0;
        shortest_digits(std::fabs(v), digits, exp10);
        fmt_positional(out, digits, exp10, false);
    }
}

}  // namespace quenlith::model
