/*
 * Converts decision-variable values between enum names, sparse records and dense row-major arrays.
 * dense_element_count sizes the array for a shape. fill_dense scatters each stored entry into a
 * zero-filled array of that size and stops at the first key that does not fit.
 * var_value_from_dense goes the other way and collects the nonzero elements under their index
 * tuples. Equality and text go through TupleMap, so the order of entries has no effect on either.
 */
#include "model/experimental/var_value.hpp"

#include <limits>

#include "model/core/float_text.hpp"

namespace quenlith::model::exp {

namespace {

// Comma-separated dimensions without brackets, e.g. "2, 3".
void append_dims(std::string& out, std::span<const std::uint64_t> dims) {
    for (std::size_t i = 0; i < dims.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(dims[i]);
    }
}

}  // namespace

const char* var_type_name(VarType t) {
    switch (t) {
    case VarType::Continuous: return "CONTINUOUS";
    case VarType::Integer: return "INTEGER";
    case VarType::Binary: return "BINARY";
    }
    // Reached only for a value outside the three enumerators.
    return "CONTINUOUS";
}

// out is left unchanged when no name matches.
bool var_type_from_name(std::string_view name, VarType& out) {
    for (VarType t : {VarType::Continuous, VarType::Integer, VarType::Binary}) {
        if (name == var_type_name(t)) {
            out = t;
            return true;
        }
    }
    return false;
}

std::string var_type_text(VarType t) { return std::string("VarType.") + var_type_name(t); }

bool var_values_equal(const VarValue& a, const VarValue& b) {
    // The shape and the kind count as well: the same entries under another shape are unequal.
    return a.name == b.name && tuple_maps_equal(a.values, b.values) && a.shape == b.shape && a.var_type == b.var_type;
}

void append_var_value_text(std::string& out, const VarValue& v) {
    out += "SparseVarValues(name=\"";
    out += v.name;
    out += "\", values={";
    append_tuple_map_entries(out, v.values);
    out += "}, shape=(";
    append_dims(out, v.shape);
    // A one-dimensional shape prints as "(4,)", matching the tuple text.
    if (v.shape.size() == 1) out += ',';
    out += "), var_type=";
    out += var_type_text(v.var_type);
    out += ')';
}

Result<std::size_t> dense_element_count(const std::vector<std::uint64_t>& shape) {
    // A NumPy array's dimensions and size must fit a signed pointer-sized integer, the size in bytes too.
    constexpr std::uint64_t max_dim = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Divides by the element size so that the byte count also fits: n ≤ limit means n * 8 ≤ the
    // int64 maximum.
    constexpr std::uint64_t limit = max_dim / sizeof(double);
    auto too_large = [&] {
        std::string m = "Array shape is too large for a dense array: [";
        append_dims(m, shape);
        m += "]";
        return value_error(std::move(m));
    };
    bool zero = false;
    for (std::uint64_t d : shape) {
        if (d > max_dim) return too_large();
        zero |= (d == 0);
    }
    // A zero anywhere gives 0 before any product is taken, so [0, 2^62, 2^62] is accepted as 0
    // elements rather than refused.
    if (zero) return std::size_t{0};
    std::uint64_t n = 1;
    for (std::uint64_t d : shape) {
        // n > limit / d means n * d > limit, tested without overflowing: with n = 2^30 and d =
        // 2^30, limit / d is 2^30 - 1, so the shape is refused. d is nonzero here.
        if (d > limit || n > limit / d) return too_large();
        n *= d;
    }
    return static_cast<std::size_t>(n);
}

// out must hold at least dense_element_count(v.shape) elements. Entries written before a failing
// key stay written.
Status fill_dense(const VarValue& v, double* out) {
    const std::size_t ndim = v.shape.size();
    for (std::size_t e = 0; e < v.values.size(); ++e) {
        TupleKeyView key = v.values.key(e);
        bool fits = key.size() == ndim;
        std::size_t flat = 0;
        for (std::size_t d = 0; fits && d < ndim; ++d) {
            if (key[d] >= v.shape[d]) {
                fits = false;
                break;
            }
            // Row-major flattening: for shape [2, 3], key (1, 2) gives 1 * 3 + 2 = 5.
            flat = flat * static_cast<std::size_t>(v.shape[d]) + static_cast<std::size_t>(key[d]);
        }
        if (!fits) {
            std::string msg = "Failed to index dense array by sparse index TupleKey([";
            append_dims(msg, key);
            msg += "]). This is likely due to a shape mismatch. Array shape was: [";
            append_dims(msg, v.shape);
            msg += "]";
            return index_error(std::move(msg));
        }
        out[flat] = v.values.value(e);
    }
    return ok_status();
}

VarValue var_value_from_dense(std::string name, const double* data, std::vector<std::uint64_t> shape, VarType t) {
    VarValue v;
    v.name = std::move(name);
    v.var_type = t;
    std::size_t count = 1;
    for (std::uint64_t d : shape) count *= static_cast<std::size_t>(d);
    const std::size_t ndim = shape.size();
    std::size_t nonzero = 0;
    // !(x == 0.0) counts NaN as nonzero and -0.0 as zero. This first pass lets the reserve below
    // be exact.
    for (std::size_t k = 0; k < count; ++k) nonzero += !(data[k] == 0.0);
    v.values.reserve(nonzero, nonzero * ndim);
    // The index of element k, kept up to date as k advances in row-major order.
    std::vector<std::uint64_t> index(ndim, 0);
    for (std::size_t k = 0; k < count; ++k) {
        if (!(data[k] == 0.0)) v.values.append(index, data[k]);
        // Advances the index like an odometer, last dimension first: with shape [2, 3], (0, 2)
        // becomes (1, 0). With no dimensions the loop does nothing, and the single element is
        // stored under the empty key.
        for (std::size_t d = ndim; d-- > 0;) {
            if (++index[d] < shape[d]) break;
            index[d] = 0;
        }
    }
    // Moved into the record only after the loop, because the loop reads shape.
    v.shape = std::move(shape);
    return v;
}

}  // namespace quenlith::model::exp
