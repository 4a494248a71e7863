/*
 * Converts a record's solution between coordinate (COO) and dense row-major form, one entry at a
 * time. convert_record_to_dense runs convert_coo_to_dense over every sample of every variable and
 * stops at the first failing entry. convert_record_to_sparse runs convert_dense_to_coo, which
 * cannot fail. Both keep num_occurrences and copy a record that is already in the wanted form.
 */
#include "model/sample_set/solution_conversion.hpp"

#include <string>

namespace quenlith::model {

namespace {

std::string bracketed(const std::vector<std::uint64_t>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) s += ", ";
        s += std::to_string(v[i]);
    }
    return s + "]";
}

}  // namespace

Result<DenseArray> convert_coo_to_dense(const COOFormat& c, std::string_view name, std::size_t sample) {
    DenseArray a;
    a.shape = c.shape;
    // All elements start at 0.0, so positions that no entry names read as zero.
    QL_TRY_ASSIGN(std::size_t count, element_count(c.shape));
    a.data.assign(count, 0.0);
    const std::size_t n = c.non_zero_values.size();
    // A zero-dimensional shape holds one scalar: only the first value is used and its indices are
    // ignored. With no values, the zero fill stays.
    if (c.shape.empty()) {
        if (n > 0) a.data[0] = c.non_zero_values[0];
        return a;
    }
    const std::size_t axes = c.non_zero_indices.size();
    for (std::size_t k = 0; k < axes; ++k) {
        if (c.non_zero_indices[k].size() < n) {
            return index_error("the index list of axis " + std::to_string(k) + " of sample " + std::to_string(sample) +
                               " of '" + std::string(name) + "' holds " + std::to_string(c.non_zero_indices[k].size()) +
                               " indices for " + std::to_string(n) + " non-zero values");
        }
    }
    std::vector<std::uint64_t> p(axes);
    for (std::size_t e = 0; e < n; ++e) {
        // A position is inside only when it has one index per shape axis and each index is below
        // that axis's extent. With a mismatched axis count, the first element is already reported.
        bool inside = axes == c.shape.size();
        for (std::size_t k = 0; k < axes; ++k) {
            p[k] = c.non_zero_indices[k][e];
            if (inside && p[k] >= c.shape[k]) inside = false;
        }
        if (!inside) {
            return index_error("Failed to get a mutable reference to the array at " + bracketed(p) +
                               ". This might be caused by the shape mismatch. shape: " + bracketed(c.shape));
        }
        // Row-major flattening, e.g. shape [2,3] and position (1,2) give at = (0*3+1)*3+2 = 5.
        std::size_t at = 0;
        for (std::size_t k = 0; k < axes; ++k) at = at * static_cast<std::size_t>(c.shape[k]) + static_cast<std::size_t>(p[k]);
        a.data[at] = c.non_zero_values[e];
    }
    return a;
}

// Walks the flat data in order and keeps a multi-index in step, so entries come out sorted
// row-major. An empty shape gives no index lists and at most one value.
COOFormat convert_dense_to_coo(const DenseArray& a) {
    COOFormat c;
    const std::size_t ndim = a.shape.size();
    c.shape = a.shape;
    c.non_zero_indices.resize(ndim);
    std::vector<std::uint64_t> index(ndim, 0);
    for (std::size_t i = 0; i < a.data.size(); ++i) {
        if (a.data[i] != 0.0) {
            for (std::size_t k = 0; k < ndim; ++k) c.non_zero_indices[k].push_back(index[k]);
            c.non_zero_values.push_back(a.data[i]);
        }
        // Advance the row-major index (the last axis fastest).
        for (std::size_t k = ndim; k > 0; --k) {
            if (++index[k - 1] < a.shape[k - 1]) break;
            index[k - 1] = 0;
        }
    }
    return c;
}

Result<Record> convert_record_to_dense(const Record& r) {
    if (is_dense(r)) return r;
    DenseSolution dense;
    for (const auto& [name, samples] : std::get<kSparse>(r.solution)) {
        std::vector<DenseArray>& out = dense[name];
        out.reserve(samples.size());
        for (std::size_t k = 0; k < samples.size(); ++k) {
            // The first failing entry aborts the whole conversion, and it is named by k, its index
            // in the variable's list.
            QL_TRY_ASSIGN(DenseArray a, convert_coo_to_dense(samples[k], name, k));
            out.push_back(std::move(a));
        }
    }
    Record result;
    result.solution.emplace<kDense>(std::move(dense));
    result.num_occurrences = r.num_occurrences;
    return result;
}

Record convert_record_to_sparse(const Record& r) {
    if (is_sparse(r)) return r;
    SparseSolution sparse;
    for (const auto& [name, samples] : std::get<kDense>(r.solution)) {
        std::vector<COOFormat>& out = sparse[name];
        out.reserve(samples.size());
        for (const DenseArray& a : samples) out.push_back(convert_dense_to_coo(a));
    }
    Record result;
    result.solution = std::move(sparse);
    result.num_occurrences = r.num_occurrences;
    return result;
}

}  // namespace quenlith::model
