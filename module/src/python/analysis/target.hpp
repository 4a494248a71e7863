#pragma once
// The `obj` argument of extract_nodes and extract_variables: an expression, a condition, a problem, a
// constraint, a custom penalty term or a forall list, tried in this order.
#include "model/problem/analysis_target.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// The first conversion that accepts the object decides; the errors of the others are dropped. When none
// does: TypeError "the type of obj (= <type name>) is unsupported". An interrupt or memory exhaustion met
// while reading a sequence passes unchanged. Returns false with the exception set.
bool extract_analysis_target(PyObject* obj, model::AnalysisTarget& out);

}  // namespace quenlith::py
