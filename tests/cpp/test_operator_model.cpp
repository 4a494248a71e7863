// Reductions, the element collector and forall lists, checked on model records directly (the Python
// classes that quantify by forall lists reach these through their constructors).
#include <string>
#include <vector>

#include "check.hpp"
#include "model/analysis/element_collector.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/reduction.hpp"
#include "model/expression/subscript.hpp"
#include "model/problem/forall.hpp"
#include "records.hpp"

using namespace quenlith::model;
using namespace quenlith::test;

namespace {

// Builds x[e], where x is a fresh one-axis binary variable of length 10. Tests use it wherever a
// decision variable indexed by an element is needed.
Expression x_of(const Element& e) {
    DecisionVar x = binary_var("x", {integer_lit(10)});
    return Expression::make(new_subscript(decision_var_to_subscripted_variable(x).value(), {ex(e)}).value());
}
// Short name for element_set_contains, which looks up an element in a collector's set.
bool holds(const ElementSet& s, const Element& e) { return element_set_contains(s, e); }

}  // namespace

// ---- reductions -------------------------------------------------------------------------------------

QL_TEST(operator_reduction_single_item) {
    // A single index item gives one ReductionOp carrying the element, with no condition and no
    // latex.
    Element i = range_element("i", 10);
    auto r = new_sum_op(Index(IndexItem{i, std::nullopt}), integer_lit(5));
    QL_CHECK(r.ok());
    const auto& op = r.value().get<ReductionOp>();
    QL_CHECK(op.index->name == "i");
    QL_CHECK(!op.condition);
    QL_CHECK(!op.latex);
    QL_CHECK(get_reduction_latex(op) == nullptr);
    QL_CHECK(op.kind == ReductionOpKind::Sum);
    QL_CHECK(op.operand.is_number());
}

// Two index items nest: the first item, i, becomes the outer reduction and the second, j, the
// inner one. Each condition stays with its own item, so only the inner level has j != i.
QL_TEST(operator_reduction_sequence_nests_first_item_outermost) {
    Element i = range_element("i", 10), j = range_element("j", 10);
    ConditionalExpr c = new_not_equal_condition(ex(j), ex(i));
    auto r = new_prod_op(Index(std::vector<IndexItem>{{i, std::nullopt}, {j, c}}), integer_lit(1));
    QL_CHECK(r.ok());
    const auto& outer = r.value().get<ReductionOp>();
    QL_CHECK(outer.kind == ReductionOpKind::Prod && outer.index->name == "i" && !outer.condition);
    const auto& inner = outer.operand.get<ReductionOp>();
    QL_CHECK(inner.kind == ReductionOpKind::Prod && inner.index->name == "j" && inner.condition);
    QL_CHECK(inner.operand.is_number());
}

// A condition that holds a decision variable is refused wherever it sits. The cases are: the only
// item (where 0), the first of two items (1), and the second of two items (2).
QL_TEST(operator_reduction_condition_with_decision_var_refused_at_any_level) {
    Element i = range_element("i", 10), j = range_element("j", 10);
    ConditionalExpr bad = new_less_than_condition(x_of(i), integer_lit(1));
    for (int where = 0; where < 3; ++where) {
        Index index = where == 0 ? Index(IndexItem{i, bad})
                      : where == 1 ? Index(std::vector<IndexItem>{{i, bad}, {j, std::nullopt}})
                                   : Index(std::vector<IndexItem>{{i, std::nullopt}, {j, bad}});
        auto r = new_sum_op(std::move(index), integer_lit(1));
        QL_CHECK(!r.ok());
        QL_CHECK(r.error().kind == ErrorKind::Modeling);
        QL_CHECK_EQ(r.error().message, std::string("the condition expression contains a decision variable"));
    }
    // A logical condition holding one in its second term, and one without any: only the first fails.
    ConditionalExpr ok_cond = new_not_equal_condition(ex(i), integer_lit(2));
    // The search looks inside logical conditions: the decision variable sits in the second term of
    // the and, and it is still found.
    QL_CHECK(!new_reduction_node(ReductionOpKind::Sum, i, new_and_condition(ok_cond, bad), integer_lit(1)).ok());
    // A decision variable in the operand is allowed; only conditions are checked.
    QL_CHECK(new_reduction_node(ReductionOpKind::Sum, i, ok_cond, x_of(i)).ok());
}

