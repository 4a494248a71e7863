// Placeholder implementation until number formatting lands.
#include "model/expression/numeric_value.hpp"

#include <cmath>
#include <cstdio>

namespace quenlith::model {

bool eq_numeric_value(NumericValue a, NumericValue b) {
    if (a.is_integer() && b.is_integer()) return a.i == b.i;
    return a.as_double() == b.as_double();
}
NumericValue add_numeric_value(NumericValue a, NumericValue b) {
    if (a.is_integer() && b.is_integer())
        return NumericValue::integer(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.i) + static_cast<std::uint64_t>(b.i)));
    return NumericValue::floating(a.as_double() + b.as_double());
}
NumericValue sub_numeric_value(NumericValue a, NumericValue b) {
    if (a.is_integer() && b.is_integer())
        return NumericValue::integer(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.i) - static_cast<std::uint64_t>(b.i)));
    return NumericValue::floating(a.as_double() - b.as_double());
}
NumericValue mul_numeric_value(NumericValue a, NumericValue b) {
    if (a.is_integer() && b.is_integer())
        return NumericValue::integer(static_cast<std::int64_t>(static_cast<std::uint64_t>(a.i) * static_cast<std::uint64_t>(b.i)));
    return NumericValue::floating(a.as_double() * b.as_double());
}
bool is_zero_value(NumericValue v) { return v.is_integer() ? v.i == 0 : v.f == 0.0; }
void fmt_numeric_value(std::string& out, NumericValue v) {
    char buf[64];
    if (v.is_integer()) std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.i));
    else std::snprintf(buf, sizeof buf, "%.17g", v.f);
    out += buf;
}
std::string numeric_value_to_string(NumericValue v) {
    std::string s;
    fmt_numeric_value(s, v);
    return s;
}
std::uint64_t hash_numeric_value(NumericValue v) {
    double d = v.as_double();
    if (d == 0.0) d = 0.0;
    std::uint64_t bits;
    __builtin_memcpy(&bits, &d, sizeof bits);
    return bits;
}

}  // namespace quenlith::model
