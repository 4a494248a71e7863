#pragma once
// Record helpers shared by the C++ checks: placeholders, elements, subscripts, decision variables,
// sums and reductions, built as records directly or through the model's builders where a check needs
// the builders' own rules.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/expression/builders.hpp"
#include "model/expression/element_set.hpp"
#include "model/expression/reduction.hpp"
#include "model/expression/subscript.hpp"

namespace quenlith::test {

using namespace quenlith::model;

inline Placeholder placeholder(const std::string& name, std::uint64_t ndim = 0, OptText latex = std::nullopt,
                               OptText description = std::nullopt) {
    return Placeholder{name, std::move(description), std::move(latex), ndim};
}

inline Expression ex(Placeholder p) { return Expression::make(std::move(p)); }
inline Expression ex(Element e) { return Expression::make(std::move(e)); }
inline Expression ex(DecisionVar v) { return Expression::make(std::move(v)); }

// An element record as given, without the builder's checks.
inline Element element_over(const std::string& name, BelongTo set, std::uint64_t ndim = 0) {
    return Element{name, std::move(set), std::nullopt, std::nullopt, ndim};
}
// An element through the builder.
inline Element element(const std::string& name, BelongTo set, OptText latex = std::nullopt) {
    return new_element(name, std::move(set), std::nullopt, std::move(latex));
}
// An element over [0, end), as a record.
inline Element range_element(const std::string& name, std::int64_t end, OptText description = std::nullopt) {
    return Element{name, BelongTo(Range{integer_lit(0), integer_lit(end)}), std::move(description), std::nullopt, 0};
}
// An element over [start, end), through the builders.
inline Element range_element(const std::string& name, Expression start, Expression end) {
    return element(name, new_range(std::move(start), std::move(end)).value());
}

inline Subscript subscript_of(const Placeholder& p, std::vector<Expression> subs) {
    return new_subscript(placeholder_to_subscripted_variable(p).value(), std::move(subs)).value();
}

inline DecisionVar binary_var(const std::string& name, std::vector<Expression> shape = {}) {
    return DecisionVar{name, std::move(shape), zero_bound(), one_bound(), std::nullopt, std::nullopt,
                       DecisionVarKind::Binary};
}

inline Expression add_of(std::vector<Expression> terms) {
    return Expression::make(CommutativeOp{TermList(std::move(terms)), std::nullopt, CommutativeOpKind::Add});
}

inline Expression sum_over(const Element& e, Expression operand, std::optional<ConditionalExpr> cond = std::nullopt) {
    return new_sum_op(Index(IndexItem{e, std::move(cond)}), std::move(operand)).value();
}

}  // namespace quenlith::test