// An empty index list is refused, whether it is given directly or built from no elements.
QL_TEST(operator_reduction_empty_index_list_refused) {
    auto r = new_sum_op(Index(std::vector<IndexItem>{}), integer_lit(1));
    QL_CHECK(!r.ok());
    QL_CHECK(r.error().kind == ErrorKind::Modeling);
    auto from_nothing = new_prod_op(index_from_elements({}), integer_lit(1));
    QL_CHECK(!from_nothing.ok());
}

// index_from_elements always builds the list alternative, even for two plain elements. It keeps
// the given order and leaves every condition empty.
QL_TEST(operator_reduction_index_from_elements) {
    Element i = range_element("i", 3), j = range_element("j", 4);
    Index index = index_from_elements({i, j});
    const auto* items = std::get_if<std::vector<IndexItem>>(&index);
    QL_CHECK(items && items->size() == 2);
    QL_CHECK((*items)[0].element->name == "i" && !(*items)[0].condition);
    QL_CHECK((*items)[1].element->name == "j" && !(*items)[1].condition);
}

QL_TEST(operator_reduction_long_chain) {
    // A chain of many levels is built and released without deep recursion.
    std::vector<IndexItem> items;
    // 100,000 index items nest into 100,000 reductions, which must be built and freed without
    // stack overflow.
    for (int k = 0; k < 100000; ++k) items.push_back({range_element("i", 2), std::nullopt});
    auto r = new_sum_op(Index(std::move(items)), integer_lit(1));
    QL_CHECK(r.ok());
}

// ---- element collector ------------------------------------------------------------------------------

QL_TEST(operator_collector_bound_is_not_scoped) {
    Element i = range_element("i", 10);
    DecisionVar y = binary_var("y", {integer_lit(10)});
    Expression y_i = Expression::make(new_subscript(decision_var_to_subscripted_variable(y).value(), {ex(i)}).value());

    // The bound set is not scoped: once the sum binds i, a later x[i] outside the sum is not
    // recorded as free.
    ElementCollector first = new_element_collector();
    const Expression bound_first = add_of({sum_over(i, y_i), x_of(i)});
    collect_elements(first, bound_first);
    QL_CHECK(holds(first.bound, i));
    QL_CHECK(first.free.empty());
    QL_CHECK(!first.entering_index);

    // With x[i] met before the sum, i is free at that point. Binding it afterwards does not remove
    // it, so i ends up in both sets.
    ElementCollector second = new_element_collector();
    const Expression used_first = add_of({x_of(i), sum_over(i, y_i)});
    collect_elements(second, used_first);
    QL_CHECK(holds(second.bound, i));
    QL_CHECK(holds(second.free, i));
}

// j ranges over i, so walking j's sum records i as free even though i never appears in the
// operand.
QL_TEST(operator_collector_index_set_is_a_use) {
    Placeholder E = placeholder("E", 2);
    Element i = element_over("i", BelongTo(E), 1);
    Element j = element_over("j", BelongTo(Box<Element>(i)), 0);
    ElementCollector c = new_element_collector();
    const Expression walked = sum_over(j, x_of(j));
    collect_elements(c, walked);
    QL_CHECK(holds(c.bound, j));
    QL_CHECK(!holds(c.free, j));
    QL_CHECK(holds(c.free, i));
}

// z has no shape, but its upper bound u[i] is walked, so i is the only free element.
QL_TEST(operator_collector_decision_var_bounds_and_shape) {
    Element i = range_element("i", 10), k = range_element("k", 10);
    Placeholder u = placeholder("u", 1);
    DecisionVar z{"z", {}, zero_bound(), DecisionVarBound(Box<Subscript>(subscript_of(u, {ex(i)}))), std::nullopt,
                  std::nullopt, DecisionVarKind::Integer};
    ElementCollector c = new_element_collector();
    const Expression z_expr = Expression::make(z);
    collect_elements(c, z_expr);
    QL_CHECK(holds(c.free, i));
    QL_CHECK(c.free.size() == 1);

    // A shape entry is walked too.
    DecisionVar w = binary_var("w", {ex(k)});
    ElementCollector d = new_element_collector();
    const Expression w_expr = Expression::make(w);
    collect_elements(d, w_expr);
    QL_CHECK(holds(d.free, k));
}

