/*
 * Compares records and renders them as Python-like text. eq_record first requires both solutions
 * to hold the same variant, then compares each name's samples in step through eq_samples, using
 * the dense or the coordinate comparer, and finally the occurrence counts. fmt_record writes
 * coordinate samples as tuples of index lists, values and shape, and writes dense ones through
 * fmt_dense_array. fmt_dense_array settles empty and mismatched arrays before write_array nests
 * the brackets with an explicit stack. element_count is also used by the JSON reader to check that
 * a shape matches its data.
 */
#include "model/sample_set/record.hpp"

#include <limits>

#include "model/core/float_text.hpp"
#include "model/core/ieee_equal.hpp"

namespace quenlith::model {

namespace {

// Both maps are ordered by name, so walking them in step compares entries by position. Equal sizes
// are checked first, so ib never passes its end.
template <class T>
bool eq_samples(const std::map<std::string, std::vector<T>>& a, const std::map<std::string, std::vector<T>>& b,
                bool (*eq)(const T&, const T&)) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.size() != ib->second.size()) return false;
        for (std::size_t k = 0; k < ia->second.size(); ++k)
            if (!eq(ia->second[k], ib->second[k])) return false;
    }
    return true;
}

// Writes Python list text, such as "[1, 2]" with ", " between entries.
void fmt_u64_list(std::string& out, const std::vector<std::uint64_t>& v) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(v[i]);
    }
    out += ']';
}

// "()", "(x,)" or "(x, y)".
template <class T, class F>
void fmt_tuple(std::string& out, const std::vector<T>& items, F&& item) {
    out += '(';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        item(items[i]);
    }
    if (items.size() == 1) out += ',';
    out += ')';
}

// Writes "(indices, [values], shape)". One index axis {[0, 2]} gives "([0, 2],)", and shape {3}
// gives "(3,)".
void fmt_coo(std::string& out, const COOFormat& c) {
    out += '(';
    fmt_tuple(out, c.non_zero_indices, [&](const std::vector<std::uint64_t>& l) { fmt_u64_list(out, l); });
    out += ", [";
    for (std::size_t i = 0; i < c.non_zero_values.size(); ++i) {
        if (i) out += ", ";
        fmt_debug_double(out, c.non_zero_values[i]);
    }
    out += "], ";
    fmt_tuple(out, c.shape, [&](std::uint64_t v) { out += std::to_string(v); });
    out += ')';
}

// The separator between the entries of `axis`: ", " on the last axis; otherwise "," and a line
// break, one more empty line per further axis below, and the indentation of the next entry.
std::string separator(std::size_t axis, std::size_t ndim) {
    // Example with ndim 3: axis 0 gives ",\n\n " (a break, one empty line and one space), axis 1
    // gives ",\n" and two spaces, and axis 2 gives ", ".
    std::string sep = ",";
    if (axis + 1 == ndim) {
        sep += ' ';
    } else {
        sep += '\n';
        sep.append(ndim - axis - 2, '\n');
        sep.append(axis + 1, ' ');
    }
    return sep;
}

// Writes the array with an explicit stack (JSON text can give an array any number of axes).
void write_array(std::string& out, const DenseArray& a) {
    const std::size_t ndim = a.shape.size();
    // ndim is at least 1 here, because fmt_dense_array returns earlier when there are no axes.
    std::vector<std::size_t> strides(ndim, 1);  // elements per step along each axis
    // Strides are built from the last axis backwards: shape [2, 3, 4] gives strides [12, 4, 1].
    for (std::size_t k = ndim - 1; k > 0; --k) strides[k - 1] = strides[k] * static_cast<std::size_t>(a.shape[k]);
    // The 500-element threshold is on the whole array, but the shortening is then applied to each
    // axis that is longer than its limit.
    const bool elide = a.data.size() >= 500;
    constexpr std::int64_t kEllipsis = -1;
    struct Frame {
        std::size_t axis, offset;
        std::vector<std::int64_t> items;  // the entries shown, kEllipsis for "..."
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    auto open = [&](std::size_t axis, std::size_t offset) {
        const std::int64_t n = static_cast<std::int64_t>(a.shape[axis]);
        // Elided axes show their first and last `limit / 2` entries: limit 11 on the last two axes, 6 before.
        const std::int64_t limit = (axis + 2 >= ndim) ? 11 : 6;
        Frame f{axis, offset, {}, 0};
        // Example: on one of the last two axes with n = 20, the items are 0 to 4, then the
        // ellipsis, then 15 to 19.
        if (elide && n > limit) {
            for (std::int64_t k = 0; k < limit / 2; ++k) f.items.push_back(k);
            f.items.push_back(kEllipsis);
            for (std::int64_t k = n - limit / 2; k < n; ++k) f.items.push_back(k);
        } else {
            for (std::int64_t k = 0; k < n; ++k) f.items.push_back(k);
        }
        out += '[';
        stack.push_back(std::move(f));
    };
    open(0, 0);
    while (!stack.empty()) {
        Frame& f = stack.back();
        // An exhausted frame closes its bracket, and the parent frame resumes at its next item on
        // the following pass.
        if (f.next == f.items.size()) {
            out += ']';
            stack.pop_back();
            continue;
        }
        if (f.next > 0) out += separator(f.axis, ndim);
        const std::int64_t k = f.items[f.next++];
        if (k == kEllipsis) {
            out += "...";
            continue;
        }
        // Example with shape [2, 3, 4]: item 1 on axis 0 starts at 12, and item 2 on axis 1 below
        // it starts at 12 + 8 = 20.
        const std::size_t at = f.offset + static_cast<std::size_t>(k) * strides[f.axis];
        if (f.axis + 1 == ndim) {
            fmt_plain_double(out, a.data[at]);
        } else {
            open(f.axis + 1, at);  // f may move: nothing of it is used after this
        }
    }
}

}  // namespace

