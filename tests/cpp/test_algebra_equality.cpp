// Structural equality and hashing of expressions and records: what takes part, what never does, and
// that equal values hash alike; deep trees and long chains of records walk without recursion.
#include <cmath>
#include <string>
#include <vector>

#include "check.hpp"
#include "records.hpp"
#include "model/expression/arithmetic.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/equality.hpp"
#include "model/expression/reduction.hpp"

using namespace quenlith::model;
using namespace quenlith::test;

namespace {

Expression E(Placeholder p) { return Expression::make(std::move(p)); }
Expression I(std::int64_t n) { return integer_lit(n); }
Expression F(double d) { return float_lit(d); }

// Builds an element named name that belongs to the range from literal 0 up to end, with both texts
// unset; a test that needs a latex sets it on the result afterwards.
Element range_element(const std::string& name, Expression end) {
    return Element{name, BelongTo(Range{I(0), std::move(end)}), std::nullopt, std::nullopt, 0};
}

// Builds a decision variable of the given kind and bounds, with an empty second field and both
// optional texts unset; tests set shape, description or latex on the result when a case needs
// them.
DecisionVar var(DecisionVarKind kind, const std::string& name, DecisionVarBound lower, DecisionVarBound upper) {
    return DecisionVar{name, {}, std::move(lower), std::move(upper), std::nullopt, std::nullopt, kind};
}
// Selects the expression alternative of the bound variant by its index, as opposed to the
// placeholder and subscript alternatives used further down.
DecisionVarBound bound(Expression e) { return DecisionVarBound(std::in_place_index<kBoundExpression>, std::move(e)); }

// Subscripts a boxed copy of v with a single index expression; the latex stays unset unless given,
// and the checks below show that this latex takes part in equality.
Subscript subscript_of(const DecisionVar& v, Expression index, OptText latex = std::nullopt) {
    return Subscript{SubscriptedVariable(std::in_place_index<kSubscriptedDecisionVar>, Box<DecisionVar>(v)), {std::move(index)},
                     std::move(latex), 0};
}

// Equal both ways and hashing alike.
bool same(const Expression& a, const Expression& b) {
    // Checking both orders catches a comparison that holds one way only, and the hash check keeps
    // the rule that equal values must hash alike for hash sets.
    return eq_expression(a, b) && eq_expression(b, a) && a.hash() == b.hash();
}
// Hashes are left out here because unequal values may still collide.
bool differ(const Expression& a, const Expression& b) { return !eq_expression(a, b) && !eq_expression(b, a); }

}  // namespace

// Latex and description of a placeholder are ignored both by the comparison and by the hash, while
// name and second argument take part.
QL_TEST(algebra_eq_placeholders_ignore_texts) {
    Placeholder p = placeholder("p");
    // q spells out the second argument as 0 and adds a latex "P" and a description, yet must equal
    // p built with defaults.
    Placeholder q = placeholder("p", 0, std::string("P"), std::string("described"));
    QL_CHECK(eq_placeholder(p, q));
    QL_CHECK_EQ(hash_placeholder(p), hash_placeholder(q));
    QL_CHECK(same(E(p), E(q)));
    // With 2 as second argument (the dimensionality, as the subscript errors below show) the
    // placeholders differ.
    QL_CHECK(differ(E(p), E(placeholder("p", 2))));
    QL_CHECK(differ(E(p), E(placeholder("q"))));
}

