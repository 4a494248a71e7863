#pragma once
// One solution a solver returned: how often it occurred, its run, free-form run information, the
// sparse values of its variables and its evaluation.
#include <cstdint>
#include <string>

#include "model/experimental/evaluation.hpp"
#include "model/experimental/info_value.hpp"
#include "model/experimental/var_value.hpp"

namespace quenlith::model::exp {

struct Sample {
    std::string run_id;
    std::uint64_t num_occurrences = 1;
    InfoMap run_info;
    NameMap<VarValue> var_values;
    Evaluation eval;
};

bool samples_equal(const Sample& a, const Sample& b);
// The constraints' total violations, summed in the map's order from 0.0, are at most epsilon (a NaN
// sum or epsilon is infeasible). Penalties take no part.
bool is_feasible(const Sample& s, double epsilon);
// "Sample(run_id=..., num_occurrences=..., run_info={...}, var_values={...}, eval=...)"; the
// evaluation in its representation text (repr) or text form.
void append_sample_text(std::string& out, const Sample& s, bool repr);

}  // namespace quenlith::model::exp
