#pragma once
// The one builder of Subscript records, and the conversions of what can be subscripted.
#include <span>
#include <vector>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// Builds a subscript; subscripting a subscript flattens into one record of the inner variable.
Result<Subscript> new_subscript(SubscriptedVariable variable, IndexList subscripts);
// Its node, made in place: the variable is copied once, straight into the node.
Result<Expression> new_subscript_node(const SubscriptedVariable& variable, IndexList subscripts);
// Non-empty, and no subscript holding a decision variable.
Result<std::vector<Expression>> validate_subscripts(std::vector<Expression> subscripts);
Status check_subscripts(std::span<const Expression> subscripts);
Result<std::vector<Expression>> elements_to_subscripts(const std::vector<Element>& elements);

Result<SubscriptedVariable> placeholder_to_subscripted_variable(Placeholder p);
Result<SubscriptedVariable> element_to_subscripted_variable(Element e);
Result<SubscriptedVariable> decision_var_to_subscripted_variable(DecisionVar v);
// The same for a placeholder, element or decision-variable node: every subscript of it shares the
// node instead of a copy of its record (name, shape, bounds and texts).
Result<SubscriptedVariable> placeholder_to_subscripted_variable(const Expression& placeholder);
Result<SubscriptedVariable> element_to_subscripted_variable(const Expression& element);
Result<SubscriptedVariable> decision_var_to_subscripted_variable(const Expression& var);
Result<SubscriptedVariable> subscript_to_subscripted_variable(Subscript s);

}  // namespace quenlith::model