QL_TEST(algebra_eq_number_literals) {
    // Literals compare by numeric value across kinds, so integer 1 equals float 1.0 and, through
    // same, hashes alike.
    QL_CHECK(same(I(1), F(1.0)));
    // Negative zero equals zero as under floating-point comparison, and both must hash alike.
    QL_CHECK(same(I(0), F(-0.0)));
    QL_CHECK(same(F(0.0), F(-0.0)));
    QL_CHECK(differ(I(1), I(2)));
    QL_CHECK(differ(I(1), F(1.5)));
    // the integer 2^53 + 1 goes to its nearest double, 2^53
    QL_CHECK(same(I((std::int64_t{1} << 53) + 1), F(9007199254740992.0)));
    // Two integers compare exactly: 2^53 + 1 and 2^53 coincide only after conversion to double.
    QL_CHECK(differ(I((std::int64_t{1} << 53) + 1), I(std::int64_t{1} << 53)));
    Expression nan = F(NAN);
    // NaN is unequal to itself even when both sides are the very same handle.
    QL_CHECK(!eq_expression(nan, nan));
    // A NaN inside a tree makes the whole tree unequal to its twin.
    QL_CHECK(!eq_expression(add(E(placeholder("x")), nan), add(E(placeholder("x")), nan)));
    QL_CHECK(differ(I(1), E(placeholder("x"))));
}

QL_TEST(algebra_eq_operator_nodes) {
    Expression x = E(placeholder("x")), y = E(placeholder("y"));
    QL_CHECK(same(add(x, y), add(x, y)));
    // Sums are not reordered for comparison: x + y and y + x are different trees, and an extra
    // term also makes them differ.
    QL_CHECK(differ(add(x, y), add(y, x)));
    QL_CHECK(differ(add(x, y), multiply(x, y)));
    QL_CHECK(differ(add(add(x, y), I(1)), add(x, y)));
    // the latex of an operator node never takes part
    QL_CHECK(same(with_latex(add(x, y), std::string("s")), add(x, y)));
    // The exponent compares by value like any literal, so x ** 2 equals x ** 2.0; power returns a
    // result, hence value().
    QL_CHECK(same(power(x, I(2)).value(), power(x, F(2.0)).value()));
    QL_CHECK(differ(power(x, I(2)).value(), modulo(x, I(2)).value()));
    // Base and exponent are not interchangeable.
    QL_CHECK(differ(power(x, I(2)).value(), power(I(2), x).value()));
    // Unary nodes built through the operand check differ by kind alone, here abs against ceil over
    // the same x.
    UnaryOp abs_x = check_unary_operand(UnaryOpKind::Abs, x).value();
    UnaryOp ceil_x = check_unary_operand(UnaryOpKind::Ceil, x).value();
    QL_CHECK(eq_unary_op(abs_x, abs_x));
    QL_CHECK(!eq_unary_op(abs_x, ceil_x));
    QL_CHECK(differ(Expression::make(abs_x), Expression::make(ceil_x)));
    // Built directly from a term list, no latex and a kind; min and max over the same terms differ
    // by kind alone.
    CommutativeOp mn{TermList{x, y}, std::nullopt, CommutativeOpKind::Min};
    CommutativeOp mx{TermList{x, y}, std::nullopt, CommutativeOpKind::Max};
    QL_CHECK(eq_commutative_op(mn, mn));
    QL_CHECK(!eq_commutative_op(mn, mx));
    // The typed comparator agrees with eq_expression, here across 1 and 1.0 as exponent.
    QL_CHECK(eq_binary_op(new_pow_op(x, I(1)), new_pow_op(x, F(1.0))));
}

