#include "model/expression/decision_var_division.hpp"

#include "model/expression/arithmetic.hpp"
#include "model/expression/builders.hpp"
#include "model/print/printer.hpp"

namespace quenlith::model {

Result<Expression> divide_decision_var(const DecisionVar& var, Expression divisor) {
    if (!var.shape.empty()) {
        return modeling_error(std::string("the dimensionality of the ") + decision_var_kind_name(var.kind) +
                              "Var { name: " + var.name + " } must be zero, but is actually " +
                              std::to_string(var.shape.size()));
    }
    if (contains_decision_var(divisor)) {
        std::string m = std::string("Cannot divide a ") + decision_var_kind_name(var.kind) + "Var named \"" + var.name +
                        "\" by a decision variable or an expression containing a decision variable (right = ";
        fmt_expression(m, divisor);
        m += ").";
        return modeling_error(std::move(m));
    }
    return divide(Expression::make(var), std::move(divisor));
}

Error reject_decision_var_divisor(const DecisionVar& var, const Expression& dividend) {
    std::string m = std::string("Cannot use a ") + decision_var_kind_name(var.kind) + "Var named \"" + var.name +
                    "\" as a divisor (dividend = ";
    fmt_expression(m, dividend);
    m += ").";
    return modeling_error(std::move(m));
}

}  // namespace quenlith::model
