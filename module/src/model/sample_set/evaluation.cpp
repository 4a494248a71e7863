/*
 * Compares and formats evaluation results. Equality runs every list of doubles through eq_doubles
 * and compares the index tuples exactly. fmt_evaluation builds both text forms. The repr form adds
 * the per-constraint index tuples and values that the str form leaves out. forall_columns checks
 * that the index tuples of a constraint form a rectangle.
 */
#include "model/sample_set/evaluation.hpp"

#include "model/core/float_text.hpp"
#include "model/core/ieee_equal.hpp"

namespace quenlith::model {

namespace {

// Sizes are compared first, then pairs are walked side by side, so two maps are equal only if they
// hold the same names in the same iteration order.
bool eq_named(const NamedValues& a, const NamedValues& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia->first != ib->first || !eq_doubles(ia->second, ib->second)) return false;
    return true;
}

// A key: double-quoted, with \" \\ \0 \t \r \n, and characters that are not printable as \u{hex}.
void fmt_key(std::string& out, const std::string& s) {
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xF0) { cp = c & 0x07; len = 4; }
        else if (c >= 0xE0) { cp = c & 0x0F; len = 3; }
        else if (c >= 0xC0) { cp = c & 0x1F; len = 2; }
        // A sequence cut short by the end of the key is shortened, so the loop never reads past
        // the string.
        if (i + len > s.size()) len = s.size() - i;
        // For example, bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9, which is printable and is
        // copied through unchanged.
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        switch (cp) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case 0: out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: {
            // Control characters, DEL to the C1 block, and the combining marks are written escaped.
            const bool hidden = cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0x300 && cp < 0x370) ||
                                (cp >= 0x1AB0 && cp < 0x1B00) || (cp >= 0x1DC0 && cp < 0x1E00) ||
                                (cp >= 0x20D0 && cp < 0x2100) || (cp >= 0xFE20 && cp < 0xFE30) || cp == 0xAD ||
                                (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
                                (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
            if (hidden) {
                static constexpr char kHex[] = "0123456789abcdef";
                std::string h;
                std::uint32_t v = cp;
                do {
                    h.insert(h.begin(), kHex[v & 0xF]);
                    v >>= 4;
                } while (v);
                out += "\\u{" + h + "}";
            } else {
                // The original bytes of the sequence are copied, not a re-encoding of cp.
                out.append(s, i, len);
            }
        }
        }
        i += len;
    }
    out += '"';
}

void fmt_doubles(std::string& out, const std::vector<double>& v) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        fmt_debug_double(out, v[i]);
    }
    out += ']';
}

// Entries are written in the map's iteration order, joined by ", ", with every key escaped by
// fmt_key.
template <class Map, class F>
void fmt_map(std::string& out, const Map& m, F&& value) {
    out += '{';
    bool first = true;
    for (const auto& [k, v] : m) {
        if (!first) out += ", ";
        first = false;
        fmt_key(out, k);
        out += ": ";
        value(v);
    }
    out += '}';
}

void fmt_named(std::string& out, const NamedValues& m) {
    fmt_map(out, m, [&](const std::vector<double>& v) { fmt_doubles(out, v); });
}

void fmt_forall(std::string& out, const std::map<std::string, IndexTuples>& m) {
    // Each tuple becomes a nested list, e.g. tuples (0,1) and (2,3) give [[0, 1], [2, 3]].
    fmt_map(out, m, [&](const IndexTuples& tuples) {
        out += '[';
        for (std::size_t i = 0; i < tuples.size(); ++i) {
            if (i) out += ", ";
            out += '[';
            for (std::size_t k = 0; k < tuples[i].size(); ++k) {
                if (k) out += ", ";
                out += std::to_string(tuples[i][k]);
            }
            out += ']';
        }
        out += ']';
    });
}

std::string fmt_evaluation(const Evaluation& e, bool full) {
    std::string out = "Evaluation(energy=";
    fmt_doubles(out, e.energy);
    out += ", objective=";
    fmt_doubles(out, e.objective);
    out += ", constraint_violations=";
    fmt_named(out, e.constraint_violations);
    // Only the repr form includes constraint_forall and constraint_values. Penalty comes last in
    // both forms.
    if (full) {
        out += ", constraint_forall=";
        fmt_forall(out, e.constraint_forall);
        out += ", constraint_values=[";
        for (std::size_t i = 0; i < e.constraint_values.size(); ++i) {
            if (i) out += ", ";
            fmt_named(out, e.constraint_values[i]);
        }
        out += ']';
    }
    out += ", penalty=";
    fmt_named(out, e.penalty);
    out += ')';
    return out;
}

}  // namespace

bool eq_evaluation(const Evaluation& a, const Evaluation& b) {
    if (!eq_doubles(a.energy, b.energy) || !eq_doubles(a.objective, b.objective)) return false;
    if (!eq_named(a.constraint_violations, b.constraint_violations)) return false;
    // The index tuples are integers, so they are compared exactly with != rather than through
    // eq_doubles.
    if (a.constraint_forall != b.constraint_forall) return false;
    if (a.constraint_values.size() != b.constraint_values.size()) return false;
    for (std::size_t i = 0; i < a.constraint_values.size(); ++i)
        if (!eq_named(a.constraint_values[i], b.constraint_values[i])) return false;
    return eq_named(a.penalty, b.penalty);
}

std::string evaluation_repr(const Evaluation& e) { return fmt_evaluation(e, true); }
std::string evaluation_str(const Evaluation& e) { return fmt_evaluation(e, false); }

Result<std::size_t> forall_columns(const IndexTuples& tuples) {
    // With no tuples there are no columns, so the result is 0.
    if (tuples.empty()) return std::size_t{0};
    const std::size_t cols = tuples[0].size();
    for (const auto& t : tuples) {
        // Every tuple must be as long as the first. For example, [[1,2],[3]] fails with "invalid
        // length: 1, but expected 2".
        if (t.size() != cols)
            return type_error("invalid length: " + std::to_string(t.size()) + ", but expected " + std::to_string(cols));
    }
    return cols;
}

}  // namespace quenlith::model
