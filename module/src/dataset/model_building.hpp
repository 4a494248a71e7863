#pragma once
// Model building for the file converters (MPS, QPLIB): they build their symbolic models from the same
// operations the Python classes use, without Python objects. This header gathers those operations in
// one include and adds the few that only converters need.
//
// From the model (see each header for the rules and error texts):
//   placeholders   new_placeholder, subscript_placeholder, subscript_placeholder_with_elements
//                  (model/expression/builders.hpp); placeholder_len_at, subscript_len_at
//                  (model/expression/array_length.hpp)
//   scalars        placeholder_to_expression, element_to_expression, subscript_to_expression
//                  (model/expression/dimensions.hpp)
//   variables      new_binary_var, new_integer_var, new_continuous_var, placeholder_to_bound
//                  (model/expression/decision_var.hpp)
//   elements       new_range, range_from_array_length, new_element (model/expression/element_set.hpp)
//   subscripts     validate_subscripts, elements_to_subscripts, new_subscript
//                  (model/expression/subscript.hpp)
//   arithmetic     add, multiply (model/expression/arithmetic.hpp); eq_expression
//                  (model/expression/equality.hpp)
//   reductions     new_sum_node (model/expression/reduction.hpp); new_forall_list
//                  (model/problem/forall.hpp)
//   problems       new_problem (model/problem/problem.hpp), build_constraint
//                  (model/problem/constraint.hpp); converters insert constraints into the problem's map
//                  directly
// Every operation returns a value or a model Error (a ModelingError unless its header says otherwise);
// a converter passes the first error on unchanged.
#include <string_view>
#include <vector>

#include "model/expression/arithmetic.hpp"
#include "model/expression/array_length.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/decision_var.hpp"
#include "model/expression/dimensions.hpp"
#include "model/expression/element_set.hpp"
#include "model/expression/equality.hpp"
#include "model/expression/expression.hpp"
#include "model/expression/reduction.hpp"
#include "model/expression/subscript.hpp"
#include "model/problem/constraint.hpp"
#include "model/problem/forall.hpp"
#include "model/problem/problem.hpp"

namespace quenlith::dataset {

using model::Result;

// A decision variable subscripted with one index element, e.g. x[i]. The checks run in this order and
// the first failure is returned: the element must be scalar, the variable must have a shape, and one
// subscript must not exceed its dimensionality. The result still has to be turned into an expression
// by the caller when no dimension is left.
Result<model::Subscript> subscript_decision_var_with_elements(const model::DecisionVar& variable,
                                                              model::Element index);
// The same with a list of subscript expressions (non-empty, no decision variable in a subscript).
Result<model::Subscript> subscript_decision_var(const model::DecisionVar& variable,
                                                std::vector<model::Expression> subscripts);
// An index element over the set, named by a copy of the text; its dimensionality is the set's minus
// one (callers pass a Range, so the element is scalar). Never fails.
model::Element new_element_from_text(std::string_view name, model::BelongTo belong_to, model::OptText description,
                                     model::OptText latex);

}  // namespace quenlith::dataset