// An ArrayLength over the element e records e as free. One over the placeholder a adds nothing,
// and neither binds anything.
QL_TEST(operator_collector_array_length_targets) {
    Placeholder a = placeholder("a", 2);
    Element e = element_over("e", BelongTo(a), 1);
    ElementCollector c = new_element_collector();
    const Expression lengths = add_of({Expression::make(ArrayLength{Box<Element>(e), std::nullopt, std::nullopt, 0}),
                                       Expression::make(ArrayLength{a, std::nullopt, std::nullopt, 1})});
    collect_elements(c, lengths);
    QL_CHECK(holds(c.free, e));
    QL_CHECK(c.free.size() == 1);
    QL_CHECK(c.bound.empty());
}

// The walk follows the order of the operands. In k <= sum(k, ...) the left k is free before the
// sum binds it; in the reverse order the k outside is already bound.
QL_TEST(operator_collector_condition_walk) {
    Element i = range_element("i", 10), k = range_element("k", 10);
    Placeholder a = placeholder("a", 2);
    // k <= sum(k, a[i, k]): the left k is met before the reduction binds it.
    Expression inner = sum_over(k, Expression::make(subscript_of(a, {ex(i), ex(k)})));
    const ConditionalExpr k_first = new_less_than_equal_condition(ex(k), inner);
    ConditionElements before = collect_condition_elements(k_first);
    QL_CHECK(holds(before.free, k) && holds(before.free, i) && holds(before.bound, k));
    const ConditionalExpr k_last = new_greater_than_equal_condition(inner, ex(k));
    ConditionElements after = collect_condition_elements(k_last);
    QL_CHECK(!holds(after.free, k) && holds(after.free, i) && holds(after.bound, k));
}

// 100,000 nested abs nodes must be walked without stack overflow, and the i at the bottom is still
// found.
QL_TEST(operator_collector_deep_tree) {
    Element i = range_element("i", 10);
    Expression e = ex(i);
    for (int n = 0; n < 100000; ++n) e = Expression::make(check_unary_operand(UnaryOpKind::Abs, e).value());
    ElementCollector c = new_element_collector();
    collect_elements(c, e);
    QL_CHECK(holds(c.free, i));
}

// ---- forall lists -----------------------------------------------------------------------------------

namespace {

// Turns a forall result into a label by the exact error text. Any other error, or a changed
// message, gives "other", so a row expecting "duplicated" or "scope" would then fail.
const char* forall_outcome(ForallList entries) {
    auto r = new_forall_list(std::move(entries));
    if (r.ok()) return "ok";
    if (r.error().message == "forall has duplicated indices") return "duplicated";
    if (r.error().message == "forall scope error") return "scope";
    return "other";
}

}  // namespace

