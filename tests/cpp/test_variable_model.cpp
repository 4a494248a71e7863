// The decision-variable model helpers: bound dimensions, construction checks, and the slicing builder
// with its dummy elements, checked by structural equality against the explicit reduction.
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"
#include "records.hpp"
#include "model/expression/decision_var.hpp"
#include "model/expression/element_set.hpp"
#include "model/expression/equality.hpp"
#include "model/expression/reduction.hpp"
#include "model/expression/subscript.hpp"

using namespace quenlith::model;
using namespace quenlith::test;

namespace {

// Wraps a placeholder as an expression so it can serve as a shape entry, like the n by n shape of
// x below.
Expression E(Placeholder p) { return Expression::make(std::move(p)); }

// Leaves both trailing optional arguments empty; the fixed-bounds test shows such a variable has
// an empty description.
DecisionVar binary(const std::string& name, std::vector<Expression> shape) {
    return new_binary_var(name, std::move(shape), std::nullopt, std::nullopt);
}

// A slice with start, stop and step all absent covers a whole axis: on a 2 by 3 variable it gives
// dummies over 0..2 and 0..3.
DummyItem full_slice() {
    return DummyItem(std::in_place_type<SliceBounds>, SliceBounds{std::optional<Expression>(), std::optional<Expression>(),
                                                         std::optional<Expression>()});
}
// Only start and stop are given; the step stays absent.
DummyItem slice(Expression start, Expression stop) {
    return DummyItem(std::in_place_type<SliceBounds>, SliceBounds{std::optional<Expression>(std::move(start)),
                                                         std::optional<Expression>(std::move(stop)),
                                                         std::optional<Expression>()});
}
// An ordinary subscript item, used as given rather than sliced.
DummyItem expr(Expression e) { return DummyItem(std::in_place_type<Expression>, std::move(e)); }


// The reduction that sum() of a DummyIndexedVar builds.
Result<Expression> reduce(ReductionOpKind kind, const DummyIndexedVar& d) {
    // The sum can only reduce a term with every axis indexed, so a subscript with dimensions left
    // is a modeling error. The reduction ranges over the dummy elements, turned into an index by
    // index_from_elements.
    QL_TRY_ASSIGN(Subscript s, dummy_indexed_var_to_subscript(d));
    if (s.ndim != 0) return modeling_error("dimensions left");
    return new_reduction_op(kind, index_from_elements(d.elements), Expression::make(std::move(s)));
}

// Calls value() on new_subscript's result directly, so it is only used with subscripts the tests
// know are valid.
Expression subscript_of(const DecisionVar& v, std::vector<Expression> subscripts) {
    return Expression::make(
        std::move(new_subscript(SubscriptedVariable(std::in_place_index<kSubscriptedDecisionVar>, Box<DecisionVar>(v)), std::move(subscripts)))
            .value());
}

}  // namespace

