#pragma once
// A whole optimisation problem: a name, an objective, named constraints, named custom penalty terms
// and a direction. Readers (the Protocol Buffers writer, replace, the analyses) read the fields
// directly; producers that assemble a problem from parts (the file converters, the Protocol Buffers
// reader) fill the maps themselves; the Python `+=` goes through add_to_problem.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/analysis/operand_collector.hpp"
#include "model/expression/expression.hpp"
#include "model/problem/constraint.hpp"
#include "model/problem/custom_penalty_term.hpp"

namespace quenlith::model {

enum class ProblemSense : std::uint8_t { Minimize = 0, Maximize = 1 };

struct Problem {
    std::string name;
    Expression objective = integer_lit(0);
    // Keyed by name, ordered by the names' bytes; every iteration (getters, LaTeX, the name check)
    // follows that order.
    std::map<std::string, Constraint> constraints;
    std::map<std::string, CustomPenaltyTerm> custom_penalty_terms;
    ProblemSense sense = ProblemSense::Minimize;
};

// A new problem: objective the integer literal 0, no constraints, no penalty terms.
Problem new_problem(std::string name, ProblemSense sense = ProblemSense::Minimize);

// What `+=` adds: a new objective, a constraint or a penalty term.
using ProblemItem = std::variant<Expression, Constraint, CustomPenaltyTerm>;

class ProblemNameIndex;

// The names under which the item would put a different variable beside one that stays in the problem
// (the objective it replaces, or the constraint or penalty term of its name, is left out), each once;
// nothing when there is no clash. Elements are compared only with Elements of the item itself.
std::optional<std::vector<std::string>> find_problem_name_clashes(const Problem& problem, const ProblemItem& item);

// The duplicated-name check, then the item stored: a new objective replaces the old one (never added
// to it); a constraint or penalty term is filed under its own name, replacing one of that name. On a
// clash: ModelingError "Duplicated name -- ..." and the problem is unchanged. `index` is the problem's
// name index (problem_name_index.hpp), which must describe the problem as it is and is kept in step;
// without one, one is made for the call.
Status add_to_problem(Problem& problem, ProblemItem item, ProblemNameIndex* index = nullptr);

}  // namespace quenlith::model