QL_TEST(operator_forall_table) {
    Element i = range_element("i", 10), j = range_element("j", 10), k = range_element("k", 10);
    // i2 differs from i only in its description. The table expects [i, i2] to be duplicated, so
    // descriptions do not take part in the comparison.
    Element i2 = range_element("i", 10, std::string("another description"));
    Placeholder a = placeholder("a", 2), a1 = placeholder("a", 1), E = placeholder("E", 2);
    // j's set E[i] depends on i, so j is in scope only after an earlier entry for i.
    Element over_e = element_over("j", BelongTo(Box<Subscript>(subscript_of(E, {ex(i)}))), 0);
    // The same reach through a range that ends at i, and through a set that is itself an Element.
    Element up_to_i{"j", BelongTo(Range{integer_lit(0), ex(i)}), std::nullopt, std::nullopt, 0};
    // c ranges over r, so c's set depends on r in the same way.
    Element row_of = element_over("r", BelongTo(E), 1);
    Element in_row = element_over("c", BelongTo(Box<Element>(row_of)), 0);
    auto ne = [](const Element& l, Expression r) { return new_not_equal_condition(ex(l), std::move(r)); };
    Expression sum_a_ik = sum_over(k, Expression::make(subscript_of(a, {ex(i), ex(k)})));

    // One table row: a label for failure messages, the entries, and the expected outcome label.
    struct Row {
        const char* what;
        ForallList list;
        const char* expected;
    };
    // The rows follow one rule: a condition or an element's set may use only the entry's own
    // element and earlier entries. Elements bound by a sum inside the condition are allowed too.
    // Rows with both a scope fault and a duplicate expect "scope".
    std::vector<Row> rows = {
        {"[]", {}, "ok"},
        {"[i]", {{i, std::nullopt}}, "ok"},
        {"[i, i]", {{i, std::nullopt}, {i, std::nullopt}}, "duplicated"},
        {"[i, i2]", {{i, std::nullopt}, {i2, std::nullopt}}, "duplicated"},
        {"[(i, i != 2)]", {{i, ne(i, integer_lit(2))}}, "ok"},
        {"[i, (j, j != i)]", {{i, std::nullopt}, {j, ne(j, ex(i))}}, "ok"},
        {"[(j, j != i), i]", {{j, ne(j, ex(i))}, {i, std::nullopt}}, "scope"},
        {"[(i, i != j)]", {{i, ne(i, ex(j))}}, "scope"},
        {"[(i, i != 2), i]", {{i, ne(i, integer_lit(2))}, {i, std::nullopt}}, "duplicated"},
        {"[(i, i != j), i]", {{i, ne(i, ex(j))}, {i, std::nullopt}}, "scope"},
        {"[(i, sum(k, a[i, k]) >= 1)]", {{i, new_greater_than_equal_condition(sum_a_ik, integer_lit(1))}}, "ok"},
        {"[(i, a[k] >= 1)]",
         {{i, new_greater_than_equal_condition(Expression::make(subscript_of(a1, {ex(k)})), integer_lit(1))}},
         "scope"},
        {"[(j, j != 0)] with j over E[i]", {{over_e, ne(over_e, integer_lit(0))}}, "scope"},
        {"[i, (j, j != 0)] with j over E[i]", {{i, std::nullopt}, {over_e, ne(over_e, integer_lit(0))}}, "ok"},
        {"[j] with j over E[i]", {{over_e, std::nullopt}}, "ok"},
        {"[(j, j != 0)] with j over (0, i)", {{up_to_i, ne(up_to_i, integer_lit(0))}}, "scope"},
        {"[i, (j, j != 0)] with j over (0, i)", {{i, std::nullopt}, {up_to_i, ne(up_to_i, integer_lit(0))}}, "ok"},
        {"[(c, c != 0)] with c over r", {{in_row, ne(in_row, integer_lit(0))}}, "scope"},
        {"[r, (c, c != 0)] with c over r", {{row_of, std::nullopt}, {in_row, ne(in_row, integer_lit(0))}}, "ok"},
        {"[(i, sum(k, a[i, k]) >= 1), k]",
         {{i, new_greater_than_equal_condition(sum_a_ik, integer_lit(1))}, {k, std::nullopt}}, "ok"},
        // An Element bound by a sum inside a condition is no forall index: a later entry may take it.
        {"[(i, sum(j, a[i, j]) >= 1), (j, j != i)]",
         {{i, new_greater_than_equal_condition(sum_over(j, Expression::make(subscript_of(a, {ex(i), ex(j)}))),
                                               integer_lit(1))},
          {j, ne(j, ex(i))}},
         "ok"},
        {"[(i, k <= sum(k, a[i, k]))]", {{i, new_less_than_equal_condition(ex(k), sum_a_ik)}}, "scope"},
        {"[(i, sum(k, a[i, k]) >= k)]", {{i, new_greater_than_equal_condition(sum_a_ik, ex(k))}}, "ok"},
        {"[(i, i != 1 & j != 2)]",
         {{i, new_and_condition(ne(i, integer_lit(1)), ne(j, integer_lit(2)))}}, "scope"},
        {"[j, (i, i != 1 | j != 2)]",
         {{j, std::nullopt}, {i, new_or_condition(ne(i, integer_lit(1)), ne(j, integer_lit(2)))}}, "ok"},
    };
    // Failures are reported with the row label, so each mismatch names its row instead of only
    // this loop.
    for (auto& row : rows) {
        std::string got = forall_outcome(row.list);
        if (got != row.expected)
            ::quenlith::test::report_failure(__FILE__, __LINE__,
                                             std::string(row.what) + ": got " + got + ", expected " + row.expected);
    }
}

