/*
 * Filters, selects and concatenates the samples of a set that pairs a record with an evaluation.
 * feasible_samples and lowest_samples rely on find_feasible_samples, which sums each sample's
 * violations across constraint names and keeps the samples within tolerance. select_samples then
 * copies the chosen positions out of each per-sample list through pick and pick_each.
 * extend_sample_set appends one set onto another field by field, for sparse solutions only. The
 * lengths of the record's lists and the evaluation's lists are never compared with one another.
 * Where a position lies out of range, select_samples falls back to empty lists.
 */
#include "model/sample_set/sample_set.hpp"

#include <cmath>
#include <limits>
#include <numeric>
#include <string>

namespace quenlith::model {

namespace {

// The entries of the given positions, or an empty list when one lies beyond the end.
template <class T>
std::vector<T> pick(const std::vector<T>& list, const std::vector<std::size_t>& positions) {
    std::vector<T> out;
    out.reserve(positions.size());
    for (std::size_t j : positions) {
        if (j >= list.size()) return {};
        out.push_back(list[j]);
    }
    return out;
}

// Returns true for an empty map or empty positions. Each name's sample list must cover every
// position.
template <class T>
bool all_within(const std::map<std::string, std::vector<T>>& m, const std::vector<std::size_t>& positions) {
    for (const auto& entry : m)
        for (std::size_t j : positions)
            if (j >= entry.second.size()) return false;
    return true;
}

template <class T>
std::map<std::string, std::vector<T>> pick_each(const std::map<std::string, std::vector<T>>& m,
                                                const std::vector<std::size_t>& positions) {
    std::map<std::string, std::vector<T>> out;
    for (const auto& [name, list] : m) out.emplace(name, pick(list, positions));
    return out;
}

// Names missing from acc are created. Names only in acc keep their lists unchanged.
template <class T>
void append_each(std::map<std::string, std::vector<T>>& acc, const std::map<std::string, std::vector<T>>& next) {
    for (const auto& [name, list] : next) {
        std::vector<T>& into = acc[name];
        into.insert(into.end(), list.begin(), list.end());
    }
}

template <class T>
void append(std::vector<T>& acc, const std::vector<T>& next) {
    acc.insert(acc.end(), next.begin(), next.end());
}

// The ascending positions of the feasible samples (with `infeasible`, of the others), for an evaluation
// with constraint violations.
Result<std::vector<std::size_t>> find_feasible_samples(const Evaluation& e, double rtol, double atol, bool infeasible) {
    const NamedValues& rows = e.constraint_violations;
    const auto& [first_name, first] = *rows.begin();
    const std::size_t n = first.size();
    // Lists of another length would have to be regrouped into other samples: refused instead.
    std::size_t total = 0;
    const std::string* odd = nullptr;
    std::size_t odd_len = 0;
    for (const auto& [name, list] : rows) {
        total += list.size();
        if (!odd && list.size() != n) {
            odd = &name;
            odd_len = list.size();
        }
    }
    // Example with n = 3: lengths 3 and 5 give total 8 > 6, "incompatible shapes". Lengths 3 and 1
    // give 4 < 6, "out of bounds indexing". Lengths 3, 2 and 4 give 9 = 9, the third message.
    if (odd) {
        const std::size_t expected = n * rows.size();
        const char* kind = total < expected ? "out of bounds indexing"
                           : total > expected ? "incompatible shapes"
                                              : "the values cannot be read as one per sample";
        return value_error("the constraint violations of '" + *odd + "' hold " + std::to_string(odd_len) +
                           " values, but those of '" + first_name + "' hold " + std::to_string(n) + ": " + kind);
    }
    std::vector<std::size_t> out;
    for (std::size_t j = 0; j < n; ++j) {
        double t = 0.0;
        for (const auto& entry : rows) t += entry.second[j];
        const double mag = std::fabs(t);
        // A sample is feasible when the summed violation is finite and |t| ≤ |t|·rtol + atol. With
        // rtol 0 and atol 1e-9, t = 1e-10 passes and t = 0.1 fails. NaN and infinity always fail.
        const bool feasible = std::isfinite(t) && mag <= mag * rtol + atol;
        // Keeps feasible samples normally, or infeasible ones when infeasible is set.
        if (feasible != infeasible) out.push_back(j);
    }
    return out;
}

}  // namespace

Result<SampleSet> feasible_samples(const SampleSet& s, double rtol, double atol, bool infeasible) {
    // With no constraint violations every sample counts as feasible. The result is the whole set,
    // or an empty selection when infeasible samples are asked for.
    if (s.evaluation.constraint_violations.empty()) return infeasible ? select_samples(s, {}) : s;
    QL_TRY_ASSIGN(const std::vector<std::size_t> positions,
                  find_feasible_samples(s.evaluation, rtol, atol, infeasible));
    return select_samples(s, positions);
}

// Returns every feasible position whose objective equals the lowest value, so ties are all kept.
// For example, objective [3,1,1] with no violations gives [1,2]. If every objective is NaN, lowest
// stays infinite and the result is empty.
Result<std::vector<std::size_t>> lowest_samples(const Evaluation& e, double rtol, double atol) {
    std::vector<std::size_t> positions;
    if (e.constraint_violations.empty()) {
        positions.resize(e.objective.size());
        std::iota(positions.begin(), positions.end(), std::size_t{0});
    } else {
        QL_TRY_ASSIGN(positions, find_feasible_samples(e, rtol, atol, false));
    }
    double lowest = std::numeric_limits<double>::infinity();
    for (std::size_t j : positions) {
        if (j >= e.objective.size()) {
            return index_error("the objective holds " + std::to_string(e.objective.size()) +
                               " values, but sample " + std::to_string(j) + " is feasible");
        }
        if (e.objective[j] < lowest) lowest = e.objective[j];  // a NaN leaves it unchanged
    }
    std::vector<std::size_t> out;
    for (std::size_t j : positions)
        if (e.objective[j] == lowest) out.push_back(j);
    return out;
}

// The record is picked only when every position lies within num_occurrences and within each name's
// sample list. Each evaluation list is picked on its own, and constraint_forall is copied whole
// because it does not vary per sample.
SampleSet select_samples(const SampleSet& s, const std::vector<std::size_t>& positions) {
    SampleSet out;
    const Record& r = s.record;
    bool within = true;
    for (std::size_t j : positions) within = within && j < r.num_occurrences.size();
    if (r.solution.index() == kSparse) {
        const auto& m = std::get<kSparse>(r.solution);
        within = within && all_within(m, positions);
        if (within) out.record.solution = pick_each(m, positions);
    } else {
        const auto& m = std::get<kDense>(r.solution);
        within = within && all_within(m, positions);
        if (within) out.record.solution.emplace<kDense>(pick_each(m, positions));
    }
    if (within) out.record.num_occurrences = pick(r.num_occurrences, positions);
    // Otherwise the record stays the empty sparse one.

    const Evaluation& e = s.evaluation;
    out.evaluation.energy = pick(e.energy, positions);
    out.evaluation.objective = pick(e.objective, positions);
    out.evaluation.constraint_values = pick(e.constraint_values, positions);
    out.evaluation.constraint_violations = pick_each(e.constraint_violations, positions);
    out.evaluation.penalty = pick_each(e.penalty, positions);
    out.evaluation.constraint_forall = e.constraint_forall;
    out.measuring_time = s.measuring_time;
    return out;
}

SampleSet empty_sample_set() { return SampleSet{}; }

// acc is read as sparse through std::get, which throws std::bad_variant_access if it holds a dense
// solution. empty_sample_set's default variant is sparse. constraint_forall is replaced by next's
// instead of merged, and all other lists are appended.
Status extend_sample_set(SampleSet& acc, const SampleSet& next) {
    if (next.record.solution.index() == kDense)
        return value_error("Failed to extend the sparse solution with the dense solution.");
    append_each(std::get<kSparse>(acc.record.solution), std::get<kSparse>(next.record.solution));
    append(acc.record.num_occurrences, next.record.num_occurrences);
    Evaluation& a = acc.evaluation;
    const Evaluation& b = next.evaluation;
    append(a.energy, b.energy);
    append(a.objective, b.objective);
    append_each(a.constraint_violations, b.constraint_violations);
    a.constraint_forall = b.constraint_forall;
    append(a.constraint_values, b.constraint_values);
    append_each(a.penalty, b.penalty);
    return ok_status();
}

}  // namespace quenlith::model
