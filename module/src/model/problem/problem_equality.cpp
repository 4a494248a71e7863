/*
 * Compares constraints, penalty terms and problems field by field, handing expressions and forall
 * lists to their own equality functions. The && chains stop at the first difference, and the name
 * and sense tests come before the expression walks.
 */
#include "model/problem/problem_equality.hpp"

#include "model/expression/equality.hpp"

namespace quenlith::model {

bool eq_constraint(const Constraint& a, const Constraint& b) {
    return a.name == b.name && a.sense == b.sense && eq_expression(a.left, b.left) &&
           eq_expression(a.right, b.right) && eq_forall_list(a.forall, b.forall);
}

bool eq_custom_penalty_term(const CustomPenaltyTerm& a, const CustomPenaltyTerm& b) {
    return a.name == b.name && eq_expression(a.expression, b.expression) && eq_forall_list(a.forall, b.forall);
}

namespace {

template <class Map, class Eq>
bool eq_named(const Map& a, const Map& b, Eq eq) {
    // Sizes are compared first, so the lockstep walk never runs past the end of b. Both maps are
    // ordered by key, so equal maps pair up entry by entry.
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia->first != ib->first || !eq(ia->second, ib->second)) return false;
    return true;
}

}  // namespace

bool eq_problem(const Problem& a, const Problem& b) {
    return a.name == b.name && a.sense == b.sense && eq_expression(a.objective, b.objective) &&
           eq_named(a.constraints, b.constraints, eq_constraint) &&
           eq_named(a.custom_penalty_terms, b.custom_penalty_terms, eq_custom_penalty_term);
}

}  // namespace quenlith::model