QL_TEST(algebra_eq_decision_vars_and_subscripts) {
    // The kind takes part: binary and integer variables with the same name and bounds differ.
    DecisionVar b = var(DecisionVarKind::Binary, "x", zero_bound(), one_bound());
    DecisionVar i = var(DecisionVarKind::Integer, "x", zero_bound(), one_bound());
    QL_CHECK(!eq_decision_var(b, i));
    QL_CHECK(differ(Expression::make(b), Expression::make(i)));
    DecisionVar i10 = var(DecisionVarKind::Integer, "x", bound(I(0)), bound(I(10)));
    DecisionVar i10f = var(DecisionVarKind::Integer, "x", bound(I(0)), bound(F(10.0)));
    // Description, latex and an upper bound of 10.0 instead of 10 must all leave i10f equal to i10
    // and hashing alike.
    i10f.description = "described";
    i10f.latex = "X";
    QL_CHECK(eq_decision_var(i10, i10f));
    QL_CHECK_EQ(hash_decision_var(i10), hash_decision_var(i10f));
    QL_CHECK(same(Expression::make(i10), Expression::make(i10f)));
    // A placeholder upper bound makes the variable differ from one bounded by the literal 10.
    DecisionVar placeholder_bound = var(DecisionVarKind::Integer, "x", bound(I(0)),
                                        DecisionVarBound(std::in_place_index<kBoundPlaceholder>, placeholder("u", 1)));
    QL_CHECK(!eq_decision_var(i10, placeholder_bound));

    Element e = range_element("i", I(10));
    Subscript plain = subscript_of(i10, Expression::make(e));
    Subscript texted = subscript_of(i10, Expression::make(e), std::string("x_i"));
    Subscript texted2 = subscript_of(i10f, Expression::make(e), std::string("x_i"));
    // Unlike a decision variable's texts, a subscript's latex takes part: a subscript with latex
    // differs from one without, and "x_i" differs from "x_j".
    QL_CHECK(!eq_subscript(plain, texted));
    QL_CHECK(differ(Expression::make(plain), Expression::make(texted)));
    // texted2 subscripts i10f, whose differences from i10 are all ignored, so the subscripts stay
    // equal and hash alike.
    QL_CHECK(eq_subscript(texted, texted2));
    QL_CHECK_EQ(hash_subscript(texted), hash_subscript(texted2));
    QL_CHECK(!eq_subscript(texted, subscript_of(i10, Expression::make(e), std::string("x_j"))));
}

QL_TEST(algebra_eq_array_lengths_and_elements) {
    // ArrayLength takes a target, two optional texts and a trailing number; a and b differ in the
    // texts and compare equal, while c differs in the trailing number and does not.
    ArrayLength a{ArrayLengthTarget(std::in_place_index<kArrayPlaceholder>, placeholder("a", 2)), std::nullopt, std::nullopt, 1};
    ArrayLength b{ArrayLengthTarget(std::in_place_index<kArrayPlaceholder>, placeholder("a", 2)), std::string("d"), std::string("N"), 1};
    ArrayLength c{ArrayLengthTarget(std::in_place_index<kArrayPlaceholder>, placeholder("a", 2)), std::nullopt, std::nullopt, 0};
    QL_CHECK(eq_array_length(a, b));
    QL_CHECK_EQ(hash_array_length(a), hash_array_length(b));
    QL_CHECK(!eq_array_length(a, c));

    Element over10 = range_element("i", I(10));
    // Range end 10.0 and a latex on over10f are ignored; a range end of 11, or a placeholder set
    // in place of the range, makes the element differ.
    Element over10f = range_element("i", F(10.0));
    over10f.latex = "I";
    Element over11 = range_element("i", I(11));
    QL_CHECK(eq_element(over10, over10f));
    QL_CHECK_EQ(hash_element(over10), hash_element(over10f));
    QL_CHECK(!eq_element(over10, over11));
    Element over_p = Element{"i", BelongTo(std::in_place_index<kBelongToPlaceholder>, placeholder("N", 1)), std::nullopt, std::nullopt, 0};
    QL_CHECK(!eq_element(over10, over_p));
    // eq_range is checked on the range alternatives pulled out of both variants.
    QL_CHECK(eq_range(std::get<kBelongToRange>(over10.belong_to), std::get<kBelongToRange>(over10f.belong_to)));

    // elements over elements that differ only in the innermost set
    auto over = [](const std::string& set_name) {
        Element inner{"a", BelongTo(std::in_place_index<kBelongToPlaceholder>, placeholder(set_name, 3)), std::nullopt, std::nullopt, 2};
        return Element{"b", BelongTo(std::in_place_index<kBelongToElement>, Box<Element>(inner)), std::nullopt, std::nullopt, 1};
    };
    // The outer elements can be told apart only by going down through the boxed inner element to
    // its set.
    QL_CHECK(eq_element(over("P"), over("P")));
    QL_CHECK(!eq_element(over("P"), over("Q")));
}

