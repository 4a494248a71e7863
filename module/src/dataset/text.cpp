/*
 * Holds the out-of-line text helpers: a UTF-8 check with an eight-byte ASCII fast path, a
 * White_Space skipper built on white_space_length, the two integer field parsers, and the
 * user-facing texts of their failure kinds. The parsers write `out` only on success, so the
 * caller's value is left untouched on any error.
 */
#include "dataset/text.hpp"

#include <cstring>
#include <limits>

namespace quenlith::dataset {

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Fast path over runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            // memcpy reads the word without any alignment demand. A byte with its top bit set
            // makes the mask nonzero and hands control to the byte-wise checks.
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p >= end) break;
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        std::size_t n;
        // The lead byte narrows the second byte's range. After 0xE0 the second byte must be at
        // least 0xA0, so E0 9F BF, an overlong form, fails while E0 A0 80 passes.
        unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // The length is checked before any continuation byte is read, so a cut sequence at the end
        // fails instead of reading past the text.
        if (static_cast<std::size_t>(end - p) < n) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (std::size_t k = 2; k < n; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        p += n;
    }
    return true;
}

std::size_t skip_white_space(std::string_view s, std::size_t pos) {
    while (pos < s.size()) {
        const std::size_t w = white_space_length(s, pos);
        if (w == 0) break;
        pos += w;
    }
    return pos;
}

IntParseError parse_u64(std::string_view s, std::uint64_t& out) {
    if (s.empty()) return IntParseError::Empty;
    if (s[0] == '+') {
        s.remove_prefix(1);
        if (s.empty()) return IntParseError::InvalidDigit;
    }
    std::uint64_t v = 0;
    for (char c : s) {
        if (!is_digit(c)) return IntParseError::InvalidDigit;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // The test comes before the multiply, so v * 10 + d never wraps. For
        // "18446744073709551616" the last step has v 1844674407370955161 and d 6, which is above
        // (max - 6) / 10 = 1844674407370955160, so it is PosOverflow.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return IntParseError::PosOverflow;
        v = v * 10 + d;
    }
    out = v;
    return IntParseError::None;
}

IntParseError parse_i32(std::string_view s, std::int32_t& out) {
    if (s.empty()) return IntParseError::Empty;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        s.remove_prefix(1);
        if (s.empty()) return IntParseError::InvalidDigit;
    }
    // The 64-bit accumulator cannot overflow, because the check after each digit stops it near ten
    // times the 32-bit limit. "-2147483648" passes; "2147483648" is PosOverflow.
    std::int64_t v = 0;
    for (char c : s) {
        if (!is_digit(c)) return IntParseError::InvalidDigit;
        v = v * 10 + (c - '0');
        if (!neg && v > std::numeric_limits<std::int32_t>::max()) return IntParseError::PosOverflow;
        if (neg && -v < std::numeric_limits<std::int32_t>::min()) return IntParseError::NegOverflow;
    }
    out = static_cast<std::int32_t>(neg ? -v : v);
    return IntParseError::None;
}

const char* int_parse_error_text(IntParseError e) {
    switch (e) {
    case IntParseError::Empty: return "cannot parse integer from empty string";
    case IntParseError::InvalidDigit: return "invalid digit found in string";
    case IntParseError::PosOverflow: return "number too large to fit in target type";
    case IntParseError::NegOverflow: return "number too small to fit in target type";
    case IntParseError::None: break;
    }
    // None maps to an empty text.
    return "";
}

const char* float_parse_error_text(FloatParseError e) {
    switch (e) {
    case FloatParseError::Empty: return "cannot parse float from empty string";
    case FloatParseError::Invalid: return "invalid float literal";
    case FloatParseError::None: break;
    }
    return "";
}

}  // namespace quenlith::dataset
