/*
 * Builds the sets that elements run over. new_range is the one place that checks range bounds.
 * Each *_to_belong_to converter turns a source with no dimensions into the range [0, source)
 * through new_range, so those checks apply; a source with dimensions is kept as its own variant.
 * new_element then takes one dimension off the set's.
 */
#include "model/expression/element_set.hpp"

#include "model/expression/builders.hpp"
#include "model/expression/quote.hpp"

namespace quenlith::model {

namespace {

// Renders a literal bound for the range error messages.
std::string number_text(NumericValue v) {
    std::string s;
    fmt_numeric_value(s, v);
    return s;
}

// Literal bounds compare as integers when both are integers, else as doubles. NaN is neither greater
// nor equal, so it passes.
bool literal_greater(NumericValue a, NumericValue b) {
    // Mixed kinds fall back to doubles: start 3 and end 2.5 give 3.0 > 2.5, so an error.
    if (a.is_integer() && b.is_integer()) return a.i > b.i;
    return a.as_double() > b.as_double();
}

}  // namespace

Result<BelongTo> new_range(Expression start, Expression end) {
    // Only two literal bounds are compared; a symbolic bound passes this check whatever its value.
    if (start.is_number() && end.is_number()) {
        NumericValue s = start.get<NumericValue>();
        NumericValue e = end.get<NumericValue>();
        if (literal_greater(s, e))
            return value_error("`Range.start` (= " + number_text(s) + ") is larger than `Range.end` (= " +
                               number_text(e) + ")");
        // Equal literal bounds are refused too, since [s, s) would be empty; 2 and 2.0 count as
        // equal.
        if (eq_numeric_value(s, e))
            return value_error("`Range.start` (= " + number_text(s) + ") is equal to `Range.end` (= " +
                               number_text(e) + ")");
    }
    // The lower bound is checked first, so a range with a decision variable in both bounds reports
    // the lower one.
    if (contains_decision_var(start)) return modeling_error("the lower bound contains a decision variable");
    if (contains_decision_var(end)) return modeling_error("the upper bound contains a decision variable");
    return BelongTo(std::in_place_index<kBelongToRange>, Range{std::move(start), std::move(end)});
}

Result<BelongTo> range_from_array_length(ArrayLength length) {
    return new_range(integer_lit(0), Expression::make(std::move(length)));
}

Result<BelongTo> expression_to_belong_to(Expression e) { return new_range(integer_lit(0), std::move(e)); }

Result<BelongTo> placeholder_to_belong_to(Box<Placeholder> p) {
    // A placeholder p with ndim 0 becomes the range [0, p).
    if (p->ndim == 0) return expression_to_belong_to(p.node());
    return BelongTo(std::in_place_index<kBelongToPlaceholder>, std::move(p));
}

Result<BelongTo> element_to_belong_to(Box<Element> e) {
    if (e->ndim == 0) return expression_to_belong_to(e.node());
    return BelongTo(std::in_place_index<kBelongToElement>, std::move(e));
}

Result<BelongTo> subscript_to_belong_to(Subscript s) {
    if (s.ndim == 0) return expression_to_belong_to(Expression::make(std::move(s)));
    if (s.variable.index() == kSubscriptedDecisionVar)
        return modeling_error_quoting("the subscripted variable ", s,
                                      " is a decision variable and cannot be the set of an element");
    return BelongTo(std::in_place_index<kBelongToSubscript>, Box<Subscript>(std::move(s)));
}

Element new_element(std::string name, BelongTo belong_to, OptText description, OptText latex) {
    // For example, a set with dimensionality 2 gives an element with ndim 1.
    std::uint64_t d = belong_to_ndim(belong_to);
    // Every set reaching here has at least one dimension; never wrap below zero regardless.
    std::uint64_t ndim = d == 0 ? 0 : d - 1;
    return Element{std::move(name), std::move(belong_to), std::move(description), std::move(latex), ndim};
}

}  // namespace quenlith::model
