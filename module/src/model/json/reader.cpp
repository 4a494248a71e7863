/*
 * Pulls JSON values out of a text one token at a time, with pos_ as the single cursor that every
 * method moves forward and depth_ and first_ tracking the open containers. Callers pair
 * begin_object, a loop of next_key and end_object, or begin_array, a loop of next_element and
 * end_array, and read each member with a leaf reader or skip_value. The begin calls check the kind
 * with peek, and enter consumes the bracket. parse_number scans numbers into an exact 64-bit
 * magnitude when possible and a double otherwise, and parse_string unescapes strings into UTF-8.
 * Every failure goes through error_at, which turns a byte offset into a line and a column.
 */
#include "model/json/reader.hpp"

#include <charconv>
#include <cstdint>
#include <string>

#include "model/core/decimal_text.hpp"
#include "model/core/float_text.hpp"

namespace quenlith::model::json {

namespace {

// Only the four whitespace characters JSON allows; a form feed or vertical tab stops the skip and
// then reads as Token::Other.
bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns -1 for anything that is not a hex digit, which hex4 turns into an "invalid escape"
// error.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes a code point as one to four UTF-8 bytes; for example U+00E9 (233) gives 0xC0 | (233 >>
// 6) = 0xC3, then 0x80 | (233 & 0x3F) = 0xA9. parse_string passes nothing above 0x10FFFF, the
// largest value a surrogate pair can form.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

void Reader::skip_ws() {
    while (!at_end() && is_ws(cur())) ++pos_;
}

Error Reader::error_at(std::size_t consumed, std::string_view message) {
    if (consumed > text_.size()) consumed = text_.size();
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < consumed; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    std::string m(message);
    m += " at line " + std::to_string(line) + " column " + std::to_string(consumed - line_start);
    return value_error(std::move(m));
}

Error Reader::error_at_next(std::string_view message) { return error_at(pos_ + 1, message); }
Error Reader::error_at_last(std::string_view message) { return error_at(pos_, message); }

// Classifies by the first character only: a 't' counts as Token::Bool even if "true" does not
// follow, and parse_ident reports that later.
Reader::Token Reader::peek() {
    skip_ws();
    if (at_end()) return Token::End;
    switch (cur()) {
    case '{': return Token::Object;
    case '[': return Token::Array;
    case '"': return Token::String;
    case 't':
    case 'f': return Token::Bool;
    case 'n': return Token::Null;
    default: return (cur() == '-' || is_digit(cur())) ? Token::Number : Token::Other;
    }
}

bool Reader::next_is(char c) {
    skip_ws();
    return !at_end() && cur() == c;
}

// The depth is checked before it grows, so at most kMaxDepth containers are open and skip_value's
// recursion stays within that bound. The opening bracket is consumed here, and the first member
// needs no comma before it.
Status Reader::enter() {
    if (depth_ >= kMaxDepth) return error_at_next("recursion limit exceeded");
    ++depth_;
    ++pos_;
    first_ = true;
    return ok_status();
}

Status Reader::begin_object(std::string_view expected) {
    if (peek() != Token::Object) return invalid_type(expected);
    return enter();
}

// Returns false without consuming the "}", which is left to end_object. After the first member a
// comma is required, and a "}" right after it is a trailing comma. The key is cleared first
// because parse_string appends.
Result<bool> Reader::next_key(std::string& key) {
    skip_ws();
    if (at_end()) return error_at_last("EOF while parsing an object");
    if (cur() == '}') return false;
    if (!first_) {
        if (cur() != ',') return error_at_next("expected `,` or `}`");
        ++pos_;
        skip_ws();
        if (at_end()) return error_at_last("EOF while parsing a value");
        if (cur() == '}') return error_at_next("trailing comma");
    }
    first_ = false;
    if (cur() != '"') return error_at_next("key must be a string");
    key.clear();
    QL_TRY(parse_string(key));
    skip_ws();
    if (at_end()) return error_at_last("EOF while parsing an object");
    if (cur() != ':') return error_at_next("expected `:`");
    ++pos_;
    return true;
}

Status Reader::end_object() {
    skip_ws();
    if (at_end()) return error_at_last("EOF while parsing an object");
    if (cur() != '}') return error_at_next("expected `,` or `}`");
    ++pos_;
    --depth_;
    // The closed object was itself a value of any enclosing container, so that container's next
    // member must follow a comma; one flag is enough because closing always returns to a container
    // that has just had a value.
    first_ = false;
    return ok_status();
}

Status Reader::begin_array(std::string_view expected) {
    if (peek() != Token::Array) return invalid_type(expected);
    return enter();
}

Result<bool> Reader::next_element() {
    skip_ws();
    if (at_end()) return error_at_last("EOF while parsing a list");
    if (cur() == ']') return false;
    if (!first_) {
        if (cur() != ',') return error_at_next("expected `,` or `]`");
        ++pos_;
        skip_ws();
        if (at_end()) return error_at_last("EOF while parsing a value");
        if (cur() == ']') return error_at_next("trailing comma");
    }
    first_ = false;
    return true;
}

Status Reader::end_array() {
    skip_ws();
    if (at_end()) return error_at_last("EOF while parsing a list");
    // A comma here means the caller stopped reading before the array ended, as with a fixed-length
    // tuple. "[1,2,]" is still reported as a trailing comma, and a further element as trailing
    // characters.
    if (cur() == ',') {
        ++pos_;
        skip_ws();
        if (!at_end() && cur() == ']') return error_at_next("trailing comma");
        return error_at_next("trailing characters");
    }
    if (cur() != ']') return error_at_next("trailing characters");
    ++pos_;
    --depth_;
    first_ = false;
    return ok_status();
}

// Compares the remaining letters one at a time, so "nil" fails with "expected ident" at the 'i'
// and "nul" at the end of text fails with an EOF error.
Status Reader::parse_ident(std::string_view rest) {
    // The first letter is already consumed.
    for (char c : rest) {
        if (at_end()) return error_at_last("EOF while parsing a value");
        if (cur() != c) return error_at_next("expected ident");
        ++pos_;
    }
    return ok_status();
}

// Follows the JSON number grammar: an optional minus, then a lone 0 or a digit run that does not
// start with 0, then an optional fraction and exponent. Any fraction or exponent makes the number
// a double even when its value is whole, so neither "1e2" nor "1.0" is an integer.
Result<Reader::Number> Reader::parse_number() {
    Number n;
    const std::size_t start = pos_;
    if (cur() == '-') {
        n.negative = true;
        ++pos_;
    }
    if (at_end()) return error_at_last("EOF while parsing a value");
    if (!is_digit(cur())) return error_at_next("invalid number");
    bool overflow = false;
    if (cur() == '0') {
        ++pos_;
        // A leading zero may not be followed by a digit, so "01" fails at the 1.
        if (!at_end() && is_digit(cur())) return error_at_next("invalid number");
    } else {
        while (!at_end() && is_digit(cur())) {
            const std::uint64_t d = static_cast<std::uint64_t>(cur() - '0');
            // Checked before multiplying so the magnitude never wraps: at 1844674407370955161, a
            // digit of 6 or more sets overflow, and later digits are consumed but not added.
            if (n.magnitude > (UINT64_MAX - d) / 10) overflow = true;
            else n.magnitude = n.magnitude * 10 + d;
            ++pos_;
        }
    }
    bool fraction = false;
    if (!at_end() && cur() == '.') {
        fraction = true;
        ++pos_;
        if (at_end()) return error_at_last("EOF while parsing a value");
        if (!is_digit(cur())) return error_at_next("invalid number");
        while (!at_end() && is_digit(cur())) ++pos_;
    }
    if (!at_end() && (cur() == 'e' || cur() == 'E')) {
        fraction = true;
        ++pos_;
        if (!at_end() && (cur() == '+' || cur() == '-')) ++pos_;
        if (at_end()) return error_at_last("EOF while parsing a value");
        if (!is_digit(cur())) return error_at_next("invalid number");
        while (!at_end() && is_digit(cur())) ++pos_;
    }
    // A negative integer must fit 64 signed bits to stay an integer; larger ones become doubles.
    const bool fits = !overflow && (!n.negative || n.magnitude <= (std::uint64_t{1} << 63));
    // With the limit 2^63, "-9223372036854775808" stays an integer, while "-9223372036854775809"
    // goes through from_chars as a double.
    n.is_integer = !fraction && fits;
    if (n.is_integer) {
        n.value = n.negative ? -static_cast<double>(n.magnitude) : static_cast<double>(n.magnitude);
        // "-0" keeps its sign as -0.0 although its magnitude is 0, and read_unsigned accepts it as
        // 0.
        if (n.negative && n.magnitude == 0) n.value = -0.0;
        return n;
    }
    // from_chars reads the same text whatever the process locale (strtod would take the locale's
    // decimal point and stop at a '.').
    const std::string_view token = text_.substr(start, pos_ - start);
    const char* const end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, n.value);
    // from_chars reports result_out_of_range for values both too large and too small for a double.
    // decimal_overflows, given the text without its sign, decides which case applies; when it
    // returns false, the value becomes a zero with the number's sign.
    if (ec == std::errc::result_out_of_range) {
        const std::string_view magnitude = token.front() == '-' ? token.substr(1) : token;
        if (decimal_overflows(magnitude)) return error_at_last("number out of range");
        n.value = n.negative ? -0.0 : 0.0;
    } else if (ec != std::errc() || ptr != end) {
        return error_at_last("invalid number");
    }
    return n;
}

// Copies runs of plain bytes with one append each, stopping at a quote, a backslash or a control
// byte below 0x20; bytes from 0x80 up are copied unchanged. Escapes are decoded one at a time, and
// the loop ends only at the closing quote or on an error.
Status Reader::parse_string(std::string& out) {
    ++pos_;  // the opening quotation mark
    for (;;) {
        const std::size_t run = pos_;
        while (!at_end() && cur() != '"' && cur() != '\\' && static_cast<unsigned char>(cur()) >= 0x20) ++pos_;
        out.append(text_.data() + run, pos_ - run);
        if (at_end()) return error_at_last("EOF while parsing a string");
        const char c = cur();
        if (c == '"') {
            ++pos_;
            return ok_status();
        }
        if (c != '\\') return error_at_next("control character (\\u0000-\\u001F) found while parsing a string");
        ++pos_;
        if (at_end()) return error_at_last("EOF while parsing a string");
        const char e = cur();
        ++pos_;
        switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            auto hex4 = [&](std::uint32_t& v) -> Status {
                v = 0;
                for (int k = 0; k < 4; ++k) {
                    if (at_end()) return error_at_last("EOF while parsing a string");
                    const int h = hex_value(cur());
                    if (h < 0) return error_at_next("invalid escape");
                    v = v * 16 + static_cast<std::uint32_t>(h);
                    ++pos_;
                }
                return ok_status();
            };
            std::uint32_t cp = 0;
            QL_TRY(hex4(cp));
            // A trailing surrogate cannot start a pair, so it is refused on its own.
            if (cp >= 0xDC00 && cp <= 0xDFFF) return error_at_last("invalid unicode code point");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (pos_ + 1 >= text_.size() || cur() != '\\' || text_[pos_ + 1] != 'u') {
                    if (at_end() || (cur() == '\\' && pos_ + 1 >= text_.size()))
                        return error_at_last("EOF while parsing a string");
                    return error_at_next("unexpected end of hex escape");
                }
                pos_ += 2;
                std::uint32_t low = 0;
                QL_TRY(hex4(low));
                if (low < 0xDC00 || low > 0xDFFF) return error_at_last("lone leading surrogate in hex escape");
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(out, cp);
            break;
        }
        default: return error_at_last("invalid escape");
        }
    }
}

