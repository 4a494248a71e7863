// What nodes share instead of copying: small integer literals, the node of a subscripted placeholder,
// element or decision variable, and the two-term sums and products built without the general term-list constructors.
#include <cmath>
#include <string>
#include <vector>

#include "check.hpp"
#include "model/expression/arithmetic.hpp"
#include "model/expression/decision_var.hpp"
#include "model/expression/equality.hpp"
#include "model/expression/subscript.hpp"

using namespace quenlith::model;

namespace {

Expression v(const char* name) { return Expression::make(Placeholder{name, std::nullopt, std::nullopt, 0}); }

}  // namespace

QL_TEST(node_sharing_small_integer_literals) {
    struct {
        std::int64_t value;
        bool shared;
    } cases[] = {{0, true}, {1, true}, {-1, true}, {-16, true}, {256, true}, {-17, false}, {257, false},
                 {INT64_MIN, false}, {INT64_MAX, false}};
    for (const auto& c : cases) {
        Expression a = integer_lit(c.value);
        Expression b = number_lit(NumericValue::integer(c.value));
        QL_CHECK_EQ(a.get<NumericValue>().i, c.value);
        QL_CHECK(a.get<NumericValue>().is_integer());
        QL_CHECK(eq_expression(a, b));
        QL_CHECK_EQ(a.ptr().get() == b.ptr().get(), c.shared);
    }
    // A float literal is never taken for a shared integer one.
    QL_CHECK(number_lit(NumericValue::floating(1.0)).get<NumericValue>().is_float());
}

QL_TEST(node_sharing_decision_var_subscripts_show_the_variable_node) {
    Expression x = Expression::make(new_binary_var("x", {integer_lit(3)}, std::nullopt, std::nullopt));
    const DecisionVar* record = &x.get<DecisionVar>();
    auto var = decision_var_to_subscripted_variable(x);
    QL_CHECK(var.ok());
    if (!var.ok()) return;
    auto s = new_subscript(var.value(), {integer_lit(1)});
    QL_CHECK(s.ok());
    if (!s.ok()) return;
    Expression x1 = Expression::make(std::move(s).value());
    const auto& shown = std::get<kSubscriptedDecisionVar>(x1.get<Subscript>().variable);
    QL_CHECK(&shown.get() == record);
    // The subscript keeps the variable's record alive after every other handle is gone, and equals a
    // subscript built from a copy of the record.
    x = Expression();
    var = Error{ErrorKind::Internal, "released"};
    QL_CHECK_EQ(shown->name, std::string("x"));
    Expression copy = Expression::make(
        new_subscript(decision_var_to_subscripted_variable(DecisionVar(shown.get())).value(), {integer_lit(1)}).value());
    QL_CHECK(eq_expression(x1, copy));
    // A scalar variable is refused as before.
    Expression y = Expression::make(new_binary_var("y", {}, std::nullopt, std::nullopt));
    QL_CHECK(!decision_var_to_subscripted_variable(y).ok());
}

QL_TEST(node_sharing_placeholder_and_element_subscripts_share_the_node) {
    using Convert = Result<SubscriptedVariable> (*)(const Expression&);
    struct {
        Expression node;
        Convert shared;
        Convert copied;
    } cases[] = {
        {Expression::make(Placeholder{"c", std::nullopt, std::nullopt, 2}),
         [](const Expression& e) { return placeholder_to_subscripted_variable(e); },
         [](const Expression& e) { return placeholder_to_subscripted_variable(Placeholder(e.get<Placeholder>())); }},
        {Expression::make(Element{"e", BelongTo(Placeholder{"S", std::nullopt, std::nullopt, 2}), std::nullopt,
                                  std::nullopt, 1}),
         [](const Expression& e) { return element_to_subscripted_variable(e); },
         [](const Expression& e) { return element_to_subscripted_variable(Element(e.get<Element>())); }},
    };
    for (auto& c : cases) {
        const ExprNode* node = c.node.ptr().get();
        auto var = c.shared(c.node);
        QL_CHECK(var.ok());
        if (!var.ok()) continue;
        Expression s = Expression::make(new_subscript(std::move(var).value(), {integer_lit(1)}).value());
        // The subscript holds the node itself, keeps it alive, and equals one built from a copy.
        QL_CHECK(std::visit([](const auto& box) { return box.node().ptr().get(); }, s.get<Subscript>().variable) == node);
        Expression copy = Expression::make(new_subscript(c.copied(c.node).value(), {integer_lit(1)}).value());
        c.node = Expression();
        QL_CHECK(eq_expression(s, copy));
    }
    // A scalar placeholder or element is refused as before.
    QL_CHECK(!placeholder_to_subscripted_variable(v("p")).ok());
    QL_CHECK(!element_to_subscripted_variable(
                  Expression::make(Element{"i", BelongTo(Range{integer_lit(0), integer_lit(3)}), std::nullopt,
                                           std::nullopt, 0}))
                  .ok());
}

