#pragma once
// Division with a decision variable on either side of `/` of a decision-variable class: the variable
// may be divided by an expression free of decision variables, and may never be a divisor itself.
#include "model/expression/expression.hpp"

namespace quenlith::model {

// var / divisor: the variable must be scalar and the divisor free of decision variables.
Result<Expression> divide_decision_var(const DecisionVar& var, Expression divisor);
// dividend / var: always refused, whatever the dividend and the variable's dimensions.
Error reject_decision_var_divisor(const DecisionVar& var, const Expression& dividend);

}  // namespace quenlith::model
