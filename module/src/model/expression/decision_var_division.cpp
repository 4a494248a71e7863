#include "model/expression/decision_var_division.hpp"

#include "model/expression/arithmetic.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/dimensions.hpp"
#include "model/expression/quote.hpp"

namespace quenlith::model {

Result<Expression> divide_decision_var(const DecisionVar& var, Expression divisor) {
    QL_TRY_ASSIGN(Expression dividend, decision_var_to_expression(var));
    if (contains_decision_var(divisor)) {
        Error e = modeling_error("Cannot divide a " + decision_var_class_name(var.kind) + " named \"" + var.name +
                                 "\" by a decision variable or an expression containing a decision variable "
                                 "(right = ");
        quote_expression(e, divisor);
        e.message += ").";
        return e;
    }
    return divide(std::move(dividend), std::move(divisor));
}

Error reject_decision_var_divisor(const DecisionVar& var, const Expression& dividend) {
    Error e = modeling_error("Cannot use a " + decision_var_class_name(var.kind) + " named \"" + var.name +
                             "\" as a divisor (dividend = ");
    quote_expression(e, dividend);
    e.message += ").";
    return e;
}

}  // namespace quenlith::model