// Checks the value it drops with the same parsers the leaf readers use, so malformed input fails
// here too; containers recurse through enter, which caps the depth.
Status Reader::skip_value() {
    switch (peek()) {
    case Token::End: return error_at_last("EOF while parsing a value");
    case Token::Other: return error_at_next("expected value");
    case Token::Null: ++pos_; return parse_ident("ull");
    case Token::Bool: {
        const bool t = cur() == 't';
        ++pos_;
        return parse_ident(t ? "rue" : "alse");
    }
    case Token::Number: {
        QL_TRY(parse_number());
        return ok_status();
    }
    case Token::String: {
        std::string ignored;
        return parse_string(ignored);
    }
    case Token::Array: {
        QL_TRY(enter());
        for (;;) {
            QL_TRY_ASSIGN(bool more, next_element());
            if (!more) break;
            QL_TRY(skip_value());
        }
        return end_array();
    }
    case Token::Object: {
        QL_TRY(enter());
        std::string key;
        for (;;) {
            QL_TRY_ASSIGN(bool more, next_key(key));
            if (!more) break;
            QL_TRY(skip_value());
        }
        return end_object();
    }
    }
    return ok_status();
}

// A minus sign is shown only for a nonzero magnitude, so "-0" is described as integer `0`.
std::string Reader::describe(const Number& n) {
    std::string s;
    if (n.is_integer) {
        s = "integer `";
        if (n.negative && n.magnitude != 0) s += '-';
        s += std::to_string(n.magnitude);
    } else {
        s = "floating point `";
        fmt_json_double(s, n.value);
    }
    s += '`';
    return s;
}

