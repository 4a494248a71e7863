#pragma once
// What the analyses accept besides a single tree: a problem, a constraint, a custom penalty term or a
// forall list, each walked part by part in a fixed order with one visitor of analysis/walk.hpp.
#include <variant>

#include "model/analysis/node_collector.hpp"
#include "model/analysis/variable_collector.hpp"
#include "model/analysis/walk.hpp"
#include "model/problem/forall.hpp"
#include "model/problem/problem.hpp"

namespace quenlith::model {

using AnalysisTarget = std::variant<Expression, ConditionalExpr, Problem, Constraint, CustomPenaltyTerm, ForallList>;

template <class V>
void walk_forall_list(V& v, const ForallList& list) {
    for (const ForallIndex& item : list) walk_index_item(v, item);
}
// The left side, the right side, then the forall items.
template <class V>
void walk_constraint(V& v, const Constraint& c) {
    walk_expression(v, c.left);
    walk_expression(v, c.right);
    walk_forall_list(v, c.forall);
}
// The expression, then the forall items.
template <class V>
void walk_custom_penalty_term(V& v, const CustomPenaltyTerm& t) {
    walk_expression(v, t.expression);
    walk_forall_list(v, t.forall);
}
// The objective, then the constraints and then the penalty terms, each in ascending order of names.
template <class V>
void walk_problem(V& v, const Problem& p) {
    walk_expression(v, p.objective);
    for (const auto& [name, c] : p.constraints) walk_constraint(v, c);
    for (const auto& [name, t] : p.custom_penalty_terms) walk_custom_penalty_term(v, t);
}

template <class V>
void walk_target(V& v, const AnalysisTarget& target) {
    struct Dispatch {
        V& v;
        void operator()(const Expression& e) { walk_expression(v, e); }
        void operator()(const ConditionalExpr& c) { walk_condition(v, c); }
        void operator()(const Problem& p) { walk_problem(v, p); }
        void operator()(const Constraint& c) { walk_constraint(v, c); }
        void operator()(const CustomPenaltyTerm& t) { walk_custom_penalty_term(v, t); }
        void operator()(const ForallList& l) { walk_forall_list(v, l); }
    };
    std::visit(Dispatch{v}, target);
}

// The collectors over every part, in the fixed order (extract_nodes, extract_variables).
void collect_nodes_in_target(NodeCollector& collector, const AnalysisTarget& target);
void collect_variables_in_target(VariableCollector& collector, const AnalysisTarget& target);

}  // namespace quenlith::model
