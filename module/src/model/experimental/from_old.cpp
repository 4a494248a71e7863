/*
 * Converts a column-wise classic sample set, whose evaluation fields are lists indexed by row,
 * into the row-wise result model. convert_classic_sample_set first runs check_columns so that
 * every later lookup by row stays inside its list. For each row it then builds the variables
 * through row_variables (dense or sparse, by the solution's kind), the constraints through
 * row_constraints and the penalties through row_penalties. Each failure is a ValueError made by
 * refused, and QL_TRY and QL_TRY_ASSIGN return it at once, so a refused row yields no sample set.
 */
#include "model/experimental/from_old.hpp"

#include <algorithm>

#include "model/core/random_id.hpp"

namespace quenlith::model::exp {

namespace {

namespace classic = ::quenlith::model;

// Every refusal shares this prefix, so each message names the conversion before the field at
// fault.
Error refused(const std::string& what) {
    return value_error("cannot convert the classic sample set: " + what);
}

// A list of the classic set must have an entry for every row.
Status check_rows(std::size_t length, std::size_t rows, const std::string& field) {
    // Longer lists are accepted and only their first rows entries are read: 3 entries for 2 rows
    // passes, 1 entry for 2 rows is refused.
    if (length >= rows) return ok_status();
    return refused(field + " has " + std::to_string(length) + " entries, but `objective` has " + std::to_string(rows));
}

Result<VarValue> dense_values(const std::string& name, const classic::DenseArray& a) {
    auto count = classic::element_count(a.shape);
    // The data must hold exactly one value per element, so a 2 by 3 shape needs 6 values; an
    // absent element count is refused as well.
    if (!count || *count != a.data.size())
        return refused("the dense solution of \"" + name + "\" does not hold one value per element of its shape");
    return var_value_from_dense(name, a.data.data(), a.shape, VarType::Continuous);
}

Result<VarValue> sparse_values(const std::string& name, const classic::COOFormat& c, std::size_t row) {
    VarValue v;
    v.name = name;
    v.shape = c.shape;
    const std::size_t n = c.non_zero_values.size();
    if (c.shape.empty()) {
        // A scalar: its first listed value, or 0.0 when none is listed.
        v.values.append({}, n ? c.non_zero_values[0] : 0.0);
        return v;
    }
    // Every axis must list an index for each value, because the loop below reads index k of every
    // axis; indices beyond n are ignored.
    for (std::size_t d = 0; d < c.non_zero_indices.size(); ++d) {
        if (c.non_zero_indices[d].size() < n) {
            return refused("`non_zero_indices` of \"" + name + "\" in sample " + std::to_string(row) + " lists " +
                           std::to_string(c.non_zero_indices[d].size()) + " indices along axis " + std::to_string(d) +
                           " for " + std::to_string(n) + " values");
        }
    }
    const std::size_t axes = c.non_zero_indices.size();
    v.values.reserve(n, n * axes);
    std::vector<std::uint64_t> key(axes);
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t d = 0; d < axes; ++d) key[d] = c.non_zero_indices[d][k];
        v.values.append(key, c.non_zero_values[k]);  // listed zeros are kept
    }
    // A position listed twice keeps the value listed later: (1, 2) → 5.0 followed by (1, 2) → 7.0
    // leaves 7.0.
    v.values.dedupe_keep_last();
    return v;
}

Result<NameMap<VarValue>> row_variables(const classic::Solution& solution, std::size_t row) {
    NameMap<VarValue> vars;
    // Only the dense alternative is tested for; any other solution index is read as sparse.
    if (solution.index() == classic::kDense) {
        const auto& dense = std::get<classic::kDense>(solution);
        vars.reserve(dense.size());
        for (const auto& [name, samples] : dense) {
            if (row >= samples.size()) continue;  // this variable has no value in this row
            QL_TRY_ASSIGN(VarValue v, dense_values(name, samples[row]));
            vars.append(name, std::move(v));
        }
    } else {
        const auto& sparse = std::get<classic::kSparse>(solution);
        vars.reserve(sparse.size());
        for (const auto& [name, samples] : sparse) {
            if (row >= samples.size()) continue;
            QL_TRY_ASSIGN(VarValue v, sparse_values(name, samples[row], row));
            vars.append(name, std::move(v));
        }
    }
    return vars;
}