QL_TEST(algebra_eq_reductions_and_conditions) {
    DecisionVar x = var(DecisionVarKind::Binary, "x", zero_bound(), one_bound());
    // The variable gets a shape of 10 so that it can be subscripted by i below.
    x.shape = {I(10)};
    Element i = range_element("i", I(10));
    Expression xi = Expression::make(subscript_of(x, Expression::make(i)));
    // The condition i != 2 filters the reduction; cond_texted is the same condition with latex
    // "c".
    ConditionalExpr cond = new_not_equal_condition(Expression::make(i), I(2));
    ConditionalExpr cond_texted = with_latex(cond, std::string("c"));
    // Reductions take an index item (element plus optional condition) and a body, and return a
    // result.
    Expression s = new_sum_op(Index(IndexItem{i, std::nullopt}), xi).value();
    Expression p = new_prod_op(Index(IndexItem{i, std::nullopt}), xi).value();
    Expression sc = new_sum_op(Index(IndexItem{i, cond}), xi).value();
    Expression sc2 = new_sum_op(Index(IndexItem{i, cond_texted}), xi).value();
    // Sum and product over the same index and body differ, and so do the filtered and unfiltered
    // sums, while the latex on the condition is ignored.
    QL_CHECK(differ(s, p));
    QL_CHECK(differ(s, sc));
    QL_CHECK(same(sc, sc2));
    QL_CHECK(eq_condition(cond, cond_texted));
    QL_CHECK_EQ(cond.hash(), cond_texted.hash());
    // Operator and operands take part in conditions: != against == differ, and so do and against
    // or.
    QL_CHECK(!eq_condition(cond, new_equal_condition(Expression::make(i), I(2))));
    ConditionalExpr both = new_and_condition(cond, cond);
    QL_CHECK(eq_condition(both, new_and_condition(cond_texted, cond)));
    QL_CHECK(!eq_condition(both, new_or_condition(cond, cond)));
    // An and of cond with itself is not cond itself.
    QL_CHECK(!eq_condition(both, cond));
    // The typed comparators on the held alternatives agree with the results above.
    QL_CHECK(eq_logical_op(both.get<LogicalOp>(), both.get<LogicalOp>()));
    QL_CHECK(eq_compare_op(cond.get<CompareOp>(), cond_texted.get<CompareOp>()));
    QL_CHECK(eq_reduction_op(sc.get<ReductionOp>(), sc2.get<ReductionOp>()));
}

QL_TEST(algebra_eq_deep_trees) {
    // 100,000 nested nodes: equality, hashing and destruction walk without recursion.
    auto build = [](int n, Expression leaf) {
        Expression e = E(placeholder("x"));
        // Each round nests an add and a multiply, so 50,000 rounds give 100,000 nested nodes; c
        // differs from a in the leaf multiplied at every level.
        for (int k = 0; k < n; ++k) e = multiply(add(e, E(placeholder("y"))), leaf);
        return e;
    };
    Expression a = build(50000, E(placeholder("z")));
    Expression b = build(50000, E(placeholder("z")));
    Expression c = build(50000, E(placeholder("w")));
    QL_CHECK(eq_expression(a, b));
    QL_CHECK(!eq_expression(a, c));
    QL_CHECK_EQ(a.hash(), b.hash());
    // Differing hashes settle the comparison on the following line.
    QL_CHECK(a.hash() != c.hash());
    QL_CHECK(!eq_expression(a, c));  // now with both hashes known

    Expression pw = E(placeholder("x"));
    // pw nests 100,000 powers of x, each with exponent 2.
    for (int k = 0; k < 100000; ++k) pw = power(pw, I(2)).value();
    // Multiplying pw ** 2 by pw ** 3 merges into a single power with exponent 2 + 3 = 5, which
    // needs pw found equal to itself across 100,000 levels.
    Expression merged = multiply(power(pw, I(2)).value(), power(pw, I(3)).value());
    // The result is a power node, not a product.
    QL_CHECK(merged.variant() == Expression::BinaryOp);
    QL_CHECK(eq_expression(merged.get<BinaryOp>().right, I(5)));
}

