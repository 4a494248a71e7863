/*
 * Appends compact JSON leaves to a caller's buffer: escaped strings, object keys, unsigned
 * integers, doubles through fmt_json_double, optional doubles as null when absent, and
 * comma-separated arrays of numbers.
 */
#include "model/json/writer.hpp"

#include <charconv>

#include "model/core/float_text.hpp"

namespace quenlith::model::json {

void write_string(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Unescaped bytes are copied in one append per run rather than one per character; `run` moves
    // past each byte that needed an escape.
    std::size_t run = 0;  // start of the pending unescaped run
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The cast to unsigned char keeps UTF-8 bytes (0x80 and up) on this path, so they pass
        // through unchanged.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    // Flushes the run after the last escaped byte, or the whole text when nothing needed escaping.
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

void write_key(std::string& out, std::string_view key) {
    write_string(out, key);
    out += ':';
}

void write_u64(std::string& out, std::uint64_t v) {
    // The largest uint64 has 20 decimal digits, so 24 bytes always hold it and to_chars cannot run
    // out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void write_double(std::string& out, double v) { fmt_json_double(out, v); }

void write_optional_double(std::string& out, const std::optional<double>& v) {
    if (v) {
        write_double(out, *v);
    } else {
        out += "null";
    }
}

void write_u64_array(std::string& out, const std::vector<std::uint64_t>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        write_u64(out, values[i]);
    }
    out += ']';
}

void write_double_array(std::string& out, const double* values, std::size_t n) {
    out += '[';
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ',';
        write_double(out, values[i]);
    }
    out += ']';
}

}  // namespace quenlith::model::json