// Scalars are read in full before the message is built, so the error points at the last character
// of the offending value, and a malformed value reports its own error instead. Objects and arrays
// are not read, and the error points at their bracket.
Error Reader::invalid_type(std::string_view expected) {
    std::string found;
    switch (peek()) {
    case Token::End: return error_at_last("EOF while parsing a value");
    case Token::Other: return error_at_next("expected value");
    case Token::Object: return error_at_next("invalid type: map, expected " + std::string(expected));
    case Token::Array: return error_at_next("invalid type: sequence, expected " + std::string(expected));
    case Token::Null: {
        ++pos_;
        auto st = parse_ident("ull");
        if (!st) return std::move(st).error();
        found = "null";
        break;
    }
    case Token::Bool: {
        const bool t = cur() == 't';
        ++pos_;
        auto st = parse_ident(t ? "rue" : "alse");
        if (!st) return std::move(st).error();
        found = t ? "boolean `true`" : "boolean `false`";
        break;
    }
    case Token::Number: {
        auto n = parse_number();
        if (!n) return std::move(n).error();
        found = describe(*n);
        break;
    }
    case Token::String: {
        std::string s;
        auto st = parse_string(s);
        if (!st) return std::move(st).error();
        found = "string \"" + s + "\"";
        break;
    }
    }
    std::string m = "invalid type: " + found + ", expected ";
    m += expected;
    return error_at_last(m);
}

