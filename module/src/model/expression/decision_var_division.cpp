/*
 * Handles division with a decision variable on one side: the dividend case converts the variable
 * and checks the divisor, and the divisor case only builds the refusal.
 */
#include "model/expression/decision_var_division.hpp"

#include "model/expression/arithmetic.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/dimensions.hpp"
#include "model/expression/quote.hpp"

namespace quenlith::model {

Result<Expression> divide_decision_var(const DecisionVar& var, Expression divisor) {
    // The variable must be scalar; its dimension error comes before the divisor is examined.
    QL_TRY_ASSIGN(Expression dividend, decision_var_to_expression(var));
    if (contains_decision_var(divisor)) {
        std::string before = "Cannot divide a " + decision_var_class_name(var.kind) + " named \"" + var.name +
                             "\" by a decision variable or an expression containing a decision variable (right = ";
        return modeling_error_quoting(std::move(before), divisor, ").");
    }
    return divide(std::move(dividend), std::move(divisor));
}

// The dividend is taken only to quote it in the message.
Error reject_decision_var_divisor(const DecisionVar& var, const Expression& dividend) {
    return modeling_error_quoting(
        "Cannot use a " + decision_var_class_name(var.kind) + " named \"" + var.name + "\" as a divisor (dividend = ",
        dividend, ").");
}

}  // namespace quenlith::model
