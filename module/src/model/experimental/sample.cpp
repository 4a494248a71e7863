/*
 * Compares, tests and writes single samples. samples_equal checks the plain fields before the maps
 * and the evaluation, and is_feasible decides feasibility from the constraints' total violations
 * alone.
 */
#include "model/experimental/sample.hpp"

namespace quenlith::model::exp {

bool samples_equal(const Sample& a, const Sample& b) {
    // The plain fields come first, so differing identifiers or counts skip the costlier map
    // comparisons.
    return a.run_id == b.run_id && a.num_occurrences == b.num_occurrences && info_maps_equal(a.run_info, b.run_info) &&
           name_maps_equal(a.var_values, b.var_values,
                           [](const VarValue& x, const VarValue& y) { return var_values_equal(x, y); }) &&
           evaluations_equal(a.eval, b.eval);
}

bool is_feasible(const Sample& s, double epsilon) {
    double sum = 0.0;
    for (std::size_t i = 0; i < s.eval.constraints.size(); ++i) sum += s.eval.constraints.value(i).total_violation;
    // Violations of 0.1 and 0.2 with an epsilon of 0.25 sum to about 0.3 and fail. A NaN sum also
    // fails, since every comparison with NaN is false.
    return sum <= epsilon;
}

void append_sample_text(std::string& out, const Sample& s, bool repr) {
    out += "Sample(run_id=\"";
    out += s.run_id;
    out += "\", num_occurrences=";
    out += std::to_string(s.num_occurrences);
    out += ", run_info={";
    append_info_map_entries(out, s.run_info);
    out += "}, var_values={";
    append_sorted_entries(out, s.var_values, [](std::string& o, const VarValue& v) { append_var_value_text(o, v); });
    out += "}, eval=";
    append_evaluation_text(out, s.eval, repr);
    out += ')';
}

}  // namespace quenlith::model::exp
