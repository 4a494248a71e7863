#pragma once
// Modelling messages shared by the problem's `+=` and the forall checks of constraints and penalty
// terms, so that every path raises the same texts.
#include <string>
#include <vector>

#include "model/core/result.hpp"

namespace quenlith::model {

// Two different variables share a name: "Duplicated name -- ...: " + the names joined by ", ".
Error duplicated_name_error(const std::vector<std::string>& names);

// A forall list whose elements are already bound by an operator of the expression.
Error format_forall_error(const std::vector<std::string>& already_bound);
// A forall list that does not match the expression: `forall_names` are forall elements not in the
// expression or already bound there, `expression_names` are the expression's elements bound neither by
// the forall list nor by an operator.
Error format_forall_error(const std::vector<std::string>& forall_names,
                          const std::vector<std::string>& expression_names);

}  // namespace quenlith::model
