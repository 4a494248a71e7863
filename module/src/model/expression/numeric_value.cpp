#include "model/expression/numeric_value.hpp"

#include "model/core/float_text.hpp"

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

void fmt_numeric_value(std::string& out, NumericValue v) {
    if (v.is_integer()) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v.i);
        out.append(buf, r.ptr);
        return;
    }
    fmt_plain_double(out, v.f);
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
