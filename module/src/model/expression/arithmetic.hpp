#pragma once
// The arithmetic operators over expressions. `+` and `*` fold number literals, drop neutral operands,
// flatten sums into sums and products into products, keep a sum's constant last and a product's
// coefficient first, merge powers of equal bases, and never merge into a node that carries a user
// LaTeX text; they never fail. `/`, `%` and `**` fold nothing and carry the modelling checks.
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

#include "model/expression/expression.hpp"

namespace quenlith::model {

Expression add(Expression a, Expression b);
Expression multiply(Expression a, Expression b);
Expression negate(Expression a);
Expression subtract(Expression a, Expression b);
Result<Expression> divide(Expression a, Expression b);
Result<Expression> modulo(Expression a, Expression b);
Result<Expression> power(Expression base, Expression exponent);

// Sum and product nodes from whole term lists: literals folded into one constant (kept last when it
// is not zero) or one coefficient (kept first when it is not one); nothing flattened.
CommutativeOp new_add_op(std::vector<Expression> terms);
CommutativeOp new_mul_op(std::vector<Expression> terms);
// The same, the caller having counted the terms that are number literals as it gathered them (a
// long list without any is then taken as it is: no term's node is read again).
CommutativeOp new_add_op(std::vector<Expression> terms, std::size_t literals);
CommutativeOp new_mul_op(std::vector<Expression> terms, std::size_t literals);
// The same over terms held elsewhere, which are moved from, as nodes filled in place (no record moved
// into the node): a node of at most two terms allocates nothing but itself.
Expression new_add_node(std::span<Expression> terms);
Expression new_mul_node(std::span<Expression> terms);

// An empty text counts as a text.
inline bool has_latex(const Expression& e) {
    return e.node().visit([](const auto& r) {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, NumericValue>) {
            return false;
        } else {
            return r.latex.has_value();
        }
    });
}

// Term-list operations of sums.
// Takes out the first number literal, moving the last term into its place.
std::optional<NumericValue> take_constant_term(TermList& terms);
// Adds the value into a trailing literal, or appends a new literal.
void add_constant_term(CommutativeOp& op, NumericValue v);
// A literal goes into the constant; any other term goes just before a trailing literal.
void push_term(CommutativeOp& op, Expression term);
// Drops every zero literal (Integer 0, Float 0.0 or -0.0), keeping the order of the others.
void remove_zero_terms(CommutativeOp& op);

// Term-list operations of products.
// Takes out a leading number literal, moving the last term into position 0 (none for an empty list).
std::optional<NumericValue> take_coefficient(TermList& terms);
// Multiplies the value into a leading literal (the literal on the left), or inserts it first.
void apply_coefficient(CommutativeOp& op, NumericValue v);

}  // namespace quenlith::model
