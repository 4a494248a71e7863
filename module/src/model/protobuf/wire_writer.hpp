#pragma once
// Appends proto3 fields to a byte buffer. The caller decides what is left out: proto3 leaves fields at
// their default value off the wire, but a present message (even an empty one) and an explicitly
// present optional field are written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <protozero/varint.hpp>

#include "model/protobuf/plain_array.hpp"
#include "model/protobuf/schema.hpp"

namespace quenlith::model::protobuf {

// A growable byte buffer written through raw pointers: a field costs one capacity check, not one per
// byte.
class ByteBuffer {
public:
    std::size_t size() const { return bytes_.size(); }
    std::string_view view() const { return {bytes_.data(), bytes_.size()}; }
    void clear() { bytes_.clear(); }
    // Room for n more bytes at the end; the caller writes there, then commits what it wrote.
    char* room(std::size_t n) { return bytes_.room(n); }
    void commit(std::size_t n) { bytes_.commit(n); }
    void append(std::string_view data) {
        if (data.empty()) return;
        std::memcpy(room(data.size()), data.data(), data.size());
        commit(data.size());
    }

private:
    PlainArray<char> bytes_;
};

// The longest varint, and the longest key and varint together.
inline constexpr std::size_t kMaxVarint = 10, kMaxVarintField = 2 * kMaxVarint;

inline std::uint64_t field_key(std::uint32_t field, WireType type) {
    return (std::uint64_t{field} << 3) | static_cast<std::uint64_t>(type);
}

class WireWriter {
public:
    explicit WireWriter(ByteBuffer& out) : out_(out) {}

    // A varint field, written whatever its value.
    [[gnu::always_inline]] void varint(std::uint32_t field, std::uint64_t value) {
        char* p = out_.room(kMaxVarintField);
        int n = protozero::add_varint_to_buffer(p, field_key(field, WireType::Varint));
        n += protozero::add_varint_to_buffer(p + n, value);
        out_.commit(static_cast<std::size_t>(n));
    }
    // A varint field, left out when it is 0.
    void varint_if_set(std::uint32_t field, std::uint64_t value) {
        if (value != 0) varint(field, value);
    }
    // The key and length of a length-delimited field whose bytes the caller appends next.
    void length_prefix(std::uint32_t field, std::size_t length) {
        char* p = out_.room(kMaxVarintField);
        int n = protozero::add_varint_to_buffer(p, field_key(field, WireType::Length));
        n += protozero::add_varint_to_buffer(p + n, length);
        out_.commit(static_cast<std::size_t>(n));
    }
    // A length-delimited field (a string or an encoded message), written whatever its length.
    void bytes(std::uint32_t field, std::string_view data) {
        length_prefix(field, data.size());
        out_.append(data);
    }
    // A string field, left out when it is empty.
    void string_if_set(std::uint32_t field, std::string_view text) {
        if (!text.empty()) bytes(field, text);
    }
    // A packed repeated uint64 field, left out when it has no elements.
    void packed(std::uint32_t field, const std::uint64_t* values, std::size_t count) {
        if (count == 0) return;
        std::size_t length = 0;
        for (std::size_t i = 0; i < count; ++i) length += protozero::length_of_varint(values[i]);
        length_prefix(field, length);
        char* p = out_.room(length);
        for (std::size_t i = 0; i < count; ++i) p += protozero::add_varint_to_buffer(p, values[i]);
        out_.commit(length);
    }

private:
    ByteBuffer& out_;
};

}  // namespace quenlith::model::protobuf
