/*
 * Rebuilds a problem with every expression, condition and forall element passed through the
 * Replacer, keeping its name, sense and map keys; the first failing step's error is returned in
 * place of the problem.
 */
#include "model/problem/problem_replace.hpp"

#include <optional>
#include <utility>

#include "model/problem/forall.hpp"

namespace quenlith::model {

namespace {

// An index without a condition keeps none, so only conditions that are present are rewritten.
Result<ForallList> replace_forall_list(Replacer& replacer, const ForallList& list) {
    ForallList items;
    items.reserve(list.size());
    for (const ForallIndex& item : list) {
        QL_TRY_ASSIGN(Element element, replacer.element(*item.element));
        std::optional<ConditionalExpr> condition;
        if (item.condition) {
            QL_TRY_ASSIGN(condition, replace_condition(replacer, *item.condition));
        }
        items.push_back(ForallIndex{std::move(element), std::move(condition)});
    }
    return new_forall_list(std::move(items));
}

}  // namespace

Result<Problem> replace_problem(Replacer& replacer, const Problem& p) {
    Problem out;
    out.name = p.name;
    out.sense = p.sense;
    // The objective is rewritten first, so a failure there stops before any constraint is
    // rewritten.
    QL_TRY_ASSIGN(out.objective, replace_expression(replacer, p.objective));
    for (const auto& [name, c] : p.constraints) {
        QL_TRY_ASSIGN(Expression left, replace_expression(replacer, c.left));
        QL_TRY_ASSIGN(Expression right, replace_expression(replacer, c.right));
        QL_TRY_ASSIGN(ForallList forall, replace_forall_list(replacer, c.forall));
        QL_TRY_ASSIGN(Constraint rebuilt,
                      build_constraint(c.name, c.sense, std::move(left), std::move(right), std::move(forall)));
        // Filed under the map's key while the rebuilt constraint keeps its own name; in a decoded
        // problem the two may differ, and that pairing is carried over.
        out.constraints.emplace(name, std::move(rebuilt));
    }
    for (const auto& [name, t] : p.custom_penalty_terms) {
        QL_TRY_ASSIGN(Expression expression, replace_expression(replacer, t.expression));
        QL_TRY_ASSIGN(ForallList forall, replace_forall_list(replacer, t.forall));
        QL_TRY_ASSIGN(CustomPenaltyTerm rebuilt,
                      build_custom_penalty_term(t.name, std::move(expression), std::move(forall)));
        out.custom_penalty_terms.emplace(name, std::move(rebuilt));
    }
    return out;
}

}  // namespace quenlith::model