QL_TEST(algebra_eq_long_record_chains) {
    // Elements over elements over ... 100,000 levels: a chain of records, not of nodes.
    const std::uint64_t depth = 100000;
    // Builds e0 over a placeholder of dimensionality depth + 1, then wraps it 100,000 times, each
    // element belonging to the previous one, its trailing number counting down from depth to 0.
    auto chain = [&](const std::string& root) {
        Element e{"e0", BelongTo(std::in_place_index<kBelongToPlaceholder>, placeholder(root, depth + 1)), std::nullopt, std::nullopt, depth};
        for (std::uint64_t k = 1; k <= depth; ++k)
            e = Element{"e" + std::to_string(k), BelongTo(std::in_place_index<kBelongToElement>, Box<Element>(e)), std::nullopt,
                        std::nullopt, depth - k};
        return e;
    };
    Element a = chain("P");
    Element b = chain("P");
    // c differs from a in the root placeholder's name, which sits at the bottom of the chain.
    Element c = chain("Q");
    QL_CHECK(eq_element(a, b));
    QL_CHECK(!eq_element(a, c));
    QL_CHECK_EQ(hash_element(a), hash_element(b));
    QL_CHECK(hash_element(a) != hash_element(c));
    // Wrapped as expressions, the chains compare and hash alike too.
    QL_CHECK(same(Expression::make(a), Expression::make(b)));
}

QL_TEST(algebra_hash_set_adaptors) {
    Expression x = E(placeholder("x"));
    // The hash and equality function objects follow the same rules, so integer 3 and float 3.0
    // would count as one key in a hash set built with them.
    QL_CHECK_EQ(ExpressionHash{}(I(3)), ExpressionHash{}(F(3.0)));
    QL_CHECK(ExpressionEq{}(add(x, I(1)), add(x, F(1.0))));
    Element i = range_element("i", I(3));
    Element j = range_element("i", F(3.0));
    QL_CHECK_EQ(ElementHash{}(i), ElementHash{}(j));
    QL_CHECK(ElementEq{}(i, j));
}

QL_TEST(algebra_eq_shared_subtrees) {
    // e = e ** e doubles the tree at each step while the nodes stay few: equality and hashing must
    // follow the nodes, not the paths.
    Expression e = E(placeholder("x"));
    // Each round makes both operands of the power the same node, so 200 rounds give 2^200 paths
    // with one power node added per round.
    for (int k = 0; k < 200; ++k) e = power(e, e).value();
    Expression copy = e;
    QL_CHECK(eq_expression(e, copy));
    QL_CHECK_EQ(e.hash(), copy.hash());
    // The merge into one power happens only when e ** 2 and copy ** 3 are found to have equal
    // bases.
    Expression merged = multiply(power(e, I(2)).value(), power(copy, I(3)).value());
    QL_CHECK(merged.variant() == Expression::BinaryOp);
    // two such trees built apart share nothing with each other
    Expression f = E(placeholder("x"));
    // f repeats the construction from scratch and shares no node with e, so the comparison must
    // still finish without following 2^200 paths.
    for (int k = 0; k < 200; ++k) f = power(f, f).value();
    Expression g = E(placeholder("x"));
    for (int k = 0; k < 199; ++k) g = power(g, g).value();
    // g has the same 199 inner rounds, but its outermost power takes y as exponent instead of its
    // base.
    g = power(g, E(placeholder("y"))).value();
    QL_CHECK(eq_expression(e, f));
    QL_CHECK(!eq_expression(e, g));
    QL_CHECK(!eq_expression(f, g));
    // a shared NaN literal is still unequal to itself, wherever it sits
    Expression with_nan = add(E(placeholder("x")), F(NAN));
    // p uses with_nan as both base and exponent, so both sides of the comparison meet the NaN
    // through shared nodes.
    Expression p = power(with_nan, with_nan).value();
    QL_CHECK(!eq_expression(p, p));
    QL_CHECK(!eq_expression(with_nan, with_nan));
    ConditionalExpr c = new_equal_condition(with_nan, I(1));
    QL_CHECK(!eq_condition(c, c));
    ConditionalExpr d = new_equal_condition(E(placeholder("x")), I(1));
    // Without NaN the same shape of condition equals itself.
    QL_CHECK(eq_condition(d, d));
}