// A literal bound has no dimensions, a placeholder bound has the placeholder's count, and a
// subscript bound has what is left. c has 3 dimensions, and one subscript leaves 2.
QL_TEST(variable_bound_ndim_and_rule) {
    QL_CHECK_EQ(bound_ndim(expression_to_bound(integer_lit(5))), 0u);
    QL_CHECK_EQ(bound_ndim(placeholder_to_bound(placeholder("a", 2)).value()), 2u);
    auto c = placeholder("c", 3);
    auto s = new_subscript(SubscriptedVariable(std::in_place_index<kSubscriptedPlaceholder>, c), {integer_lit(0)}).value();
    QL_CHECK_EQ(bound_ndim(subscript_to_bound(s).value()), 2u);
    // A placeholder made without a dimension count is a scalar and cannot be an array bound.
    QL_CHECK_EQ(placeholder_to_bound(placeholder("n")).error().message, std::string("the placeholder is a scalar"));
    auto full = new_subscript(SubscriptedVariable(std::in_place_index<kSubscriptedPlaceholder>, placeholder("b", 1)), {integer_lit(0)}).value();
    // b has one dimension, and one subscript leaves none, so the result is refused as a scalar.
    QL_CHECK_EQ(subscript_to_bound(full).error().message, std::string("the subscripted variable is a scalar"));
    // Only a placeholder's subscript is an array bound: an element's or a variable's with dimensions left is not.
    const std::string only_placeholder("only a subscripted placeholder can be used as the bound of a decision variable");
    Element k = new_element("k", placeholder_to_belong_to(placeholder("q", 3)).value(), std::nullopt, std::nullopt);
    auto of_element = new_subscript(SubscriptedVariable(std::in_place_index<kSubscriptedElement>, Box<Element>(k)), {integer_lit(0)});
    // One subscript leaves k with a dimension, so the refusal below comes from its kind, not from
    // its dimensions.
    QL_CHECK_EQ(of_element.value().ndim, 1u);
    QL_CHECK_EQ(subscript_to_bound(of_element.value()).error().message, only_placeholder);
    auto of_var = new_subscript(SubscriptedVariable(std::in_place_index<kSubscriptedDecisionVar>, Box<DecisionVar>(binary("w", {integer_lit(2),
                                                                                                       integer_lit(2)}))),
                                {integer_lit(0)});
    QL_CHECK_EQ(subscript_to_bound(of_var.value()).error().message, only_placeholder);
    // Fully subscripted, an element's subscript is refused as a scalar first.
    auto full_element = new_subscript(SubscriptedVariable(std::in_place_index<kSubscriptedElement>, Box<Element>(k)),
                                      {integer_lit(0), integer_lit(1)});
    // With both axes subscripted, the scalar check comes before the placeholder-only rule, so its
    // message is reported.
    QL_CHECK_EQ(subscript_to_bound(full_element.value()).error().message,
                std::string("the subscripted variable is a scalar"));

    // Each bound must have zero dimensions or as many as the variable. Here the 2-dimensional
    // lower bound matches the 2 by 2 shape, and the literal upper bound has none.
    auto ok = new_integer_var("x", {integer_lit(2), integer_lit(2)}, placeholder_to_bound(placeholder("a", 2)).value(),
                              expression_to_bound(integer_lit(1)), std::nullopt, std::nullopt);
    QL_CHECK(ok.ok());
    // Both bounds mismatch the scalar variable, but only the lower bound's count (2 against 0)
    // appears in the message, so the lower bound is checked first.
    auto bad = new_semi_continuous_var("x", {}, placeholder_to_bound(placeholder("a", 2)).value(),
                                       placeholder_to_bound(placeholder("b", 1)).value(), std::nullopt, std::nullopt);
    QL_CHECK(!bad.ok());
    QL_CHECK_EQ(bad.error().message,
                std::string("the number of dimensions of a lower bound (= 2) must be equal to zero or the number of "
                            "a semi-continuous variable (= 0)"));
}

QL_TEST(variable_binary_has_fixed_bounds) {
    // A binary variable's bounds are plain expression bounds, 0 and 1, whatever else is given.
    DecisionVar b = binary("b", {});
    QL_CHECK(eq_expression(std::get<kBoundExpression>(b.lower_bound), integer_lit(0)));
    QL_CHECK(eq_expression(std::get<kBoundExpression>(b.upper_bound), integer_lit(1)));
    QL_CHECK(b.kind == DecisionVarKind::Binary);
    QL_CHECK_EQ(decision_var_description(b), std::string());
}

QL_TEST(variable_sliced_sum_equals_the_explicit_sum) {
    // The full slice on axis 0 of the n by n variable x becomes one dummy element over 0..n. The
    // element j fills axis 1 as an ordinary subscript.
    Expression n = E(placeholder("n"));
    DecisionVar x = binary("x", {n, n});
    Element j = range_element("j", integer_lit(0), n);
    auto d = new_dummy_indexed_var(x, {full_slice(), expr(Expression::make(j))});
    QL_CHECK(d.ok());
    QL_CHECK_EQ(d->elements.size(), 1u);
    const Element& dummy = d->elements[0];
    QL_CHECK_EQ(dummy.name, std::string("__dummy_x_0"));
    QL_CHECK(dummy.description == OptText("dummy index at 0 for x"));
    QL_CHECK(dummy.latex == OptText("\\ast_{0}"));
    // The dummy is a scalar element, so it indexes one axis.
    QL_CHECK_EQ(dummy.ndim, 0u);

    // An element built by hand over the same range, without the dummy's texts, is structurally equal.
    Element i = range_element("__dummy_x_0", integer_lit(0), n);
    auto explicit_sum = new_sum_op(Index(std::in_place_type<IndexItem>, IndexItem{i, std::nullopt}),
                                   subscript_of(x, {Expression::make(i), Expression::make(j)}));
    auto sliced_sum = reduce(ReductionOpKind::Sum, d.value());
    QL_CHECK(sliced_sum.ok() && explicit_sum.ok());
    QL_CHECK(eq_expression(sliced_sum.value(), explicit_sum.value()));
    // Structurally equal expressions must also hash alike.
    QL_CHECK_EQ(sliced_sum.value().hash(), explicit_sum.value().hash());
    // A product is not a sum, and another range is another element.
    QL_CHECK(!eq_expression(reduce(ReductionOpKind::Prod, d.value()).value(), explicit_sum.value()));
    // Slicing 1..n gives a dummy over a different range, so the sums differ.
    auto shifted = new_dummy_indexed_var(x, {slice(integer_lit(1), n), expr(Expression::make(j))});
    QL_CHECK(!eq_expression(reduce(ReductionOpKind::Sum, shifted.value()).value(), explicit_sum.value()));
}

