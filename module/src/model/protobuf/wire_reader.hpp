#pragma once
// Reads proto3 bytes in two steps. `validate_header` checks a whole buffer against the schema once:
// varints, keys, wire types of known fields, lengths, groups, UTF-8 of strings and the nesting depth.
// Only then are values read, through `Spans` and `FieldCursor`, which can no longer fail: a message is
// the list of the byte spans of all its occurrences (proto3 merges a message field that occurs more
// than once), and reading a field walks them in order, so the last occurrence of a scalar wins and
// repeated fields append.
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/protobuf/schema.hpp"

namespace quenlith::model::protobuf {

// Whether the bytes are one well-formed Header message of the schema (unknown fields are skipped).
bool validate_header(std::string_view bytes);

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

// One field of a validated message.
struct Field {
    std::uint32_t number = 0;
    WireType type = WireType::Varint;
    std::uint64_t varint = 0;    // Varint fields
    std::string_view bytes;      // Length fields
};

// Walks the fields of every occurrence of a validated message, in order.
class FieldCursor {
public:
    explicit FieldCursor(const Spans& spans) : spans_(spans) {}
    bool next(Field& f);

private:
    const Spans& spans_;
    std::size_t span_ = 0;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    bool started_ = false;
};

// The low 32 bits of an enumeration's varint (proto3 enums are 32-bit).
inline std::uint32_t enum_value(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

// The packed or unpacked elements of a repeated uint64 field, appended to `out`.
void append_uint64s(const Field& f, std::vector<std::uint64_t>& out);

}  // namespace quenlith::model::protobuf
