/*
 * Checks a forall list against the Elements an expression binds and uses freely, and turns a
 * failure into the shared modelling message. The BoundInForall test runs first and returns on its
 * own. The mismatch test runs only when no quantified Element is also bound.
 */
#include "model/problem/forall_scope.hpp"

#include "model/problem/problem_messages.hpp"

namespace quenlith::model {

std::optional<ForallScopeError> check_forall_scope(const ForallList& forall, const ElementSet& bound,
                                                   const ElementSet& used) {
    // The forall Elements refer into the list, which outlives this call.
    ElementSet quantified;
    quantified.reserve(forall.size());
    for (const ForallIndex& item : forall) quantified.insert(element_ref(*item.element));

    // Quantified and bound at once: walk the smaller set, look up in the larger one.
    ForallScopeError e{ForallScopeError::BoundInForall, {}, {}};
    // With 2 quantified and 5 bound, the 2 are looked up in the 5; on a tie the quantified set is
    // the one walked.
    const ElementSet& smaller = quantified.size() <= bound.size() ? quantified : bound;
    const ElementSet& larger = quantified.size() <= bound.size() ? bound : quantified;
    for (const ElementRef& r : smaller)
        if (larger.count(r)) e.names.push_back(r.element->name);
    if (!e.names.empty()) return e;

    // Equal sizes plus every quantified Element being found in used means the two sets are equal,
    // because a set holds no duplicates.
    bool agree = quantified.size() == used.size();
    for (auto it = quantified.begin(); agree && it != quantified.end(); ++it) agree = used.count(*it) != 0;
    if (agree) return std::nullopt;

    // e.names is still empty here, since the bound test returned on any shared Element.
    e.kind = ForallScopeError::ScopeMismatch;
    for (const ElementRef& r : used)
        if (!quantified.count(r)) e.names.push_back(r.element->name);
    for (const ElementRef& r : quantified)
        if (!used.count(r)) e.unused_forall_names.push_back(r.element->name);
    return e;
}

Error format_forall_error(const ForallScopeError& e) {
    // The kind picks which of the two message overloads the names feed.
    if (e.kind == ForallScopeError::BoundInForall) return format_forall_error(e.names);
    return format_forall_error(e.unused_forall_names, e.names);
}

}  // namespace quenlith::model
