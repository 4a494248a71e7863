#pragma once
// Structural equality of constraints, penalty terms and problems: names, senses, the expressions by
// structural equality and the forall lists entry by entry (LaTeX texts and descriptions never count).
#include "model/problem/problem.hpp"

namespace quenlith::model {

// Name, sense, left, right, forall list.
bool eq_constraint(const Constraint& a, const Constraint& b);
// Name, expression, forall list.
bool eq_custom_penalty_term(const CustomPenaltyTerm& a, const CustomPenaltyTerm& b);
// Name, sense, objective; then the constraints and then the penalty terms: their numbers, and pairwise
// in ascending order of names, the names and the records.
bool eq_problem(const Problem& a, const Problem& b);

}  // namespace quenlith::model