QL_TEST(algebra_subscript_placeholder) {
    Element i = range_element("i", I(3));
    // Reduces a result to its error message, or to "ok" on success.
    auto message = [](const Result<Subscript>& r) { return r.ok() ? std::string("ok") : r.error().message; };
    // the subscripts are checked before the placeholder's dimensionality
    QL_CHECK_EQ(message(subscript_placeholder(placeholder("p"), {})), std::string("the number of subscripts is zero"));
    // A placeholder with default dimensionality is a scalar and takes no subscript.
    QL_CHECK_EQ(message(subscript_placeholder(placeholder("p"), {I(1)})),
                std::string("the scalar `Placeholder { name: p }` is not subscriptable"));
    DecisionVar x = var(DecisionVarKind::Binary, "x", zero_bound(), one_bound());
    // The scalar p is rejected for the decision variable in its subscript, not for being scalar,
    // so that check comes before the dimensionality check.
    QL_CHECK_EQ(message(subscript_placeholder(placeholder("p"), {Expression::make(x)})),
                std::string("a subscript contains a decision variable"));
    // Two subscripts on a one-dimensional placeholder exceed its dimensionality.
    QL_CHECK_EQ(message(subscript_placeholder(placeholder("p", 1), {I(1), I(2)})),
                std::string("the number of subscripts (= 2) is greater than the dimensionality of the variable `p` (= 1)"));
    // Fewer subscripts than dimensions are allowed: a two-dimensional placeholder with one
    // subscript leaves ndim 1, and latex stays unset.
    Result<Subscript> ok = subscript_placeholder(placeholder("p", 2), {I(1)});
    QL_CHECK(ok.ok() && ok->ndim == 1 && ok->subscripts.size() == 1 && !ok->latex);
    QL_CHECK_EQ(message(subscript_placeholder_with_elements(placeholder("p"), {})), std::string("the number of subscripts is zero"));
    // The element form turns each element into an expression subscript; two elements on a
    // two-dimensional placeholder leave ndim 0.
    Result<Subscript> with_elements = subscript_placeholder_with_elements(placeholder("p", 2), {i, i});
    QL_CHECK(with_elements.ok() && with_elements->ndim == 0);
    QL_CHECK(eq_expression(with_elements->subscripts[1], Expression::make(i)));
}

QL_TEST(algebra_eq_shared_variable_with_nan_bound) {
    // A NaN in a bound makes a decision variable unequal to itself, also when both sides are one
    // shared node: the bounds take no part in the hash, yet they count for that shortcut.
    DecisionVar v = var(DecisionVarKind::Integer, "v", bound(F(NAN)), bound(I(1)));
    Expression e = Expression::make(v);
    // The NaN lower bound makes v unequal to itself, as a record and as an expression.
    QL_CHECK(!eq_decision_var(v, v));
    QL_CHECK(!eq_expression(e, e));
    // Computing and caching the hash first must not change the outcome.
    e.hash();
    QL_CHECK(!eq_expression(e, e));
    // A NaN in the upper bound of a subscripted variable spreads to the subscript and to sums that
    // hold it.
    Expression s = Expression::make(subscript_of(var(DecisionVarKind::Integer, "w", bound(I(0)), bound(F(NAN))), I(0)));
    QL_CHECK(!eq_expression(s, s));
    QL_CHECK(!eq_expression(add(s, I(1)), add(s, I(1))));
    // a NaN inside a subscript bound counts as well
    Subscript nan_row{SubscriptedVariable(std::in_place_index<kSubscriptedPlaceholder>, placeholder("P", 2)), {F(NAN)}, std::nullopt, 1};
    DecisionVar row_bound = var(DecisionVarKind::Integer, "r", DecisionVarBound(std::in_place_index<kBoundSubscript>, Box<Subscript>(nan_row)),
                                bound(I(1)));
    // r is given a shape of 3 before being wrapped.
    row_bound.shape = {I(3)};
    Expression r = Expression::make(row_bound);
    QL_CHECK(!eq_expression(r, r));
    // without NaN the shared node is equal to itself, and the powers of it merge
    DecisionVar plain = var(DecisionVarKind::Integer, "v", bound(F(0.5)), bound(I(1)));
    Expression p = Expression::make(plain);
    QL_CHECK(eq_expression(p, p));
    // Without NaN, p ** 2 * p ** 3 merges into one power, while for the NaN variable e the product
    // stays a commutative node because e is not equal to itself.
    QL_CHECK(multiply(power(p, I(2)).value(), power(p, I(3)).value()).variant() == Expression::BinaryOp);
    QL_CHECK(multiply(power(e, I(2)).value(), power(e, I(3)).value()).variant() == Expression::CommutativeOp);
    // the bounds still stay out of the hash: variables that differ only in bounds hash alike
    QL_CHECK_EQ(p.hash(), Expression::make(var(DecisionVarKind::Integer, "v", bound(I(7)), bound(I(9)))).hash());
}

