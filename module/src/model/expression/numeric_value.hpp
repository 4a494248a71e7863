#pragma once
#include <cstdint>
#include <string>

namespace quenlith::model {

// Integer (signed 64-bit) or Float (IEEE 754 double); the two are never normalised into each other.
struct NumericValue {
    enum class Kind : std::uint8_t { Integer = 0, Float = 1 };
    Kind kind = Kind::Integer;
    union {
        std::int64_t i;
        double f;
    };

    NumericValue() : i(0) {}
    static NumericValue integer(std::int64_t v) { NumericValue n; n.kind = Kind::Integer; n.i = v; return n; }
    static NumericValue floating(double v) { NumericValue n; n.kind = Kind::Float; n.f = v; return n; }
    bool is_integer() const { return kind == Kind::Integer; }
    bool is_float() const { return kind == Kind::Float; }
    double as_double() const { return is_integer() ? static_cast<double>(i) : f; }
};

// Value equality: Integer exactly, Float by IEEE (NaN equals nothing), mixed through a double (1 == 1.0).
bool eq_numeric_value(NumericValue a, NumericValue b);
// Integer op Integer wraps (two's complement); any Float operand gives a Float.
NumericValue add_numeric_value(NumericValue a, NumericValue b);
NumericValue sub_numeric_value(NumericValue a, NumericValue b);
NumericValue mul_numeric_value(NumericValue a, NumericValue b);
inline void add_assign_numeric_value(NumericValue& target, NumericValue addend) {
    target = add_numeric_value(target, addend);
}
// Zero of either kind (-0.0 included).
inline bool is_zero_value(NumericValue v) { return v.is_integer() ? v.i == 0 : v.f == 0.0; }
// Shortest round-trip digits laid out positionally: 1e-7 -> "0.0000001", 2.0 -> "2", -0.0 -> "-0",
// NaN -> "NaN", infinities -> "inf" / "-inf".
void fmt_numeric_value(std::string& out, NumericValue v);
std::string numeric_value_to_string(NumericValue v);
// Structural hash: equal values (1 and 1.0, 0.0 and -0.0) hash alike.
std::uint64_t hash_numeric_value(NumericValue v);

}  // namespace quenlith::model
