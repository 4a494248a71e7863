#pragma once
// Rewriting a whole problem by a user's rule (analysis/replace.hpp): every expression and condition
// of it, and the elements of its forall lists.
#include "model/analysis/replace.hpp"
#include "model/problem/problem.hpp"

namespace quenlith::model {

// The objective, then each constraint and each penalty term in ascending order of names; constraints
// and penalty terms are rebuilt through their builders and their forall lists through new_forall_list.
// The duplicated-name check of `+=` is not made.
Result<Problem> replace_problem(Replacer& replacer, const Problem& p);

}  // namespace quenlith::model
