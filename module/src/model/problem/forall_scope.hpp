#pragma once
// The agreement between a forall list and the expression it quantifies: every Element the expression
// uses freely must be quantified, every quantified Element must be used freely, and no quantified
// Element may also be the index of a sum or product in the expression. The Python constructors of
// Constraint and CustomPenaltyTerm run this check; build_constraint and build_custom_penalty_term do
// not (models read from files or bytes are taken as they are).
#include <optional>
#include <string>
#include <vector>

#include "model/analysis/element_collector.hpp"
#include "model/problem/forall.hpp"

namespace quenlith::model {

struct ForallScopeError {
    enum Kind : std::uint8_t { BoundInForall, ScopeMismatch } kind;
    // BoundInForall: the forall Elements that a reduction of the expression also binds.
    // ScopeMismatch: the Elements used freely but not quantified.
    std::vector<std::string> names;
    // ScopeMismatch only: the quantified Elements not used freely.
    std::vector<std::string> unused_forall_names;
};

// Nothing when the list agrees with the sets of Elements that the expression binds (`bound`) and uses
// freely (`used`), as an ElementCollector gathers them. Each differing Element contributes its name
// once, so two different Elements of one name give that name twice; within a list the names come in
// no defined order.
std::optional<ForallScopeError> check_forall_scope(const ForallList& forall, const ElementSet& bound,
                                                   const ElementSet& used);

// The ModelingError that reports a failed check.
Error format_forall_error(const ForallScopeError& e);

}  // namespace quenlith::model
