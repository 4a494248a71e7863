#pragma once
// The evaluation of one sample: its objective and, per named constraint and penalty term, the
// violation it incurs.
#include <string>

#include "model/experimental/name_map.hpp"
#include "model/experimental/tuple_map.hpp"

namespace quenlith::model::exp {

struct Violation {
    std::string name;
    double total_violation = 0.0;
    TupleMap expr_values;
};

// Stored under the name of the constraint or penalty term, which need not equal the record's name.
using ViolationMap = NameMap<Violation>;

struct Evaluation {
    double objective = 0.0;
    ViolationMap constraints;
    ViolationMap penalties;
};

bool violations_equal(const Violation& a, const Violation& b);
bool violation_maps_equal(const ViolationMap& a, const ViolationMap& b);
bool evaluations_equal(const Evaluation& a, const Evaluation& b);

// The text form leaves out the expression values ("Violation(name=..., total_violation=..., ... )");
// the representation text shows them, sorted by index tuple.
void append_violation_text(std::string& out, const Violation& v);
void append_violation_repr(std::string& out, const Violation& v);

// "EvaluationResult(objective=..., constraints={...}, penalties={...})", the entries sorted by name and
// each violation in its representation text (repr) or text form.
void append_evaluation_text(std::string& out, const Evaluation& e, bool repr);

}  // namespace quenlith::model::exp
