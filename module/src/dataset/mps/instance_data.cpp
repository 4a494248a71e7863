/*
 * Turns a parsed MpsInstance into the flat arrays of MpsInstanceData: per-kind counts, bounds,
 * objective coefficients, right-hand sides, the index lists of the three constraint families, and
 * the coefficients split by variable kind into offset-indexed arrays. column_bounds and
 * objective_coefficients fill one value per column in the order of a column set's keys. The row
 * loop walks the row map once, in its order, so each recorded row index is that row's position in
 * the map. Binary variables get a count and objective coefficients but no bounds arrays.
 */
#include "dataset/mps/instance_data.hpp"

#include <limits>

namespace quenlith::dataset::mps {

void column_bounds(const IdSet& columns, const IdMap<double>& lower_bounds, const IdMap<double>& upper_bounds,
                   std::vector<double>& lower, std::vector<double>& upper) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::size_t n = columns.size();
    lower.assign(n, 0.0);
    upper.assign(n, inf);
    for (std::size_t i = 0; i < n; ++i) {
        const NameId col = columns.keys()[i];
        const double* lo = lower_bounds.find(col);
        const double* up = upper_bounds.find(col);
        // A lower bound is used as given, and then an upper bound only replaces the infinite
        // default. The sign test applies only to columns without a lower bound: for example, UP -5
        // alone gives [-inf, -5].
        if (lo) {
            lower[i] = *lo;
            if (up) upper[i] = *up;
        } else if (up) {
            // A lone zero upper bound fixes the column at zero, as MPS readers commonly take it; only
            // a negative one (or NaN) frees the column below.
            if (!(*up >= 0)) lower[i] = -inf;
            upper[i] = *up;
        }
    }
}

std::vector<double> objective_coefficients(const IdSet& columns, const IdMap<double>& objective) {
    std::vector<double> out;
    const std::size_t n = columns.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double* c = objective.find(columns.keys()[i]);
        if (!c) continue;
        // The output is allocated only at the first column with an entry, so it stays empty when
        // no column has one. For example, columns {x, y, z} with only y = 3 give [0, 3, 0].
        if (out.empty()) out.assign(n, 0.0);
        out[i] = *c;
    }
    return out;
}

MpsInstanceData build_mps_instance_data(const MpsInstance& inst) {
    MpsInstanceData d;
    d.sense = inst.sense;
    d.name = inst.name;
    d.nb = inst.binary_columns.size();
    d.ni = inst.integer_columns.size();
    d.nr = inst.continuous_columns.size();
    column_bounds(inst.integer_columns, inst.lower_bounds, inst.upper_bounds, d.li, d.ui);
    column_bounds(inst.continuous_columns, inst.lower_bounds, inst.upper_bounds, d.lr, d.ur);
    d.ci = objective_coefficients(inst.integer_columns, inst.objective);
    d.cb = objective_coefficients(inst.binary_columns, inst.objective);
    d.cr = objective_coefficients(inst.continuous_columns, inst.objective);

    const std::size_t nrows = inst.rows.size();
    std::size_t nnz = 0;
    for (const auto& [row, coefs] : inst.rows.entries()) nnz += coefs.size();
    d.b.reserve(nrows);
    d.eq_idx.reserve(inst.equality_rows.size());
    d.lte_idx.reserve(inst.less_rows.size());
    d.gte_idx.reserve(inst.greater_rows.size());
    for (KindRows* k : {&d.binary, &d.integer, &d.real}) k->offsets.reserve(nrows + 1);
    // Most models have one dominant kind: reserve for it.
    KindRows* dominant = d.nr >= d.ni && d.nr >= d.nb ? &d.real : (d.ni >= d.nb ? &d.integer : &d.binary);
    dominant->coefficients.reserve(nnz);
    dominant->columns.reserve(nnz);

    for (std::size_t j = 0; j < nrows; ++j) {
        const auto& [row, coefs] = inst.rows.at(j);
        const double* rhs = inst.rhs.find(row);
        d.b.push_back(rhs ? *rhs : 0.0);
        // A row found in several sets is listed once, with equality checked before less and less
        // before greater. A row in none of them, such as an N row, still gets a b entry and a row
        // in each kind.
        if (inst.equality_rows.contains(row)) d.eq_idx.push_back(j);
        else if (inst.less_rows.contains(row)) d.lte_idx.push_back(j);
        else if (inst.greater_rows.contains(row)) d.gte_idx.push_back(j);
        for (const auto& [col, value] : coefs) {
            KindRows* kind;
            std::uint32_t pos;
            // Kinds are tried binary, then integer, then continuous. pos is the column's position
            // within its kind, and a column found in no set is dropped.
            if ((pos = inst.binary_columns.position(col)) != kAbsent) kind = &d.binary;
            else if ((pos = inst.integer_columns.position(col)) != kAbsent) kind = &d.integer;
            else if ((pos = inst.continuous_columns.position(col)) != kAbsent) kind = &d.real;
            else continue;
            kind->coefficients.push_back(value);
            kind->columns.push_back(pos);
        }
        // Every kind gets an offset for every row, empty or not, so all three end with rows()
        // equal to nrows.
        for (KindRows* k : {&d.binary, &d.integer, &d.real}) k->offsets.push_back(k->coefficients.size());
    }
    return d;
}

}  // namespace quenlith::dataset::mps
