#pragma once
// Free-form run and set information: a closed, untagged value much like a JSON value, and maps from a
// text to such values. Values are built only by the conversions from Python, which bound their depth
// (kMaxInfoDepth), so the recursive copy, comparison, text and destruction below stay within the stack.
#include <cstdint>
#include <string>
#include <vector>

#include "model/experimental/name_map.hpp"

namespace quenlith::model::exp {

// The deepest nesting of lists and maps that the conversions accept: shallow enough that the recursive
// copy, comparison, text and destruction of such a value fit a thread with a small (256 KiB) stack.
inline constexpr int kMaxInfoDepth = 500;

struct InfoValue {
    enum class Kind : std::uint8_t { Null, String, Int, Float, List, Map };
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double f = 0.0;
    std::string text;
    std::vector<InfoValue> list;
    // A Map's entries: keys[k] names values[k].
    std::vector<std::string> keys;
    std::vector<InfoValue> values;

    static InfoValue null() { return InfoValue{}; }
    static InfoValue string(std::string s) {
        InfoValue v;
        v.kind = Kind::String;
        v.text = std::move(s);
        return v;
    }
    static InfoValue integer(std::int64_t x) {
        InfoValue v;
        v.kind = Kind::Int;
        v.i = x;
        return v;
    }
    static InfoValue floating(double x) {
        InfoValue v;
        v.kind = Kind::Float;
        v.f = x;
        return v;
    }
};

using InfoMap = NameMap<InfoValue>;

// Same variant and equal payloads; floats by IEEE equality; map entries regardless of order.
bool info_values_equal(const InfoValue& a, const InfoValue& b);
bool info_maps_equal(const InfoMap& a, const InfoMap& b);

// "null", "\"text\"" (unescaped), decimal ints, the float text, "[...]", "{...}" (map entries in their
// own order).
void append_info_value_text(std::string& out, const InfoValue& v);
// The entries of an info map sorted by key, each "\"key\": value", joined by ", " (no braces).
void append_info_map_entries(std::string& out, const InfoMap& m);

}  // namespace quenlith::model::exp
