#pragma once
// The messages of the dict-form reader: what was found (rendered by the kind of value met) against
// what was expected.
#include <cstdint>
#include <string>
#include <vector>

namespace quenlith::model::exp {

struct Found {
    enum class Kind : std::uint8_t { Bool, Int, Float, Str, Sequence, Map, None };
    Kind kind = Kind::None;
    bool b = false;
    std::int64_t i = 0;
    double f = 0.0;
    std::string s;
};

// "boolean `true`", "integer `5`", "floating point `1.0`", "string \"x\"", "sequence", "map",
// "Option value".
std::string found_text(const Found& f);

std::string missing_field_message(const char* field);
std::string invalid_type_message(const Found& found, const std::string& expected);
std::string invalid_value_message(const Found& found, const std::string& expected);
std::string invalid_length_message(std::size_t length, const std::string& expected);
std::string unknown_variant_message(const std::string& text, const std::vector<const char*>& members);

// "struct T" and "struct T with N elements".
std::string struct_expected(const char* type_name);
std::string struct_with_elements_expected(const char* type_name, std::size_t fields);

// What the untagged info value reports when no variant fits.
inline constexpr const char* kInfoValueMismatch = "data did not match any variant of untagged enum InfoValue";
// What the association-list reader expects where a list of pairs should stand.
inline constexpr const char* kTupleMapExpected =
    "failed to parse sparse var values -- key must be a tuple of unsigned integers";

}  // namespace quenlith::model::exp
