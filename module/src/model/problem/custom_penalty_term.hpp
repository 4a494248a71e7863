#pragma once
// A custom penalty term: a named penalty expression beside a problem's objective, optionally
// quantified by a forall list. Every stored term holds a decision variable.
#include <string>

#include "model/expression/expression.hpp"
#include "model/problem/forall.hpp"

namespace quenlith::model {

struct CustomPenaltyTerm {
    std::string name;
    ForallList forall;  // empty when the term is not quantified
    Expression expression;
};

// The record, or ModelingError "the custom penalty term does not contain a decision variable". The
// forall list is not checked against the expression.
Result<CustomPenaltyTerm> build_custom_penalty_term(std::string name, Expression expression, ForallList forall);

// What the Python constructor does once its arguments are converted: the forall scope check first
// (ModelingError with the forall texts), then build_custom_penalty_term.
Result<CustomPenaltyTerm> new_custom_penalty_term(std::string name, Expression expression, ForallList forall);

}  // namespace quenlith::model
