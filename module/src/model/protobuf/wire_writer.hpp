#pragma once
// Appends proto3 fields to a byte buffer. The caller decides what is left out: proto3 leaves fields at
// their default value off the wire, but a present message (even an empty one) and an explicitly
// present optional field are written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <protozero/buffer_string.hpp>
#include <protozero/varint.hpp>

#include "model/protobuf/schema.hpp"

namespace quenlith::model::protobuf {

class WireWriter {
public:
    explicit WireWriter(std::string& out) : out_(out) {}

    void key(std::uint32_t field, WireType type) {
        protozero::add_varint_to_buffer(&out_, (std::uint64_t{field} << 3) | static_cast<std::uint64_t>(type));
    }
    // A varint field, written whatever its value.
    void varint(std::uint32_t field, std::uint64_t value) {
        key(field, WireType::Varint);
        protozero::add_varint_to_buffer(&out_, value);
    }
    // A varint field, left out when it is 0.
    void varint_if_set(std::uint32_t field, std::uint64_t value) {
        if (value != 0) varint(field, value);
    }
    // A length-delimited field (a string or an encoded message), written whatever its length.
    void bytes(std::uint32_t field, std::string_view data) {
        key(field, WireType::Length);
        protozero::add_varint_to_buffer(&out_, data.size());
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
        key(field, WireType::Length);
        protozero::add_varint_to_buffer(&out_, length);
        for (std::size_t i = 0; i < count; ++i) protozero::add_varint_to_buffer(&out_, values[i]);
    }
    void packed(std::uint32_t field, const std::vector<std::uint64_t>& values) {
        packed(field, values.data(), values.size());
    }

private:
    std::string& out_;
};

}  // namespace quenlith::model::protobuf
