#pragma once
// Forall lists: the quantifier of a constraint or custom penalty term. Each entry binds one Element,
// optionally restricted by a condition that may use the entry's own Element and those of earlier
// entries. Every forall list of the system is made by new_forall_list.
#include <vector>

#include "model/expression/reduction.hpp"

namespace quenlith::model {

// One entry: an Element and an optional condition (the same shape as a reduction's index item).
using ForallIndex = IndexItem;
using ForallList = std::vector<ForallIndex>;

// The entries unchanged, in order; or ModelingError "forall has duplicated indices" when an Element
// repeats, "forall scope error" when a condition uses an Element that neither its own entry nor an
// earlier one binds. The entries are tested in order, the duplicate test first within an entry.
Result<ForallList> new_forall_list(ForallList entries);

}  // namespace quenlith::model