QL_TEST(algebra_eq_forall_lists) {
    Element i = range_element("i", I(3));
    Element j = range_element("j", I(3));
    Element i_texted = range_element("i", F(3.0));
    i_texted.latex = "I";
    ConditionalExpr c = new_not_equal_condition(Expression::make(j), Expression::make(i));
    ConditionalExpr c_texted = with_latex(c, std::string("c"));
    // ij filters j by the condition j != i; lists compare item by item in order.
    std::vector<IndexItem> ij{{i, std::nullopt}, {j, c}};
    QL_CHECK(eq_forall_list(ij, ij));
    // Latex on the element and on the condition, and 3.0 for 3 in the range, are ignored.
    QL_CHECK(eq_forall_list(ij, {{i_texted, std::nullopt}, {j, c_texted}}));
    // Order, presence of a condition, length and the condition's operator all take part.
    QL_CHECK(!eq_forall_list(ij, {{j, c}, {i, std::nullopt}}));
    QL_CHECK(!eq_forall_list(ij, {{i, std::nullopt}, {j, std::nullopt}}));
    QL_CHECK(!eq_forall_list(ij, {{i, std::nullopt}}));
    // Even without conditions, swapped items differ.
    QL_CHECK(!eq_forall_list({{i, std::nullopt}, {j, std::nullopt}}, {{j, std::nullopt}, {i, std::nullopt}}));
    QL_CHECK(!eq_forall_list(ij, {{i, std::nullopt}, {j, new_equal_condition(Expression::make(j), Expression::make(i))}}));
    // Two empty lists are equal.
    QL_CHECK(eq_forall_list({}, {}));
    ConditionalExpr nan_cond = new_equal_condition(Expression::make(i), F(NAN));
    std::vector<IndexItem> with_nan{{i, nan_cond}};
    // A NaN in an item's condition makes the list unequal to itself.
    QL_CHECK(!eq_forall_list(with_nan, with_nan));
}

QL_TEST(algebra_eq_equal_hashes_are_no_proof) {
    // Only hashes that differ settle a comparison; equal ones (here made equal by hand, as a collision
    // would) still leave the contents to compare, however deep the difference sits.
    auto collide = [](const Expression& a, const Expression& b) {
        // Computes both cached hashes, then overwrites b's cached hash with a's, as a real
        // collision would leave them.
        a.hash();
        b.hash();
        b.node().cached_hash = a.node().cached_hash;
    };
    Expression x = E(placeholder("x"));
    Expression one = add(x, I(1)), two = add(x, I(2));
    collide(one, two);
    // x + 1 and x + 2 still differ after their hashes are made equal.
    QL_CHECK(differ(one, two));
    auto long_sum = [&](int differ_at) {
        Expression s = I(0);
        // Builds a sum of 3000 terms c * k; the term at differ_at gets coefficient -1 instead, and
        // differ_at = -1 changes no term.
        for (int k = 0; k < 3000; ++k) s = add(s, multiply(E(placeholder("c")), I(k == differ_at ? -1 : k)));
        return s;
    };
    Expression a = long_sum(-1), b = long_sum(1234);
    collide(a, b);
    // The differing term also gets a forced equal hash, so comparing its contents is what tells
    // the sums apart.
    collide(a.get<CommutativeOp>().terms[1234], b.get<CommutativeOp>().terms[1234]);
    QL_CHECK(differ(a, b));
    // a's own hash is untouched, so it still equals a fresh unaltered build.
    QL_CHECK(eq_expression(a, long_sum(-1)));
}

