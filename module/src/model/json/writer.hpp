#pragma once
// The compact JSON writer: values are appended to one growing buffer, with no whitespace anywhere.
// Callers write the punctuation ("{", ":", ",", ...) themselves; these functions write the leaves.
//
//   std::string out;
//   out += '{';
//   write_key(out, "total");          // "total":
//   write_double(out, 1.5);           // 1.5
//   out += '}';
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlith::model::json {

// A JSON string: quotation mark and backslash escaped, \b \f \n \r \t, other control characters as
// \u00XX (lower-case hex); everything else, non-ASCII included, unescaped.
void write_string(std::string& out, std::string_view s);
// write_string(key) followed by ':'.
void write_key(std::string& out, std::string_view key);
void write_u64(std::string& out, std::uint64_t v);
// The shortest decimal that reads back as the same double: positional with at least one fractional
// digit for magnitudes in [1e-5, 1e16), exponent form otherwise; NaN and the infinities as null.
void write_double(std::string& out, double v);
// null when absent.
void write_optional_double(std::string& out, const std::optional<double>& v);
void write_u64_array(std::string& out, const std::vector<std::uint64_t>& values);
void write_double_array(std::string& out, const double* values, std::size_t n);
inline void write_double_array(std::string& out, const std::vector<double>& values) {
    write_double_array(out, values.data(), values.size());
}

}  // namespace quenlith::model::json
