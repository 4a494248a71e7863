#include "model/expression/subscript.hpp"

#include "model/expression/builders.hpp"
#include "model/print/printer.hpp"

namespace quenlith::model {

std::string subscripted_variable_name(const SubscriptedVariable& v) {
    switch (v.index()) {
    case 0: return std::get<0>(v).name;
    case 1: return std::get<1>(v)->name;
    case 2: return std::get<2>(v)->name;
    default: return fmt_subscript(*std::get<3>(v));
    }
}

Result<std::vector<Expression>> validate_subscripts(std::vector<Expression> subscripts) {
    if (subscripts.empty()) return modeling_error("the number of subscripts is zero");
    for (const auto& s : subscripts)
        if (contains_decision_var(s)) return modeling_error("a subscript contains a decision variable");
    return subscripts;
}

Result<Subscript> new_subscript(SubscriptedVariable variable, std::vector<Expression> subscripts) {
    std::uint64_t d = subscripted_variable_ndim(variable);
    std::uint64_t n = subscripts.size();
    if (d < n) {
        return modeling_error("the number of subscripts (= " + std::to_string(n) +
                              ") is greater than the dimensionality of the variable `" +
                              subscripted_variable_name(variable) + "` (= " + std::to_string(d) + ")");
    }
    if (variable.index() != 3) return Subscript{std::move(variable), std::move(subscripts), std::nullopt, d - n};
    const Subscript& inner = *std::get<3>(variable);
    std::vector<Expression> all = inner.subscripts;
    all.insert(all.end(), subscripts.begin(), subscripts.end());
    auto checked = validate_subscripts(std::move(all));
    if (!checked.ok()) return std::move(checked).error();
    return Subscript{inner.variable, std::move(checked).value(), std::nullopt, d - n};
}

Result<std::vector<Expression>> elements_to_subscripts(const std::vector<Element>& elements) {
    std::vector<Expression> out;
    out.reserve(elements.size());
    for (const auto& e : elements) {
        if (e.ndim != 0)
            return modeling_error("the dimensionality of the Element { name: " + e.name +
                                  " } must be zero, but is actually " + std::to_string(e.ndim));
        out.push_back(Expression::make(e));
    }
    return validate_subscripts(std::move(out));
}

Result<SubscriptedVariable> placeholder_to_subscripted_variable(Placeholder p) {
    if (p.ndim == 0) return modeling_error("the scalar `Placeholder { name: " + p.name + " }` is not subscriptable");
    return SubscriptedVariable(std::in_place_index<0>, std::move(p));
}

Result<SubscriptedVariable> element_to_subscripted_variable(Element e) {
    if (e.ndim == 0) return modeling_error("the scalar `Element { name: " + e.name + " }` is not subscriptable");
    return SubscriptedVariable(std::in_place_index<1>, Box<Element>(std::move(e)));
}

Result<SubscriptedVariable> decision_var_to_subscripted_variable(DecisionVar v) {
    if (v.shape.empty())
        return modeling_error(std::string("the scalar `") + decision_var_kind_name(v.kind) + "Var { name: " + v.name +
                              " }` is not subscriptable");
    return SubscriptedVariable(std::in_place_index<2>, Box<DecisionVar>(std::move(v)));
}

Result<SubscriptedVariable> subscript_to_subscripted_variable(Subscript s) {
    if (s.ndim == 0) return modeling_error("the scalar `" + fmt_subscript(s) + "` is not subscriptable");
    return SubscriptedVariable(std::in_place_index<3>, Box<Subscript>(std::move(s)));
}

}  // namespace quenlith::model
