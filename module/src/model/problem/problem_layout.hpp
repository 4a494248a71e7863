#pragma once
// The text forms of constraints and penalty terms and the LaTeX layout of problems, constraints and
// penalty terms: one LaTeX array of four centred columns (a label, a name or symbol, the formula,
// forall quantifiers or remarks). A constraint or a penalty term is one row; a problem stacks a title
// row, its objective, the rows of its constraints and penalty terms, and the declarations of its
// decision variables. Every function gives a recursion error for a tree too deep to print.
#include <string>

#include "model/problem/problem.hpp"

namespace quenlith::model {

// Constraint(name="c", expression=<comparison>[, forall=[...]]); the name is not escaped.
Result<std::string> constraint_text(const Constraint& c);
// CustomPenaltyTerm(name="p", expression=<expression>[, forall=[...]]).
Result<std::string> custom_penalty_term_text(const CustomPenaltyTerm& t);

// One row each: " & \text{name} & \displaystyle formula & forall \\".
Result<std::string> constraint_latex_row(const Constraint& c);
Result<std::string> penalty_latex_row(const CustomPenaltyTerm& t);

// The row inside "$$\begin{array}{cccc}\n" ... "\n\end{array}$$".
Result<std::string> constraint_latex(const Constraint& c);
Result<std::string> custom_penalty_term_latex(const CustomPenaltyTerm& t);

// The whole problem between "$$\begin{array}{cccc}" and "\end{array}$$".
Result<std::string> problem_latex(const Problem& p);

}  // namespace quenlith::model
