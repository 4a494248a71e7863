// The node builders: binary, comparison and logical nodes are built as given (nothing folded, nothing
// flattened, no text), and the decision-variable tests look left before right, terms in order.
#include <string>
#include <vector>

#include "check.hpp"
#include "model/expression/builders.hpp"

using namespace quenlith::model;

namespace {

// ph makes a zero-dimension placeholder; dv makes a scalar binary decision variable bounded by 0
// and 1.
Expression ph(const char* name) { return Expression::make(Placeholder{name, std::nullopt, std::nullopt, 0}); }
Expression dv(const char* name) {
    return Expression::make(DecisionVar{name, {}, zero_bound(), one_bound(), std::nullopt, std::nullopt,
                                        DecisionVarKind::Binary});
}
// Reads the integer member directly, so it assumes e holds an integer NumericValue.
std::int64_t int_of(const Expression& e) { return e.get<NumericValue>().i; }

}  // namespace

QL_TEST(algebra_binary_builders) {
    BinaryOp p = new_pow_op(integer_lit(2), integer_lit(3));
    QL_CHECK(p.kind == BinaryOpKind::Pow && !p.latex);
    QL_CHECK_EQ(int_of(p.left), 2);
    QL_CHECK_EQ(int_of(p.right), 3);
    // Builds a modulo by zero on purpose, to pin down that a zero divisor survives into the node
    // unchanged.
    BinaryOp m = new_mod_op(integer_lit(7), integer_lit(0));  // no check: the callers check
    QL_CHECK(m.kind == BinaryOpKind::Mod && !m.latex);
    QL_CHECK_EQ(int_of(m.left), 7);
    QL_CHECK_EQ(int_of(m.right), 0);
    // The generic builder keeps decision variables on both sides as DecisionVar nodes instead of
    // rejecting or converting them.
    BinaryOp d = new_binary_op(BinaryOpKind::Pow, dv("x"), dv("y"));
    QL_CHECK(d.left.variant() == Expression::DecisionVar && d.right.variant() == Expression::DecisionVar);
}

QL_TEST(algebra_comparison_builders) {
    // The loop covers kinds 0 to 5 and relies on ComparisonOpKind taking those six values.
    for (int k = 0; k < 6; ++k) {
        const auto kind = static_cast<ComparisonOpKind>(k);
        CompareOp c = new_compare_op(kind, integer_lit(1), integer_lit(2));
        QL_CHECK(c.kind == kind && !c.latex);
        QL_CHECK_EQ(int_of(c.left), 1);
        QL_CHECK_EQ(int_of(c.right), 2);
    }
    // The table is ordered by kind value, because the k-th builder must yield kind k; GreaterThan
    // sits at position 4. It is written as a capture-free lambda because new_condition also takes
    // the kind, and such a lambda converts to the function-pointer type.
    ConditionalExpr (*conditions[])(Expression, Expression) = {
        new_equal_condition, new_not_equal_condition, new_less_than_condition,
        new_less_than_equal_condition,
        [](Expression l, Expression r) { return new_condition(ComparisonOpKind::GreaterThan, l, r); },
        new_greater_than_equal_condition};
    for (int k = 0; k < 6; ++k) {
        ConditionalExpr c = conditions[k](ph("a"), integer_lit(2));
        QL_CHECK(c.variant() == ConditionalExpr::Comparison);
        QL_CHECK(static_cast<int>(c.get<CompareOp>().kind) == k);
        QL_CHECK(c.get<CompareOp>().left.variant() == Expression::Placeholder);
    }
}

QL_TEST(algebra_logical_builders) {
    ConditionalExpr a = new_equal_condition(ph("a"), integer_lit(1));
    ConditionalExpr b = new_equal_condition(ph("b"), integer_lit(1));
    ConditionalExpr c = new_equal_condition(ph("c"), integer_lit(1));
    // Nesting And inside And must stay two levels deep. The outer node has exactly two terms, the
    // first being the inner And, which shows nothing is flattened.
    ConditionalExpr ab_c = new_and_condition(new_and_condition(a, b), c);
    const LogicalOp& outer = ab_c.get<LogicalOp>();
    QL_CHECK(outer.kind == LogicalOpKind::And && !outer.latex);
    QL_CHECK_EQ(outer.terms.size(), std::size_t(2));
    QL_CHECK(outer.terms[0].variant() == ConditionalExpr::Logical);
    QL_CHECK_EQ(outer.terms[0].get<LogicalOp>().terms.size(), std::size_t(2));
    QL_CHECK(outer.terms[1].variant() == ConditionalExpr::Comparison);
    QL_CHECK(new_or_condition(a, b).get<LogicalOp>().kind == LogicalOpKind::Or);
    QL_CHECK(new_logical_condition(LogicalOpKind::Xor, a, b).get<LogicalOp>().kind == LogicalOpKind::Xor);
}

QL_TEST(algebra_decision_var_tests_of_conditions) {
    ConditionalExpr plain = new_equal_condition(ph("a"), integer_lit(1));
    ConditionalExpr with_var = new_less_than_condition(integer_lit(1), dv("x"));
    QL_CHECK(!condition_contains_decision_var(plain));
    QL_CHECK(condition_contains_decision_var(with_var));
    QL_CHECK(condition_contains_decision_var(new_and_condition(plain, with_var)));
    // The search goes into nested logical nodes. Here only the right-hand term contains a
    // variable, so the left side must be searched without stopping the search early.
    QL_CHECK(condition_contains_decision_var(new_or_condition(new_logical_condition(LogicalOpKind::Xor, plain, plain), with_var)));
    QL_CHECK(!condition_contains_decision_var(new_and_condition(plain, plain)));
    // A logical node with no terms contains no decision variable.
    QL_CHECK(!condition_contains_decision_var(ConditionalExpr::make(LogicalOp{{}, std::nullopt, LogicalOpKind::Or})));
    // Either side of a comparison is enough, as this check and the next one show.
    QL_CHECK(compare_op_contains_decision_var(dv("x"), ph("a")));
    QL_CHECK(compare_op_contains_decision_var(ph("a"), dv("x")));
    QL_CHECK(!compare_op_contains_decision_var(ph("a"), ph("b")));
}

QL_TEST(algebra_bounds_and_placeholders) {
    DecisionVarBound zero = zero_bound();
    DecisionVarBound one = one_bound();
    // Both bounds hold expressions, namely the integers 0 and 1, and not another kind of bound.
    QL_CHECK(zero.index() == kBoundExpression && one.index() == kBoundExpression);
    const NumericValue& z = std::get<kBoundExpression>(zero).get<NumericValue>();
    const NumericValue& o = std::get<kBoundExpression>(one).get<NumericValue>();
    QL_CHECK(z.is_integer() && z.i == 0);
    QL_CHECK(o.is_integer() && o.i == 1);
    // The argument order is name, ndim, then description, then latex: the string lands in
    // description and latex stays empty.
    Placeholder p = new_placeholder("b", 2, std::string("data"), std::nullopt);
    QL_CHECK(p.name == "b" && p.ndim == 2 && p.description == std::string("data") && !p.latex);
}