Result<ViolationMap> row_constraints(const classic::Evaluation& e, std::size_t row) {
    ViolationMap out;
    out.reserve(e.constraint_violations.size());
    // check_columns has made constraint_values at least as long as the objective list, so this row
    // exists.
    const classic::NamedValues& values_of_row = e.constraint_values[row];
    for (const auto& [name, totals] : e.constraint_violations) {
        auto forall = e.constraint_forall.find(name);
        if (forall == e.constraint_forall.end())
            return refused("constraint \"" + name + "\" of `constraint_violations` has no entry in `constraint_forall`");
        auto values = values_of_row.find(name);
        if (values == values_of_row.end())
            return refused("constraint \"" + name + "\" of `constraint_violations` has no entry in `constraint_values` of sample " +
                           std::to_string(row));
        Violation v;
        v.name = name;
        v.total_violation = totals[row];
        // Tuples and values are paired by position; when the two lists differ in length, the extra
        // entries of the longer one are dropped.
        const std::size_t pairs = std::min(forall->second.size(), values->second.size());
        std::size_t elements = 0;
        // The tuples' lengths are summed so that the index storage is reserved once, before any
        // pair is appended.
        for (std::size_t k = 0; k < pairs; ++k) elements += forall->second[k].size();
        v.expr_values.reserve(pairs, elements);
        for (std::size_t k = 0; k < pairs; ++k) v.expr_values.append(forall->second[k], values->second[k]);
        v.expr_values.dedupe_keep_last();
        out.append(name, std::move(v));
    }
    return out;
}

ViolationMap row_penalties(const classic::Evaluation& e, std::size_t row) {
    ViolationMap out;
    out.reserve(e.penalty.size());
    // A penalty carries only its row total; its expression values stay empty.
    for (const auto& [name, totals] : e.penalty) out.append(name, Violation{name, totals[row], TupleMap()});
    return out;
}

// Every column the conversion reads has an entry for every row.
Status check_columns(const classic::SampleSet& s) {
    const classic::Evaluation& e = s.evaluation;
    // The objective list fixes the number of rows, and every other list read by row is measured
    // against it.
    const std::size_t rows = e.objective.size();
    QL_TRY(check_rows(e.constraint_values.size(), rows, "`constraint_values`"));
    QL_TRY(check_rows(s.record.num_occurrences.size(), rows, "`num_occurrences`"));
    for (const auto& [name, totals] : e.constraint_violations)
        QL_TRY(check_rows(totals.size(), rows, "`constraint_violations` of \"" + name + "\""));
    for (const auto& [name, totals] : e.penalty) QL_TRY(check_rows(totals.size(), rows, "`penalty` of \"" + name + "\""));
    return ok_status();
}

}  // namespace

Result<SampleSet> convert_classic_sample_set(const classic::SampleSet& classic, InfoMap set_info) {
    QL_TRY(check_columns(classic));
    const classic::Evaluation& e = classic.evaluation;
    SampleSet out;
    out.data.reserve(e.objective.size());
    for (std::size_t row = 0; row < e.objective.size(); ++row) {
        Sample s;
        QL_TRY_ASSIGN(s.var_values, row_variables(classic.record.solution, row));
        s.eval.objective = e.objective[row];
        QL_TRY_ASSIGN(s.eval.constraints, row_constraints(e, row));
        s.eval.penalties = row_penalties(e, row);
        // Each sample gets its own fresh run identifier, so no two converted samples share a run.
        s.run_id = ::quenlith::model::new_uuid_v4();
        s.num_occurrences = classic.record.num_occurrences[row];
        out.data.push_back(std::move(s));
    }
    // The set identifier is drawn only after every row has converted.
    out.set_id = ::quenlith::model::new_uuid_v4();
    out.set_info = std::move(set_info);
    return out;
}

}  // namespace quenlith::model::exp