// A zero dimension returns 0 at once, even after an overflow, because an overflow only sets
// too_large and the loop keeps going. The check n > kMax / d keeps n * d within kMax. An empty
// shape gives 1.
Result<std::size_t> element_count(const std::vector<std::uint64_t>& shape) {
    // Elements are doubles: the count times 8 must fit a signed machine word.
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / 8;
    std::uint64_t n = 1;
    bool too_large = false;
    for (std::uint64_t d : shape) {
        if (d == 0) return std::size_t{0};
        if (n > kMax / d) too_large = true;
        else n *= d;
    }
    if (too_large) {
        std::string s = "the shape [";
        for (std::size_t i = 0; i < shape.size(); ++i) {
            if (i) s += ", ";
            s += std::to_string(shape[i]);
        }
        return value_error(s + "] holds too many elements to allocate");
    }
    return static_cast<std::size_t>(n);
}

bool eq_dense_array(const DenseArray& a, const DenseArray& b) { return a.shape == b.shape && eq_doubles(a.data, b.data); }

bool eq_coo_format(const COOFormat& a, const COOFormat& b) {
    return a.non_zero_indices == b.non_zero_indices && eq_doubles(a.non_zero_values, b.non_zero_values) &&
           a.shape == b.shape;
}

bool eq_record(const Record& a, const Record& b) {
    if (a.solution.index() != b.solution.index()) return false;
    if (a.solution.index() == kSparse) {
        if (!eq_samples(std::get<kSparse>(a.solution), std::get<kSparse>(b.solution), &eq_coo_format)) return false;
    } else {
        if (!eq_samples(std::get<kDense>(a.solution), std::get<kDense>(b.solution), &eq_dense_array)) return false;
    }
    return a.num_occurrences == b.num_occurrences;
}

// With no axes, the single value is written, or 0.0 when data is empty. With a zero dimension,
// ndim brackets are opened and closed: shape [2, 0, 3] gives "[[[]]]".
void fmt_dense_array(std::string& out, const DenseArray& a) {
    const std::size_t ndim = a.shape.size();
    if (ndim == 0) {
        fmt_plain_double(out, a.data.empty() ? 0.0 : a.data[0]);
        return;
    }
    for (std::uint64_t d : a.shape) {
        if (d == 0) {
            out.append(ndim, '[');
            out.append(ndim, ']');
            return;
        }
    }
    // A stored array always holds the product of its shape; the test keeps a broken one harmless.
    auto count = element_count(a.shape);
    // This also covers a shape whose element_count fails as too large.
    if (!count || *count != a.data.size()) {
        out += "[]";
        return;
    }
    write_array(out, a);
}

// Variable names are wrapped in single quotes exactly as stored, without escaping.
void fmt_record(std::string& out, const Record& r) {
    out += "Record(solution={";
    auto entries = [&](const auto& map, auto&& sample) {
        bool first = true;
        for (const auto& [name, samples] : map) {
            if (!first) out += ", ";
            first = false;
            out += '\'';
            out += name;
            out += "': [";
            for (std::size_t k = 0; k < samples.size(); ++k) {
                if (k) out += ", ";
                sample(samples[k]);
            }
            out += ']';
        }
    };
    if (r.solution.index() == kSparse) {
        entries(std::get<kSparse>(r.solution), [&](const COOFormat& c) { fmt_coo(out, c); });
    } else {
        entries(std::get<kDense>(r.solution), [&](const DenseArray& a) { fmt_dense_array(out, a); });
    }
    out += "}, num_occurrences=";
    fmt_u64_list(out, r.num_occurrences);
    out += ')';
}

std::string record_to_string(const Record& r) {
    std::string s;
    fmt_record(s, r);
    return s;
}

}  // namespace quenlith::model
