#pragma once
// Structural equality: variants, names, dimensions, kinds and children in order; never descriptions,
// and never LaTeX texts except that of a Subscript; numbers by value (1 == 1.0, NaN != NaN). The walk
// uses an explicit queue, so trees of any depth are fine. Equal values hash alike (hashing.hpp); the
// hash-set adaptors below need both.
#include <cstdint>
#include <vector>

#include "model/expression/expression.hpp"
#include "model/expression/hashing.hpp"

namespace quenlith::model {

bool eq_expression(const Expression& a, const Expression& b);
bool eq_condition(const ConditionalExpr& a, const ConditionalExpr& b);
bool eq_placeholder(const Placeholder& a, const Placeholder& b);
bool eq_element(const Element& a, const Element& b);
bool eq_decision_var(const DecisionVar& a, const DecisionVar& b);
bool eq_subscript(const Subscript& a, const Subscript& b);
bool eq_array_length(const ArrayLength& a, const ArrayLength& b);
bool eq_range(const Range& a, const Range& b);
bool eq_unary_op(const UnaryOp& a, const UnaryOp& b);
bool eq_binary_op(const BinaryOp& a, const BinaryOp& b);
bool eq_commutative_op(const CommutativeOp& a, const CommutativeOp& b);
bool eq_reduction_op(const ReductionOp& a, const ReductionOp& b);
bool eq_compare_op(const CompareOp& a, const CompareOp& b);
bool eq_logical_op(const LogicalOp& a, const LogicalOp& b);
// Forall lists (an Element with an optional condition per entry): same length, entries pairwise in
// order, so the same Elements in another order differ.
struct IndexItem;
bool eq_forall_list(const std::vector<IndexItem>& a, const std::vector<IndexItem>& b);

// Hash-set adaptors keyed by structure.
struct ExpressionHash {
    std::size_t operator()(const Expression& e) const { return static_cast<std::size_t>(e.hash()); }
};
struct ExpressionEq {
    bool operator()(const Expression& a, const Expression& b) const { return eq_expression(a, b); }
};
struct ElementHash {
    std::size_t operator()(const Element& e) const { return static_cast<std::size_t>(hash_element(e)); }
};
struct ElementEq {
    bool operator()(const Element& a, const Element& b) const { return eq_element(a, b); }
};

}  // namespace quenlith::model
