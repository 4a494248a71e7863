/*
 * Compares and prints sample evaluations. Equality goes from the whole evaluation through each
 * name map to each violation and its tuple map. The text of an evaluation writes each constraint
 * and penalty entry through the shared head, then either stops with "... )" or adds the sorted
 * expression values.
 */
#include "model/experimental/evaluation.hpp"

#include "model/core/float_text.hpp"

namespace quenlith::model::exp {

namespace {

// Shared by both forms: "Violation(name=\"c\", total_violation=0.5, "; an integral total prints as
// "1", without a point.
void append_violation_head(std::string& out, const Violation& v) {
    out += "Violation(name=\"";
    out += v.name;
    out += "\", total_violation=";
    ::quenlith::model::fmt_plain_double(out, v.total_violation);
    out += ", ";
}

void append_violation_entries(std::string& out, const ViolationMap& m, bool repr) {
    // The flag is captured by value, so every entry of one map gets the same form.
    append_sorted_entries(out, m, [repr](std::string& o, const Violation& v) {
        if (repr) {
            append_violation_repr(o, v);
        } else {
            append_violation_text(o, v);
        }
    });
}

}  // namespace

bool violations_equal(const Violation& a, const Violation& b) {
    // Totals compare with ==, so a NaN total makes two violations unequal even when both hold NaN.
    return a.name == b.name && a.total_violation == b.total_violation && tuple_maps_equal(a.expr_values, b.expr_values);
}

bool violation_maps_equal(const ViolationMap& a, const ViolationMap& b) {
    return name_maps_equal(a, b, [](const Violation& x, const Violation& y) { return violations_equal(x, y); });
}

bool evaluations_equal(const Evaluation& a, const Evaluation& b) {
    // The objective compares with == too, so a NaN objective makes an evaluation unequal to any
    // evaluation, itself included.
    return a.objective == b.objective && violation_maps_equal(a.constraints, b.constraints) &&
           violation_maps_equal(a.penalties, b.penalties);
}

void append_violation_text(std::string& out, const Violation& v) {
    append_violation_head(out, v);
    out += "... )";
}

void append_violation_repr(std::string& out, const Violation& v) {
    append_violation_head(out, v);
    out += "expr_values={";
    append_tuple_map_entries(out, v.expr_values);
    out += "})";
}

void append_evaluation_text(std::string& out, const Evaluation& e, bool repr) {
    out += "EvaluationResult(objective=";
    ::quenlith::model::fmt_plain_double(out, e.objective);
    out += ", constraints={";
    append_violation_entries(out, e.constraints, repr);
    out += "}, penalties={";
    append_violation_entries(out, e.penalties, repr);
    out += "})";
}

}  // namespace quenlith::model::exp
