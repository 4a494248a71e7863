#pragma once
// Reads proto3 bytes in two steps. `validate_header` checks a whole buffer against the schema once:
// varints, keys, wire types of known fields, lengths, groups, UTF-8 of strings and the nesting depth;
// on its way it records the node tables of the expression messages (`NodeTables`).
// Only then are values read, through `Spans` and `for_each_field`, which can no longer fail and so
// check nothing again: a message is the list of the byte spans of all its occurrences (proto3 merges
// a message field that occurs more than once), and reading a field walks them in order, so the last
// occurrence of a scalar wins and repeated fields append.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/protobuf/schema.hpp"

namespace quenlith::model::protobuf {

// The node tables of the Expr and ForallList messages of a buffer, recorded by the validation pass
// (which walks every node anyway), so that reading them walks the tables no second time.
class NodeTables {
public:
    // The nodes of one occurrence of such a message, in order, and (Expr only) its last root id.
    struct Table {
        std::span<const std::string_view> nodes;
        std::optional<std::uint64_t> root_id;
    };

    // The table of the occurrence whose bytes these are: a message is found by where its bytes begin
    // (no two length-delimited fields begin at the same byte). Only occurrences that the validation
    // pass recorded are asked for.
    Table find(std::string_view occurrence) const;

    // Recording, by the validation pass: the messages open in the order of their bytes, and each
    // one's nodes and root id are given before it closes and the next one opens.
    void open(const char* start, std::size_t bytes) {
        // Room for a node per eight bytes (few nodes take fewer) is made at once, so that the table is
        // seldom moved while it grows; growing geometrically, so that many small messages cost no
        // more; at most 2^20 nodes ahead, so that a message of long strings reserves little.
        const std::size_t room = nodes_.size() + std::min<std::size_t>(bytes / 8, std::size_t{1} << 20);
        if (room > nodes_.capacity()) nodes_.reserve(std::max(room, 2 * nodes_.capacity()));
        messages_.push_back({start, nodes_.size(), nodes_.size(), 0, false});
    }
    void add_node(std::string_view node) { nodes_.push_back(node); }
    void set_root(std::uint64_t id) {
        messages_.back().root_id = id;
        messages_.back().has_root = true;
    }
    void close() { messages_.back().end = nodes_.size(); }
    void clear() {
        nodes_.clear();
        messages_.clear();
    }

private:
    struct Message {
        const char* start;
        std::size_t begin;
        std::size_t end;
        std::uint64_t root_id;
        bool has_root;
    };
    std::vector<std::string_view> nodes_;
    std::vector<Message> messages_;  // by increasing start
};

// Whether the bytes are one well-formed Header message of the schema (unknown fields are skipped).
// On success, `tables` holds the node tables of every Expr and ForallList message in the buffer.
bool validate_header(std::string_view bytes, NodeTables& tables);

// The occurrences of one (possibly merged) message. Empty: the message is present with no fields;
// use `std::optional<Spans>` where presence matters.
class Spans {
public:
    Spans() = default;
    explicit Spans(std::string_view first) { add(first); }
    void add(std::string_view s) {
        if (count_ == 0) first_ = s;
        else more_.push_back(s);
        ++count_;
    }
    void clear() {
        count_ = 0;
        more_.clear();
    }
    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t i) const { return i == 0 ? first_ : more_[i - 1]; }

private:
    std::string_view first_;
    std::vector<std::string_view> more_;
    std::size_t count_ = 0;
};

// One field of a validated message. The number and the wire type are written apart and kept apart:
// next to each other, a compiler reads them back as one word, which waits on the two separate stores.
struct Field {
    std::uint32_t number = 0;
    std::uint64_t varint = 0;    // Varint fields
    std::string_view bytes;      // Length fields
    WireType type = WireType::Varint;
};

namespace detail {

// A varint of validated bytes: it is known to end within them and to fit 64 bits.
inline std::uint64_t validated_varint(const char*& p) {
    std::uint64_t v = static_cast<std::uint8_t>(*p++);
    if (v < 0x80) return v;
    v &= 0x7F;
    for (unsigned shift = 7;; shift += 7) {
        const auto b = static_cast<std::uint8_t>(*p++);
        v |= std::uint64_t{b & 0x7Fu} << shift;
        if (b < 0x80) return v;
    }
}

// Skips a validated field of wire type Fixed64, Fixed32 or StartGroup (an unknown field).
void skip_validated(const char*& p, const char* end, std::uint32_t field, WireType type);

}  // namespace detail

// The walk under the readers of validated bytes: on_varint(number, value) for each Varint field and
// on_length(number, bytes) for each Length field, in order; other wire types only occur in unknown
// fields and are skipped.
template <class OnVarint, class OnLength>
void walk_fields(std::string_view bytes, OnVarint&& on_varint, OnLength&& on_length) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const std::uint64_t key = detail::validated_varint(p);
        const auto number = static_cast<std::uint32_t>(key >> 3);
        const auto type = static_cast<WireType>(key & 7);
        if (type == WireType::Varint) {
            on_varint(number, detail::validated_varint(p));
        } else if (type == WireType::Length) {
            const auto n = static_cast<std::size_t>(detail::validated_varint(p));
            const std::string_view value(p, n);
            p += n;
            on_length(number, value);
        } else {
            detail::skip_validated(p, end, number, type);
        }
    }
}

// Calls f(field) for each Varint and Length field of validated bytes, in order.
template <class F>
void for_each_field(std::string_view bytes, F&& f) {
    walk_fields(
        bytes,
        [&](std::uint32_t number, std::uint64_t v) {
            const Field field{number, v, {}, WireType::Varint};
            f(field);
        },
        [&](std::uint32_t number, std::string_view value) {
            const Field field{number, 0, value, WireType::Length};
            f(field);
        });
}

// The same over every occurrence of a (merged) message.
template <class F>
void for_each_field(const Spans& spans, F&& f) {
    for (std::size_t i = 0; i < spans.size(); ++i) for_each_field(spans[i], f);
}

// The low 32 bits of an enumeration's varint (proto3 enums are 32-bit).
inline std::uint32_t enum_value(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

// The packed or unpacked elements of a repeated uint64 field, appended to `out`.
inline void append_uint64s(const Field& f, std::vector<std::uint64_t>& out) {
    if (f.type == WireType::Varint) {
        out.push_back(f.varint);
        return;
    }
    const char* p = f.bytes.data();
    const char* const end = p + f.bytes.size();
    while (p < end) out.push_back(detail::validated_varint(p));
}

}  // namespace quenlith::model::protobuf
