#pragma once
// Small constructors and tests through which every part of the system makes nodes, so that a node of
// one kind is always built the same way. None of the constructors checks its operands.
#include <vector>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// Whether an expression holds a decision variable (unary nodes never do; a reduction looks only at its
// operand; a subscript only at what it subscripts).
bool contains_decision_var(const Expression& e);
// Integer 0, or a Float equal to 0.0 (-0.0 included).
inline bool is_zero(const Expression& e) {
    auto* n = e.get_if<NumericValue>();
    return n && is_zero_value(*n);
}

BinaryOp new_binary_op(BinaryOpKind kind, Expression left, Expression right);
BinaryOp new_pow_op(Expression base, Expression exponent);
BinaryOp new_mod_op(Expression left, Expression right);

CompareOp new_compare_op(ComparisonOpKind kind, Expression left, Expression right);
ConditionalExpr new_condition(ComparisonOpKind kind, Expression left, Expression right);
ConditionalExpr new_equal_condition(Expression left, Expression right);
ConditionalExpr new_not_equal_condition(Expression left, Expression right);
ConditionalExpr new_less_than_condition(Expression left, Expression right);
ConditionalExpr new_less_than_equal_condition(Expression left, Expression right);
ConditionalExpr new_greater_than_equal_condition(Expression left, Expression right);
// Two-term logical nodes [left, right]; nothing is flattened.
ConditionalExpr new_logical_condition(LogicalOpKind kind, ConditionalExpr left, ConditionalExpr right);
ConditionalExpr new_and_condition(ConditionalExpr left, ConditionalExpr right);
ConditionalExpr new_or_condition(ConditionalExpr left, ConditionalExpr right);

bool compare_op_contains_decision_var(const Expression& left, const Expression& right);
bool condition_contains_decision_var(const ConditionalExpr& c);

// The fixed bounds of binary variables.
DecisionVarBound zero_bound();
DecisionVarBound one_bound();

Placeholder new_placeholder(std::string name, std::uint64_t ndim, OptText description, OptText latex);
// A subscripted placeholder for the file converters: the subscripts are checked first (none, or one
// holding a decision variable, is refused), then the placeholder (a scalar is refused), then the count.
Result<Subscript> subscript_placeholder(Placeholder placeholder, std::vector<Expression> subscripts);
Result<Subscript> subscript_placeholder_with_elements(Placeholder placeholder, const std::vector<Element>& elements);

// Every unary node is built through this check.
Result<UnaryOp> check_unary_operand(UnaryOpKind kind, Expression operand);

}  // namespace quenlith::model
