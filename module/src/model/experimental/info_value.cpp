/*
 * Compares and writes free-form info values. Equality is structural: kinds must match, lists
 * compare in order, and maps compare by key regardless of entry order through key_order and
 * map_payloads_equal. The text writer walks nested lists and maps with its own stack instead of
 * recursion. append_info_map_entries sorts only the top-level keys and leaves nested maps in their
 * own order.
 */
#include "model/experimental/info_value.hpp"

#include <algorithm>

#include "model/core/float_text.hpp"

namespace quenlith::model::exp {

namespace {

// Returns the positions of the keys in key order, without moving the keys: {"b", "a", "c"} gives
// 1, 0, 2.
std::vector<std::size_t> key_order(const std::vector<std::string>& keys) {
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
    return order;
}

bool map_payloads_equal(const InfoValue& a, const InfoValue& b) {
    if (a.keys.size() != b.keys.size()) return false;
    // Keys are unique, so sorted side by side they must match entry by entry.
    std::vector<std::size_t> oa = key_order(a.keys), ob = key_order(b.keys);
    for (std::size_t i = 0; i < oa.size(); ++i) {
        if (a.keys[oa[i]] != b.keys[ob[i]] || !info_values_equal(a.values[oa[i]], b.values[ob[i]])) return false;
    }
    return true;
}

}  // namespace

bool info_values_equal(const InfoValue& a, const InfoValue& b) {
    using K = InfoValue::Kind;
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case K::Null: return true;
    case K::String: return a.text == b.text;
    case K::Int: return a.i == b.i;
    // IEEE equality, so a NaN float never equals itself, while 0.0 equals -0.0.
    case K::Float: return a.f == b.f;
    case K::List:
        if (a.list.size() != b.list.size()) return false;
        for (std::size_t i = 0; i < a.list.size(); ++i)
            if (!info_values_equal(a.list[i], b.list[i])) return false;
        return true;
    case K::Map: return map_payloads_equal(a, b);
    }
    return false;
}

bool info_maps_equal(const InfoMap& a, const InfoMap& b) {
    return name_maps_equal(a, b, [](const InfoValue& x, const InfoValue& y) { return info_values_equal(x, y); });
}

void append_info_value_text(std::string& out, const InfoValue& root) {
    // Written with a stack of its own: the text of a deeply nested value must not depend on how much
    // C++ stack the calling thread has.
    using K = InfoValue::Kind;
    // One list or map whose entries are still being written: the value, and the index of its next
    // entry.
    struct Open {
        const InfoValue* value;
        std::size_t next = 0;
    };
    std::vector<Open> open;
    auto write = [&](const InfoValue& v) {
        switch (v.kind) {
        case K::Null: out += "null"; return;
        case K::String:
            out += '"';
            out += v.text;
            out += '"';
            return;
        case K::Int: out += std::to_string(v.i); return;
        case K::Float: ::quenlith::model::fmt_plain_double(out, v.f); return;
        case K::List: out += '['; break;
        case K::Map: out += '{'; break;
        }
        // Only lists and maps get here, after their opening bracket is written; the loop below
        // writes their entries.
        open.push_back(Open{&v});
    };
    write(root);
    while (!open.empty()) {
        const InfoValue& v = *open.back().value;
        const bool is_list = v.kind == K::List;
        const std::size_t count = is_list ? v.list.size() : v.keys.size();
        // The index is copied and advanced before the entry is written, because write may push
        // onto the stack and move the element that back() refers to.
        const std::size_t i = open.back().next++;
        // For [1, [2]]: the outer entry writes 1 and then pushes the inner list, which writes 2
        // and closes. The outer entry then resumes at index 2 and closes, giving "[1, [2]]".
        if (i == count) {
            out += is_list ? ']' : '}';
            open.pop_back();
            continue;
        }
        if (i) out += ", ";
        if (is_list) {
            write(v.list[i]);
        } else {
            out += '"';
            out += v.keys[i];
            out += "\": ";
            write(v.values[i]);
        }
    }
}

void append_info_map_entries(std::string& out, const InfoMap& m) {
    append_sorted_entries(out, m, [](std::string& o, const InfoValue& v) { append_info_value_text(o, v); });
}

}  // namespace quenlith::model::exp