QL_TEST(node_sharing_two_term_operators_match_the_constructors) {
    // add and multiply build two-term nodes directly; the result equals what the general term-list
    // constructors give for the same two operands.
    const Expression operands[] = {v("x"), v("y"), integer_lit(2), integer_lit(-3), float_lit(0.5), float_lit(NAN),
                                   integer_lit(1000)};
    for (const auto& l : operands) {
        for (const auto& r : operands) {
            if (l.is_number() && r.is_number()) continue;
            Expression sum = add(l, r);
            Expression expected_sum = Expression::make(new_add_op({l, r}));
            QL_CHECK(eq_expression(sum, expected_sum) || (sum.get_if<CommutativeOp>() && std::isnan(
                sum.get<CommutativeOp>().terms.back().get<NumericValue>().f)));
            Expression product = multiply(l, r);
            Expression expected_product = Expression::make(new_mul_op({l, r}));
            QL_CHECK(eq_expression(product, expected_product) || (product.get_if<CommutativeOp>() && std::isnan(
                product.get<CommutativeOp>().terms.front().get<NumericValue>().f)));
            const TermList& st = sum.get<CommutativeOp>().terms;
            const TermList& pt = product.get<CommutativeOp>().terms;
            QL_CHECK_EQ(st.size(), std::size_t(2));
            QL_CHECK_EQ(st.literal_count(), std::size_t(l.is_number() || r.is_number()));
            QL_CHECK_EQ(pt.literal_count(), std::size_t(l.is_number() || r.is_number()));
            // A sum's literal goes last, a product's first.
            QL_CHECK(!st[0].is_number() && !pt[1].is_number());
        }
    }
}

QL_TEST(node_sharing_nodes_made_in_place_match_the_records) {
    // Sums and products filled in their nodes equal the nodes of the records, literals folded alike.
    const std::vector<std::vector<Expression>> lists = {
        {}, {v("x")}, {integer_lit(2)}, {v("x"), v("y")}, {integer_lit(2), v("x")}, {v("x"), integer_lit(0)},
        {integer_lit(2), integer_lit(3)}, {v("x"), integer_lit(2), v("y"), float_lit(0.5), v("z")}};
    for (const auto& terms : lists) {
        std::vector<Expression> a = terms, b = terms, c = terms, d = terms;
        Expression sum = new_add_node(a);
        Expression product = new_mul_node(b);
        QL_CHECK(eq_expression(sum, Expression::make(new_add_op(c))));
        QL_CHECK(eq_expression(product, Expression::make(new_mul_op(d))));
        QL_CHECK_EQ(sum.get<CommutativeOp>().terms.literal_count(), Expression::make(new_add_op(terms)).get<CommutativeOp>().terms.literal_count());
        QL_CHECK_EQ(product.get<CommutativeOp>().terms.literal_count(), Expression::make(new_mul_op(terms)).get<CommutativeOp>().terms.literal_count());
    }
    // Subscript nodes made in place equal the nodes of the records, refusals and flattening included.
    auto c = placeholder_to_subscripted_variable(Expression::make(Placeholder{"c", std::nullopt, std::nullopt, 2})).value();
    Expression one = new_subscript_node(c, {integer_lit(1)}).value();
    QL_CHECK(eq_expression(one, Expression::make(new_subscript(c, {integer_lit(1)}).value())));
    QL_CHECK_EQ(one.get<Subscript>().ndim, std::uint64_t(1));
    auto too_many = new_subscript_node(c, {integer_lit(1), integer_lit(2), integer_lit(3)});
    QL_CHECK(!too_many.ok());
    if (!too_many.ok())
        QL_CHECK_EQ(too_many.error().message, new_subscript(c, {integer_lit(1), integer_lit(2), integer_lit(3)}).error().message);
    auto inner = subscript_to_subscripted_variable(one.get<Subscript>()).value();
    Expression flat = new_subscript_node(inner, {integer_lit(4)}).value();
    QL_CHECK(eq_expression(flat, Expression::make(new_subscript(c, {integer_lit(1), integer_lit(4)}).value())));
    QL_CHECK_EQ(flat.get<Subscript>().variable.index(), kSubscriptedPlaceholder);
}
