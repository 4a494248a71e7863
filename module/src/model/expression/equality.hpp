#pragma once
// Structural equality and hashing: variants, names, dimensions, kinds and children in order; never
// descriptions, and never LaTeX texts except that of a Subscript; numbers by value (1 == 1.0,
// NaN != NaN), and equal values hash alike.
#include <cstdint>

#include "model/expression/expression.hpp"

namespace quenlith::model {

bool eq_expression(const Expression& a, const Expression& b);
bool eq_condition(const ConditionalExpr& a, const ConditionalExpr& b);
bool eq_placeholder(const Placeholder& a, const Placeholder& b);
bool eq_element(const Element& a, const Element& b);
bool eq_decision_var(const DecisionVar& a, const DecisionVar& b);
bool eq_subscript(const Subscript& a, const Subscript& b);
bool eq_array_length(const ArrayLength& a, const ArrayLength& b);
bool eq_range(const Range& a, const Range& b);

// Uncached structural hashes; Expression::hash() and ConditionalExpr::hash() cache them per node.
std::uint64_t compute_hash(const ExprNode& n);
std::uint64_t compute_hash(const CondNode& n);
std::uint64_t hash_element(const Element& e);

}  // namespace quenlith::model