QL_TEST(algebra_eq_a_node_with_itself) {
    // A node equals itself unless a NaN hides in it: known at once once the node is hashed, found by
    // comparing it with itself before; the same for two sums that share all but their last term.
    auto long_sum = [](bool nan) {
        Expression s = E(placeholder("x"));
        // With nan set, the coefficient of term 2500 becomes NaN; otherwise the two builds are
        // alike.
        for (int k = 0; k < 3000; ++k) s = add(s, multiply(E(placeholder("c")), k == 2500 && nan ? F(NAN) : I(k)));
        return s;
    };
    // Both passes run: once with hashes not yet computed, once with both hashed first.
    for (bool hashed : {false, true}) {
        Expression plain = long_sum(false), with_nan = long_sum(true);
        if (hashed) {
            plain.hash();
            with_nan.hash();
        }
        QL_CHECK(eq_expression(plain, plain));
        QL_CHECK(!eq_expression(with_nan, with_nan));
        // Two separate add nodes over plain compare equal, while the same over with_nan do not.
        QL_CHECK(eq_expression(add(plain, E(placeholder("y"))), add(plain, E(placeholder("y")))));
        QL_CHECK(!eq_expression(add(with_nan, E(placeholder("y"))), add(with_nan, E(placeholder("y")))));
        // Adding y against adding z differs in the last term.
        QL_CHECK(!eq_expression(add(plain, E(placeholder("y"))), add(plain, E(placeholder("z")))));
    }
    // A shared node compared with itself is hashed on the way, so that comparing it again (as building
    // e = e ** 2 * e ** 3 in a loop does at every step) costs nothing more.
    Expression shared = long_sum(false);
    Expression other_handle = shared;
    QL_CHECK(!shared.node().hashed);
    QL_CHECK(eq_expression(shared, other_handle));
    // After the comparison the hashed flag is set, so the merge below can reuse the hash.
    QL_CHECK(shared.node().hashed);
    Expression merged = multiply(power(shared, I(2)).value(), power(other_handle, I(3)).value());
    QL_CHECK(merged.variant() == Expression::BinaryOp);
}

QL_TEST(algebra_eq_shared_subscripts_and_conditions) {
    // Paths that double at every level through subscripts (p[s, s]) and through alternating and/or
    // conditions: comparing follows the nodes, not the paths, for one tree against itself and for two
    // trees built apart alike.
    auto subscripts = [](const std::string& leaf) {
        Expression s = E(placeholder(leaf));
        // Each round subscripts the two-dimensional p with the previous tree twice, so paths
        // double every round.
        for (int k = 0; k < 200; ++k) s = Expression::make(subscript_placeholder(placeholder("p", 2), {s, s}).value());
        return s;
    };
    Expression s = subscripts("x");
    QL_CHECK(eq_expression(s, s));
    QL_CHECK(eq_expression(s, subscripts("x")));
    QL_CHECK(!eq_expression(s, subscripts("y")));
    auto conditions = [](const std::string& leaf) {
        ConditionalExpr c = new_equal_condition(E(placeholder(leaf)), I(1));
        // Rounds alternate between or for even k and and for odd k, each using the previous
        // condition on both sides.
        for (int k = 0; k < 200; ++k) c = k % 2 ? new_and_condition(c, c) : new_or_condition(c, c);
        return c;
    };
    ConditionalExpr c = conditions("x");
    QL_CHECK(eq_condition(c, c));
    QL_CHECK(eq_condition(c, conditions("x")));
    // Trees built from leaf y differ at the innermost placeholder.
    QL_CHECK(!eq_condition(c, conditions("y")));
}