// Integers come back as the double computed in parse_number, so magnitudes above 2^53 can lose
// their low bits.
Result<double> Reader::read_double() {
    if (peek() != Token::Number) return invalid_type(kF64);
    QL_TRY_ASSIGN(Number n, parse_number());
    return n.value;
}

Result<std::optional<double>> Reader::read_optional_double() {
    if (peek() == Token::Null) {
        ++pos_;
        QL_TRY(parse_ident("ull"));
        return std::optional<double>{};
    }
    QL_TRY_ASSIGN(double v, read_double());
    return std::optional<double>{v};
}

// The number is parsed before the range check, so errors point at its last character. With max
// 255, "300" gives an invalid value error, while "2.5" or "1e2" gives an invalid type error,
// because any fraction or exponent makes a double.
Result<std::uint64_t> Reader::read_unsigned(std::uint64_t max, const char* kind) {
    if (peek() != Token::Number) return invalid_type(kind);
    QL_TRY_ASSIGN(Number n, parse_number());
    if (!n.is_integer) return error_at_last("invalid type: " + describe(n) + ", expected " + kind);
    if ((n.negative && n.magnitude != 0) || n.magnitude > max)
        return error_at_last("invalid value: " + describe(n) + ", expected " + kind);
    return n.magnitude;
}

Result<std::string> Reader::read_string(std::string_view expected) {
    if (peek() != Token::String) return invalid_type(expected);
    std::string s;
    QL_TRY(parse_string(s));
    return s;
}

// Values are appended as they are read, so on failure out keeps the elements read before the bad
// one.
Status Reader::read_double_list(std::vector<double>& out) {
    QL_TRY(begin_array("a sequence"));
    for (;;) {
        QL_TRY_ASSIGN(bool more, next_element());
        if (!more) break;
        QL_TRY_ASSIGN(double v, read_double());
        out.push_back(v);
    }
    return end_array();
}

Status Reader::read_unsigned_list(std::vector<std::uint64_t>& out, std::uint64_t max, const char* kind) {
    QL_TRY(begin_array("a sequence"));
    for (;;) {
        QL_TRY_ASSIGN(bool more, next_element());
        if (!more) break;
        QL_TRY_ASSIGN(std::uint64_t v, read_unsigned(max, kind));
        out.push_back(v);
    }
    return end_array();
}

// Called after the top-level value; anything but whitespace after that value is refused.
Status Reader::finish() {
    skip_ws();
    if (!at_end()) return error_at_next("trailing characters");
    return ok_status();
}

}  // namespace quenlith::model::json