// The index lists the dummies in slice order, so the first axis's dummy is the outermost
// reduction.
QL_TEST(variable_two_slices_nest_first_outermost) {
    DecisionVar x = binary("x", {integer_lit(2), integer_lit(3)});
    auto d = new_dummy_indexed_var(x, {full_slice(), full_slice()}).value();
    Element i0 = range_element("__dummy_x_0", integer_lit(0), integer_lit(2));
    Element i1 = range_element("__dummy_x_1", integer_lit(0), integer_lit(3));
    std::vector<IndexItem> items{{i0, std::nullopt}, {i1, std::nullopt}};
    auto expected = new_sum_op(Index(std::in_place_type<std::vector<IndexItem>>, items),
                               subscript_of(x, {Expression::make(i0), Expression::make(i1)}));
    QL_CHECK(eq_expression(reduce(ReductionOpKind::Sum, d).value(), expected.value()));
}

// Items are checked in order. The first slice's 3..3 range fails with a Value error before the
// second slice's start, which is a Type error, is looked at.
QL_TEST(variable_slice_errors_come_in_item_order) {
    DecisionVar x = binary("x", {integer_lit(3), integer_lit(4)});
    Result<std::optional<Expression>> bad = type_error("failed to convert into expression.");
    // The first slice's range error wins over the second slice's conversion error ...
    std::vector<DummyItem> items;
    items.push_back(slice(integer_lit(3), integer_lit(3)));
    items.push_back(DummyItem(std::in_place_type<SliceBounds>, SliceBounds{bad, std::optional<Expression>(), std::optional<Expression>()}));
    auto r = new_dummy_indexed_var(x, std::move(items));
    QL_CHECK(!r.ok() && r.error().kind == ErrorKind::Value);
    // ... and a stop's conversion error wins over the step.
    std::vector<DummyItem> items2;
    items2.push_back(DummyItem(std::in_place_type<SliceBounds>, SliceBounds{std::optional<Expression>(), bad,
                                                                   std::optional<Expression>(integer_lit(1))}));
    auto r2 = new_dummy_indexed_var(x, std::move(items2));
    QL_CHECK(!r2.ok() && r2.error().kind == ErrorKind::Type);
}

// x has one axis, so a plain index followed by an open slice would need a second axis, and
// building is refused with both counts in the message.
QL_TEST(variable_open_slice_past_the_axes_is_refused) {
    DecisionVar x = binary("x", {integer_lit(3)});
    auto r = new_dummy_indexed_var(x, {expr(integer_lit(0)), full_slice()});
    QL_CHECK(!r.ok());
    QL_CHECK_EQ(r.error().message,
                std::string("the number of subscripts (= 2) is greater than the dimensionality of the variable `x` (= 1)"));
    // A scalar takes no slice at all; the message shows the variable in its debug form.
    auto scalar = new_dummy_indexed_var(binary("z", {}), {full_slice()});
    QL_CHECK_EQ(scalar.error().message, std::string("the scalar `BinaryVar { name: z }` is not subscriptable"));
    // A closed slice needs no axis to build; the count is checked when the subscript is made.
    auto closed = new_dummy_indexed_var(x, {expr(integer_lit(0)), slice(integer_lit(0), integer_lit(2))});
    QL_CHECK(closed.ok());
    QL_CHECK(!dummy_indexed_var_to_subscript(closed.value()).ok());
}
