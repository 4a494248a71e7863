/*
 * Validates UTF-8, measures the White_Space character at a byte position, and skips a run of such
 * characters. skip_white_space calls white_space_length repeatedly until it returns 0 or the text
 * ends.
 */
#include "dataset/utf8_text.hpp"

namespace quenlith::dataset {

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t k = 0;
    while (k < n) {
        unsigned char b = p[k];
        if (b < 0x80) {
            ++k;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;       // overlong
            else if (b == 0xED) hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;       // overlong
            else if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // A lead byte that promises more bytes than remain fails before any of its continuation
        // bytes is read.
        if (n - k < len) return false;
        if (p[k + 1] < lo || p[k + 1] > hi) return false;
        for (std::size_t c = 2; c < len; ++c)
            if (p[k + c] < 0x80 || p[k + c] > 0xBF) return false;
        k += len;
    }
    return true;
}

std::size_t white_space_length(std::string_view s, std::size_t pos) {
    // pos must not exceed s.size(), or the count of bytes left wraps; pos equal to the size yields
    // 0.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
    const std::size_t left = s.size() - pos;
    if (left == 0) return 0;
    const unsigned char b = p[0];
    // The ASCII separators are tab through carriage return, plus space; any other ASCII byte ends
    // the check.
    if ((b >= 0x09 && b <= 0x0D) || b == 0x20) return 1;
    if (b < 0x80) return 0;
    if (b == 0xC2 && left >= 2 && (p[1] == 0x85 || p[1] == 0xA0)) return 2;  // U+0085, U+00A0
    if (left < 3) return 0;
    if (b == 0xE1 && p[1] == 0x9A && p[2] == 0x80) return 3;  // U+1680
    // In valid text the third byte is a continuation byte of at least 0x80, so the upper test
    // alone covers U+2000 through U+200A.
    if (b == 0xE2 && p[1] == 0x80 && (p[2] <= 0x8A || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF))
        return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    if (b == 0xE2 && p[1] == 0x81 && p[2] == 0x9F) return 3;  // U+205F
    if (b == 0xE3 && p[1] == 0x80 && p[2] == 0x80) return 3;  // U+3000
    return 0;
}

std::size_t skip_white_space(std::string_view s, std::size_t pos) {
    while (pos < s.size()) {
        std::size_t w = white_space_length(s, pos);
        if (w == 0) break;
        pos += w;
    }
    return pos;
}

}  // namespace quenlith::dataset
