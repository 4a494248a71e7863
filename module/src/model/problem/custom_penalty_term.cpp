/*
 * Builds custom penalty terms. new_custom_penalty_term collects the Elements that the expression
 * binds and uses freely, and checks them against the forall list. Only then does it call
 * build_custom_penalty_term, which rejects an expression with no decision variable.
 */
#include "model/problem/custom_penalty_term.hpp"

#include "model/analysis/element_collector.hpp"
#include "model/expression/builders.hpp"
#include "model/problem/forall_scope.hpp"

namespace quenlith::model {

Result<CustomPenaltyTerm> build_custom_penalty_term(std::string name, Expression expression, ForallList forall) {
    if (!contains_decision_var(expression))
        return modeling_error("the custom penalty term does not contain a decision variable");
    return CustomPenaltyTerm{std::move(name), std::move(forall), std::move(expression)};
}

Result<CustomPenaltyTerm> new_custom_penalty_term(std::string name, Expression expression, ForallList forall) {
    {
        ElementCollector collector = new_element_collector();
        collect_elements(collector, expression);
        // Because the scope check comes first, a term that fails both tests reports the forall
        // error.
        if (auto e = check_forall_scope(forall, collector.bound, collector.free)) return format_forall_error(*e);
    }
    return build_custom_penalty_term(std::move(name), std::move(expression), std::move(forall));
}

}  // namespace quenlith::model
