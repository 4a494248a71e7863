/*
 * Validates subscript lists and builds Subscript records and their nodes, counting how many
 * dimensions stay open. It also wraps placeholders, elements, decision variables and subscripts as
 * subscriptable variables once they have at least one dimension. Subscripting a Subscript merges
 * both lists onto the inner record's variable instead of nesting one record in another.
 */
#include "model/expression/subscript.hpp"

#include "model/expression/builders.hpp"
#include "model/expression/dimensions.hpp"

namespace quenlith::model {

Status check_subscripts(std::span<const Expression> subscripts) {
    // An empty list is refused before any element is looked at.
    if (subscripts.empty()) return no_subscripts_error();
    // A literal index, the usual one, holds no decision variable.
    for (const auto& s : subscripts)
        if (!s.is_number() && contains_decision_var(s)) return decision_var_subscript_error();
    return ok_status();
}

Result<std::vector<Expression>> validate_subscripts(std::vector<Expression> subscripts) {
    QL_TRY(check_subscripts(subscripts));
    return subscripts;
}

Result<Subscript> new_subscript(SubscriptedVariable variable, IndexList subscripts) {
    std::uint64_t d = subscripted_variable_ndim(variable);
    std::uint64_t n = subscripts.size();
    // d is the number of open dimensions and d - n the number left: a variable with 3 and two
    // subscripts gives a record with 1 open; two subscripts on a variable with 1 are refused.
    if (d < n) return too_many_subscripts_error(n, variable, d);
    if (variable.index() != kSubscriptedSubscript)
        return Result<Subscript>(std::in_place, std::move(variable), std::move(subscripts), std::nullopt, d - n);
    // The inner record's subscripts come first, then the new ones, and the whole list is checked
    // again: x with 3 dimensions subscripted by i has d = 2, and subscripting that by j gives one
    // record on x with [i, j] and 1 dimension open.
    const Subscript& inner = *std::get<kSubscriptedSubscript>(variable);
    std::vector<Expression> all = inner.subscripts.to_vector();
    all.insert(all.end(), subscripts.begin(), subscripts.end());
    auto checked = validate_subscripts(std::move(all));
    if (!checked.ok()) return std::move(checked).error();
    return Subscript{inner.variable, std::move(checked).value(), std::nullopt, d - n};
}

Result<Expression> new_subscript_node(const SubscriptedVariable& variable, IndexList subscripts) {
    const std::uint64_t d = subscripted_variable_ndim(variable);
    const std::uint64_t n = subscripts.size();
    // The common case skips new_subscript, whose by-value parameter would copy the variable once
    // more.
    if (d >= n && variable.index() != kSubscriptedSubscript)
        return Expression(CountedPtr<const ExprNode>(
            ExprNode::create<Subscript>(variable, std::move(subscripts), std::nullopt, d - n)));
    // Refused, or flattened into the inner variable's record.
    auto s = new_subscript(variable, std::move(subscripts));
    if (!s.ok()) return std::move(s).error();
    return Expression::make(std::move(s).value());
}

Result<std::vector<Expression>> elements_to_subscripts(const std::vector<Element>& elements) {
    std::vector<Expression> out;
    out.reserve(elements.size());
    for (const auto& e : elements) {
        // The first element that cannot become an expression ends the loop with its error.
        QL_TRY_ASSIGN(Expression scalar, element_to_expression(e));
        out.push_back(std::move(scalar));
    }
    return validate_subscripts(std::move(out));
}

Result<SubscriptedVariable> placeholder_to_subscripted_variable(Placeholder p) {
    if (p.ndim == 0) return not_subscriptable_error(named_record("Placeholder", p.name));
    return SubscriptedVariable(std::in_place_index<kSubscriptedPlaceholder>, Box<Placeholder>(std::move(p)));
}

Result<SubscriptedVariable> placeholder_to_subscripted_variable(const Expression& placeholder) {
    const Placeholder& p = placeholder.get<Placeholder>();
    if (p.ndim == 0) return not_subscriptable_error(named_record("Placeholder", p.name));
    return SubscriptedVariable(std::in_place_index<kSubscriptedPlaceholder>, Box<Placeholder>(placeholder));
}

Result<SubscriptedVariable> element_to_subscripted_variable(Element e) {
    if (e.ndim == 0) return not_subscriptable_error(named_record("Element", e.name));
    return SubscriptedVariable(std::in_place_index<kSubscriptedElement>, Box<Element>(std::move(e)));
}

Result<SubscriptedVariable> element_to_subscripted_variable(const Expression& element) {
    const Element& e = element.get<Element>();
    if (e.ndim == 0) return not_subscriptable_error(named_record("Element", e.name));
    return SubscriptedVariable(std::in_place_index<kSubscriptedElement>, Box<Element>(element));
}

Result<SubscriptedVariable> decision_var_to_subscripted_variable(DecisionVar v) {
    // An empty shape marks a scalar decision variable, which is refused like a zero-dimension
    // placeholder or element.
    if (v.shape.empty()) return not_subscriptable_error(named_record(decision_var_class_name(v.kind), v.name));
    return SubscriptedVariable(std::in_place_index<kSubscriptedDecisionVar>, Box<DecisionVar>(std::move(v)));
}

Result<SubscriptedVariable> decision_var_to_subscripted_variable(const Expression& var) {
    const DecisionVar& v = var.get<DecisionVar>();
    if (v.shape.empty()) return not_subscriptable_error(named_record(decision_var_class_name(v.kind), v.name));
    return SubscriptedVariable(std::in_place_index<kSubscriptedDecisionVar>,
                               Box<DecisionVar>(var));
}

Result<SubscriptedVariable> subscript_to_subscripted_variable(Subscript s) {
    // A subscript with every dimension taken is refused, and the error quotes the subscript
    // itself.
    if (s.ndim == 0) return not_subscriptable_error(s);
    return SubscriptedVariable(std::in_place_index<kSubscriptedSubscript>, Box<Subscript>(std::move(s)));
}

}  // namespace quenlith::model