// Entries come back in the given order, and each keeps its condition or its lack of one.
QL_TEST(operator_forall_keeps_entries_in_order) {
    Element i = range_element("i", 10), j = range_element("j", 10);
    auto r = new_forall_list({{i, std::nullopt}, {j, new_not_equal_condition(ex(j), ex(i))}});
    QL_CHECK(r.ok());
    QL_CHECK(r.value().size() == 2);
    QL_CHECK(r.value()[0].element->name == "i" && !r.value()[0].condition);
    QL_CHECK(r.value()[1].element->name == "j" && r.value()[1].condition);
}

// Elements are compared by structure. Another set (range 0 to 5, or a placeholder) is not a
// duplicate, but a latex or an end of 10.0 instead of 10 is.
QL_TEST(operator_forall_elements_compare_structurally) {
    Element i = range_element("i", 10);
    Element other_set = range_element("i", 5);
    Element with_latex{"i", BelongTo(Range{integer_lit(0), integer_lit(10)}), std::nullopt, std::string("\\iota"), 0};
    Element float_end{"i", BelongTo(Range{integer_lit(0), float_lit(10.0)}), std::nullopt, std::nullopt, 0};
    Element over_placeholder = element_over("i", BelongTo(placeholder("I", 1)));
    QL_CHECK_EQ(std::string(forall_outcome({{i, std::nullopt}, {other_set, std::nullopt}})), std::string("ok"));
    QL_CHECK_EQ(std::string(forall_outcome({{i, std::nullopt}, {over_placeholder, std::nullopt}})), std::string("ok"));
    QL_CHECK_EQ(std::string(forall_outcome({{i, std::nullopt}, {with_latex, std::nullopt}})),
                std::string("duplicated"));
    QL_CHECK_EQ(std::string(forall_outcome({{i, std::nullopt}, {float_end, std::nullopt}})),
                std::string("duplicated"));
    // A condition over an element of the same name but another set is out of scope.
    QL_CHECK_EQ(std::string(forall_outcome({{i, new_not_equal_condition(ex(other_set), integer_lit(1))}})),
                std::string("scope"));
}

// The collector tells elements apart by their set as well as their name: the i over 10 is bound,
// while the i over 5 stays free.
QL_TEST(operator_collector_distinguishes_sets) {
    Element i = range_element("i", 10), i5 = range_element("i", 5);
    ElementCollector c = new_element_collector();
    const Expression walked = add_of({sum_over(i, x_of(i)), x_of(i5)});
    collect_elements(c, walked);
    QL_CHECK(holds(c.bound, i) && !holds(c.bound, i5));
    QL_CHECK(holds(c.free, i5) && !holds(c.free, i));
}

QL_TEST(operator_forall_deep_condition) {
    // A condition nested 100,000 levels deep is walked without deep recursion; the Element used at the
    // bottom decides the outcome.
    Element i = range_element("i", 10), j = range_element("j", 10);
    // Wraps a condition on the given element under 100,000 and-levels whose other terms hold only
    // literals.
    auto deep = [](const Element& bottom) {
        ConditionalExpr c = new_not_equal_condition(ex(bottom), integer_lit(0));
        for (int n = 0; n < 100000; ++n) c = new_and_condition(new_equal_condition(integer_lit(1), integer_lit(1)), c);
        return c;
    };
    QL_CHECK_EQ(std::string(forall_outcome({{i, deep(i)}})), std::string("ok"));
    // With j at the bottom and no earlier entry for j, the deep walk must still reach it and
    // report scope.
    QL_CHECK_EQ(std::string(forall_outcome({{i, deep(j)}})), std::string("scope"));
}
