#pragma once
// Python-side services of the decision-variable classes and of DummyIndexedVar.
#include "model/expression/expression.hpp"
#include "python/runtime/ref.hpp"

namespace quenlith::py {

// A lower_bound / upper_bound argument: any scalar expression, a placeholder with dimensions, or a
// subscripted placeholder with dimensions left; anything else gives the one ModelingError
// "the input object is not used as the bound of a decision variable" (never a TypeError, so no
// argument name is put in front of it).
model::Result<model::DecisionVarBound> extract_decision_var_bound(PyObject* obj, const char* arg_name);
// A new DummyIndexedVar object owning the record.
PyObject* dummy_indexed_var_into_py(model::DummyIndexedVar d);

}  // namespace quenlith::py
