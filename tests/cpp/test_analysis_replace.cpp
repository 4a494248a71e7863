// The replace walk with a rule written in C++: which failures end the walk, the order of calls, and the
// one record shape that the walk refuses.
#include <string>
#include <vector>

#include "check.hpp"
#include "model/analysis/replace.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/equality.hpp"

using namespace quenlith::model;

namespace {

Placeholder holder(const std::string& name, std::uint64_t ndim = 0) {
    return Placeholder{name, std::nullopt, std::nullopt, ndim};
}
Expression add_of(std::vector<Expression> terms) {
    return Expression::make(CommutativeOp{TermList(std::move(terms)), std::nullopt, CommutativeOpKind::Add});
}

// Returns every part unchanged, except that it fails on sums (with a failure that must or need not end
// the walk) and records the order of its calls.
class Rule final : public Replacer {
public:
    bool fail_on_sums = false;
    bool failures_end_the_walk = false;
    std::vector<std::string> calls;

    Result<Expression> node(const Expression& e) override {
        calls.push_back(std::to_string(static_cast<int>(e.variant())));
        if (fail_on_sums && e.variant() == Expression::CommutativeOp) return Error{ErrorKind::Host, "rule failed"};
        return e;
    }
    Result<ConditionalExpr> condition(const ConditionalExpr& c) override { return c; }
    Result<Placeholder> placeholder(const Placeholder& p) override { return p; }
    Result<Element> element(const Element& e) override { return e; }
    Result<DecisionVar> decision_var(const DecisionVar& v) override { return v; }
    Result<Subscript> subscript(const Subscript& s) override { return s; }
    bool must_propagate(const Error&) override { return failures_end_the_walk; }
};

}  // namespace

QL_TEST(analysis_replace_failures_on_inner_nodes) {
    Expression sum = add_of({Expression::make(holder("a")), Expression::make(holder("b"))});
    struct Row {
        bool failures_end_the_walk;
        bool expect_ok;
    } rows[] = {{false, true}, {true, false}};
    for (const Row& row : rows) {
        Rule rule;
        rule.fail_on_sums = true;
        rule.failures_end_the_walk = row.failures_end_the_walk;
        auto r = replace_expression(rule, sum);
        QL_CHECK_EQ(r.ok(), row.expect_ok);
        if (r.ok()) QL_CHECK(eq_expression(r.value(), sum));
        else QL_CHECK(r.error().kind == ErrorKind::Host);
    }
}

QL_TEST(analysis_replace_calls_parents_first) {
    Rule rule;
    Expression abs_b = Expression::make(check_unary_operand(UnaryOpKind::Abs, Expression::make(holder("b"))).value());
    Expression e = add_of({Expression::make(holder("a")), abs_b});
    QL_CHECK(replace_expression(rule, e).ok());
    QL_CHECK((rule.calls == std::vector<std::string>{"8", "1", "6", "1"}));
}

QL_TEST(analysis_replace_refuses_a_subscript_of_a_subscript) {
    // Subscripting flattens, so no builder makes this shape; the walk reports it as an internal failure.
    Subscript inner{SubscriptedVariable(holder("p", 2)), {integer_lit(0)}, std::nullopt, 1};
    Subscript outer{SubscriptedVariable(Box<Subscript>(inner)), {integer_lit(1)}, std::nullopt, 0};
    Rule rule;
    auto r = replace_expression(rule, Expression::make(outer));
    QL_CHECK(!r.ok());
    QL_CHECK(r.error().kind == ErrorKind::Internal);
    QL_CHECK_EQ(r.error().message,
                std::string("internal error: entered unreachable code: Subscripted variable with subscript is not "
                            "supported"));
}
