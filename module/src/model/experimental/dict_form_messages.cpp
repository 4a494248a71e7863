/*
 * Builds the error texts of the dict-form reader. found_text renders the value met by its kind.
 * The message builders join that with the caller's expected text, and struct_expected and
 * struct_with_elements_expected supply common expected texts. Strings met are quoted and escaped,
 * and floats always show a point or a non-finite name.
 */
#include "model/experimental/dict_form_messages.hpp"

#include <cmath>
#include <cstdio>

#include "model/core/float_text.hpp"

namespace quenlith::model::exp {

namespace {

// A text as a quoted, escaped literal: quotes, backslashes and control characters escaped.
std::string escaped(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[12];
                std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string found_text(const Found& f) {
    using K = Found::Kind;
    switch (f.kind) {
    case K::Bool: return std::string("boolean `") + (f.b ? "true" : "false") + "`";
    case K::Int: return "integer `" + std::to_string(f.i) + "`";
    case K::Float: {
        std::string t;
        ::quenlith::model::fmt_plain_double(t, f.f);
        // fmt_plain_double writes integral values without a fraction and never uses an exponent,
        // so 1.0 comes out "1" and becomes "1.0", and 1e20 gains ".0" after its 21 digits; "inf"
        // and "NaN" stay as they are.
        if (std::isfinite(f.f) && t.find('.') == std::string::npos) t += ".0";
        return "floating point `" + t + "`";
    }
    case K::Str: return "string " + escaped(f.s);
    case K::Sequence: return "sequence";
    case K::Map: return "map";
    case K::None: return "Option value";
    }
    // Reached only for a kind value outside the enumerators, which is reported like None.
    return "Option value";
}

std::string missing_field_message(const char* field) { return std::string("missing field `") + field + "`"; }

std::string invalid_type_message(const Found& found, const std::string& expected) {
    return "invalid type: " + found_text(found) + ", expected " + expected;
}

std::string invalid_value_message(const Found& found, const std::string& expected) {
    return "invalid value: " + found_text(found) + ", expected " + expected;
}

std::string invalid_length_message(std::size_t length, const std::string& expected) {
    return "invalid length " + std::to_string(length) + ", expected " + expected;
}

std::string unknown_variant_message(const std::string& text, const std::vector<const char*>& members) {
    // Members are joined as "`a`, `b`"; an empty list leaves the message ending in "one of ".
    std::string m = "unknown variant `" + text + "`, expected one of ";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i) m += ", ";
        m += '`';
        m += members[i];
        m += '`';
    }
    return m;
}

std::string struct_expected(const char* type_name) { return std::string("struct ") + type_name; }

std::string struct_with_elements_expected(const char* type_name, std::size_t fields) {
    return std::string("struct ") + type_name + " with " + std::to_string(fields) + " elements";
}

}  // namespace quenlith::model::exp
