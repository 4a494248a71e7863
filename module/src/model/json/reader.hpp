#pragma once
// A streaming (pull) JSON reader: the caller walks the text token by token and reads straight into
// its own values, so no tree is ever built. Every failure is a ValueError whose text is the message
// followed by " at line L column C" (both counted from 1; the column in bytes).
//
// Reading {"a":[1,2],"b":null} into a map of lists:
//
//   Reader r(text);
//   QL_TRY(r.begin_object("a map"));
//   std::string key;
//   for (;;) {
//       QL_TRY_ASSIGN(bool more, r.next_key(key));
//       if (!more) break;
//       if (r.peek() == Reader::Token::Null) { QL_TRY(r.skip_value()); continue; }
//       QL_TRY(r.begin_array("a sequence"));
//       for (;;) {
//           QL_TRY_ASSIGN(bool item, r.next_element());
//           if (!item) break;
//           QL_TRY_ASSIGN(double v, r.read_double());
//       }
//       QL_TRY(r.end_array());
//   }
//   QL_TRY(r.end_object());
//   QL_TRY(r.finish());   // only whitespace may follow
//
// At most kMaxDepth arrays and objects may be open at once ("recursion limit exceeded").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/core/result.hpp"

namespace quenlith::model::json {

// The short names of leaf kinds in "expected ..." texts.
inline constexpr const char* kU64 = "u64";
inline constexpr const char* kUsize = "usize";
inline constexpr const char* kU8 = "u8";
inline constexpr const char* kF64 = "f64";

class Reader {
public:
    static constexpr int kMaxDepth = 127;

    enum class Token { Object, Array, String, Number, Bool, Null, End, Other };

    explicit Reader(std::string_view text) : text_(text) {}

    // The kind of the next value (whitespace skipped; nothing consumed).
    Token peek();
    // Whether the next character (after whitespace) is c; nothing consumed.
    bool next_is(char c);

    // Objects. begin_object consumes "{" or fails with "invalid type: <found>, expected <expected>".
    // next_key reads the next member's key and its ":" (true), or stops before "}" (false).
    // end_object consumes the "}" that next_key stopped at.
    Status begin_object(std::string_view expected);
    Result<bool> next_key(std::string& key);
    Status end_object();

    // Arrays. next_element is true when a value follows, false before "]"; end_array consumes the
    // "]" and refuses a further element ("trailing characters") or a dangling comma.
    Status begin_array(std::string_view expected);
    Result<bool> next_element();
    Status end_array();

    // Leaves. Integers are accepted where a double is expected.
    Result<double> read_double();
    Result<std::optional<double>> read_optional_double();  // null: absent
    // An integer from 0 to max: "invalid value: integer `-1`, expected <kind>" when out of range,
    // "invalid type: ..." for anything else.
    Result<std::uint64_t> read_unsigned(std::uint64_t max, const char* kind);
    Result<std::string> read_string(std::string_view expected = "a string");
    // Arrays of leaves, appended to `out`.
    Status read_double_list(std::vector<double>& out);
    Status read_unsigned_list(std::vector<std::uint64_t>& out, std::uint64_t max, const char* kind);
    // Reads (and drops) any value.
    Status skip_value();
    // Only whitespace may remain.
    Status finish();

    // Errors positioned at the next unread character, or at the last one read.
    Error error_at_next(std::string_view message);
    Error error_at_last(std::string_view message);
    // "invalid type: <what the next value is>, expected <expected>" (the value is read to describe it).
    Error invalid_type(std::string_view expected);

private:
    struct Number {
        bool is_integer = false;
        bool negative = false;
        std::uint64_t magnitude = 0;  // integers
        double value = 0.0;           // every number
    };

    void skip_ws();
    bool at_end() const { return pos_ >= text_.size(); }
    char cur() const { return text_[pos_]; }
    Error error_at(std::size_t consumed, std::string_view message);
    Status enter();
    Result<Number> parse_number();
    Status parse_string(std::string& out);
    Status parse_ident(std::string_view rest);
    std::string describe(const Number& n);

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool first_ = true;  // the next member / element is the first of its container
};

}  // namespace quenlith::model::json
