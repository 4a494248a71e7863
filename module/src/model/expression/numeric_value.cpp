#include "model/expression/numeric_value.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace quenlith::model {

namespace {

// Two's-complement wrapping arithmetic: done on unsigned values, where overflow is defined, and
// converted back (the conversion of an out-of-range unsigned value is modular since C++20).
std::int64_t wrap(std::uint64_t v) { return static_cast<std::int64_t>(v); }
std::uint64_t bits(std::int64_t v) { return static_cast<std::uint64_t>(v); }

}  // namespace

bool eq_numeric_value(NumericValue a, NumericValue b) {
    if (a.is_integer() && b.is_integer()) return a.i == b.i;
    // Mixed: the integer goes to its nearest double, then IEEE equality (NaN equals nothing).
    return a.as_double() == b.as_double();
}

NumericValue add_numeric_value(NumericValue a, NumericValue b) {
    if (a.is_integer() && b.is_integer()) return NumericValue::integer(wrap(bits(a.i) + bits(b.i)));
    return NumericValue::floating(a.as_double() + b.as_double());
}

NumericValue sub_numeric_value(NumericValue a, NumericValue b) {
    if (a.is_integer() && b.is_integer()) return NumericValue::integer(wrap(bits(a.i) - bits(b.i)));
    return NumericValue::floating(a.as_double() - b.as_double());
}

NumericValue mul_numeric_value(NumericValue a, NumericValue b) {
    if (a.is_integer() && b.is_integer()) return NumericValue::integer(wrap(bits(a.i) * bits(b.i)));
    return NumericValue::floating(a.as_double() * b.as_double());
}

bool is_zero_value(NumericValue v) { return v.is_integer() ? v.i == 0 : v.f == 0.0; }

void fmt_numeric_value(std::string& out, NumericValue v) {
    if (v.is_integer()) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v.i);
        out.append(buf, r.ptr);
        return;
    }
    const double d = v.f;
    if (std::isnan(d)) {
        out += "NaN";  // never signed
        return;
    }
    if (std::signbit(d)) out += '-';
    if (std::isinf(d)) {
        out += "inf";
        return;
    }
    const double mag = std::fabs(d);
    if (mag == 0.0) {
        out += '0';
        return;
    }
    // The shortest digits that read back to the same double come from the scientific form
    // "d.ddde±x"; the fixed form of to_chars minimises characters instead, which is not the same.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific);
    const char* end = r.ptr;
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    std::string digits;
    for (const char* p = buf; p < e; ++p)
        if (*p != '.') digits += *p;
    int exp10 = 0;
    {
        const char* p = e + 1;
        bool neg = false;
        if (*p == '+' || *p == '-') neg = (*p++ == '-');
        int x = 0;
        for (; p < end; ++p) x = x * 10 + (*p - '0');
        exp10 = neg ? -x : x;
    }
    // value = 0.d1d2...dn * 10^(exp10 + 1): the decimal point goes after `point` digits.
    const int n = static_cast<int>(digits.size());
    const int point = exp10 + 1;
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= n) {
        out += digits;
        out.append(static_cast<std::size_t>(point - n), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point), std::string::npos);
    }
}

std::string numeric_value_to_string(NumericValue v) {
    std::string s;
    fmt_numeric_value(s, v);
    return s;
}

std::uint64_t hash_numeric_value(NumericValue v) {
    // Both sides of a mixed comparison are doubles, so hashing the double makes 1 and 1.0 alike;
    // -0.0 equals 0.0 and is folded into it for the same reason.
    double d = v.as_double();
    if (d == 0.0) d = 0.0;
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

}  // namespace quenlith::model
