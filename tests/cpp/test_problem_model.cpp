// Problems, constraints and penalty terms on model records directly: the builders that the file
// converters, replace and the Protocol Buffers reader use, the forall scope check, the duplicated-name
// check of `+=` and the variable collector of the LaTeX layout.
#include <algorithm>
#include <string>
#include <vector>

#include "check.hpp"
#include "model/analysis/decision_var_collector.hpp"
#include "model/analysis/operand_collector.hpp"
#include "model/expression/arithmetic.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/reduction.hpp"
#include "model/expression/subscript.hpp"
#include "model/problem/constraint.hpp"
#include "model/problem/custom_penalty_term.hpp"
#include "model/problem/forall_scope.hpp"
#include "model/problem/problem.hpp"
#include "model/problem/problem_name_index.hpp"

using namespace quenlith::model;

namespace {

// Exercises problem, constraint and penalty-term records through the builders, the checked
// constructors new_constraint and new_custom_penalty_term, the forall scope check, the
// duplicated-name check inside add_to_problem, and the decision-variable collector. Local helpers
// make Elements over 0..end ranges, placeholders, and variables whose shape entries are the
// literal 10 and whose bounds are zero_bound() and one_bound(). Other helpers build subscripts,
// sums and Add nodes. Most tests are tables whose rows pair an input with an expected outcome or
// exact message, each run through the same call. The last test requires add_to_problem to answer
// identically with and without a kept ProblemNameIndex.
Element range_element(const std::string& name, std::int64_t end) {
    return Element{name, BelongTo(Range{integer_lit(0), integer_lit(end)}), std::nullopt, std::nullopt, 0};
}
// The two unset optional fields are left empty. ndim defaults to 0, giving a scalar placeholder.
Placeholder placeholder(const std::string& name, std::uint64_t ndim = 0) {
    return Placeholder{name, std::nullopt, std::nullopt, ndim};
}
// The shape holds ndim copies of the literal 10, so var("x", 2) is 10 by 10. The kind defaults to
// binary with bounds zero and one.
DecisionVar var(const std::string& name, std::size_t ndim = 0, DecisionVarKind kind = DecisionVarKind::Binary) {
    std::vector<Expression> shape(ndim, integer_lit(10));
    return DecisionVar{name, std::move(shape), zero_bound(), one_bound(), std::nullopt, std::nullopt, kind};
}
Expression ex(const Placeholder& p) { return Expression::make(p); }
Expression ex(const DecisionVar& v) { return Expression::make(v); }
// Converts the variable to a subscripted variable and subscripts it with subs, reading both
// checked results through value().
Expression at(const DecisionVar& v, std::vector<Expression> subs) {
    return Expression::make(new_subscript(decision_var_to_subscripted_variable(v).value(), std::move(subs)).value());
}
Expression at(const Element& e) { return Expression::make(e); }
// Sums over e without a condition, so e becomes bound by this operator in the forall scope check.
Expression sum_over(const Element& e, Expression operand) {
    return new_sum_op(Index(IndexItem{e, std::nullopt}), std::move(operand)).value();
}
// Builds an Add node straight from the record, with no builder and no LaTeX text, so any mix of
// terms can be formed.
Expression add_of(std::vector<Expression> terms) {
    return Expression::make(CommutativeOp{TermList(std::move(terms)), std::nullopt, CommutativeOpKind::Add});
}
ForallList forall_of(std::vector<Element> elements) {
    ForallList list;
    for (auto& e : elements) list.push_back(ForallIndex{std::move(e), std::nullopt});
    return list;
}
std::string message_of(const Error& e) { return e.message; }
// Reduces a status to one comparable string: "ok" on success, otherwise the error message.
std::string failure_text(const Status& s) { return s.ok() ? std::string("ok") : s.error().message; }

}  // namespace

// ---- builders ---------------------------------------------------------------------------------------

QL_TEST(problem_build_constraint_needs_a_decision_var_on_one_side) {
    // Each row gives the two sides of a constraint and whether build_constraint should accept
    // them.
    struct Row {
        Expression left, right;
        bool ok;
    } rows[] = {
        {ex(var("x")), integer_lit(1), true},
        {integer_lit(1), ex(var("x")), true},  // the right side alone is enough
        {ex(placeholder("a")), ex(placeholder("b")), false},
        {integer_lit(0), integer_lit(0), false},
    };
    for (auto& r : rows) {
        // The forall list is empty. Acceptance depends only on a decision variable appearing on
        // either side.
        auto c = build_constraint("c", ConstraintSense::LessThanEqual, r.left, r.right, {});
        QL_CHECK_EQ(c.ok(), r.ok);
        if (c.ok()) {
            QL_CHECK(c->name == "c");
            QL_CHECK(c->sense == ConstraintSense::LessThanEqual);
            QL_CHECK(c->forall.empty());
        } else {
            // Both refused rows fail with the Modeling kind and the same message: placeholders
            // alone or numbers alone do not qualify.
            QL_CHECK(c.error().kind == ErrorKind::Modeling);
            QL_CHECK(message_of(c.error()) == "Constraint expression does not contain a decision variable");
        }
    }
}

QL_TEST(problem_build_constraint_does_not_check_the_forall_list) {
    // The builder trusts its producer: an Element quantified but unused is kept as given.
    Element i = range_element("i", 3);
    // The forall list quantifies i although no expression uses it.
    auto c = build_constraint("c", ConstraintSense::Equal, ex(var("x")), integer_lit(1), forall_of({i}));
    QL_CHECK(c.ok());
    QL_CHECK_EQ(c->forall.size(), std::size_t{1});
}

QL_TEST(problem_build_custom_penalty_term) {
    // Like build_constraint, this builder only requires a decision variable in the expression.
    auto ok = build_custom_penalty_term("p", ex(var("x")), {});
    QL_CHECK(ok.ok());
    auto bad = build_custom_penalty_term("p", ex(placeholder("a")), {});
    QL_CHECK(!bad.ok());
    // The message differs from the constraint builder's in its wording and its lower-case start,
    // so the exact text is compared.
    QL_CHECK(message_of(bad.error()) == "the custom penalty term does not contain a decision variable");
}

// rebuild_comparison maps each stored sense back to the comparison kind of the same name. The
// result carries no LaTeX text, with the variable on the left and the number on the right.
QL_TEST(problem_rebuild_comparison_per_sense) {
    struct Row {
        ConstraintSense sense;
        ComparisonOpKind kind;
    } rows[] = {{ConstraintSense::Equal, ComparisonOpKind::Equal},
                {ConstraintSense::LessThanEqual, ComparisonOpKind::LessThanEqual},
                {ConstraintSense::GreaterThanEqual, ComparisonOpKind::GreaterThanEqual}};
    for (auto& r : rows) {
        auto c = build_constraint("c", r.sense, ex(var("x")), integer_lit(2), {}).value();
        ConditionalExpr cmp = rebuild_comparison(c);
        const CompareOp& op = cmp.get<CompareOp>();
        QL_CHECK(op.kind == r.kind);
        QL_CHECK(!op.latex);
        QL_CHECK(op.left.variant() == Expression::DecisionVar);
        QL_CHECK(op.right.is_number());
    }
}

// new_constraint runs its checks in this order: forall scope, then comparison kind, then presence
// of a decision variable. The first failure's message is returned.
QL_TEST(problem_new_constraint_checks_in_order) {
    Element i = range_element("i", 3);
    DecisionVar x = var("x", 1);
    struct Row {
        ConditionalExpr condition;
        ForallList forall;
        const char* message;  // null: accepted
    } rows[] = {
        // the scope check runs before the comparison kind
        {new_less_than_condition(at(x, {at(i)}), integer_lit(1)), {},
         "Invalid forall:\nExpression contained elements not used in the forall list or any operator: i"},
        {new_less_than_condition(at(x, {integer_lit(0)}), integer_lit(1)), {},
         "Invalid constraint -- conditional must be a valid equality or non-strict inequality (==, >=, or <= only)"},
        {new_not_equal_condition(at(x, {integer_lit(0)}), integer_lit(1)), {},
         "Invalid constraint -- conditional must be a valid equality or non-strict inequality (==, >=, or <= only)"},
        {new_and_condition(new_equal_condition(at(x, {integer_lit(0)}), integer_lit(1)),
                           new_equal_condition(at(x, {integer_lit(1)}), integer_lit(1))),
         {},
         "Invalid constraint -- conditional must be a valid equality or non-strict inequality (==, >=, or <= only)"},
        {new_equal_condition(ex(placeholder("a")), integer_lit(1)), {},
         "Constraint expression does not contain a decision variable"},
        {new_less_than_equal_condition(at(x, {at(i)}), integer_lit(1)), forall_of({i}), nullptr},
    };
    // Rows with a null message must be accepted; for the others, the exact message is compared.
    for (auto& r : rows) {
        auto c = new_constraint("c", r.condition, r.forall);
        if (!r.message) {
            QL_CHECK(c.ok());
            continue;
        }
        QL_CHECK(!c.ok());
        // The guard keeps the error from being read if the constructor wrongly succeeds; the
        // failed check above already records that case.
        if (!c.ok()) QL_CHECK_EQ(message_of(c.error()), std::string(r.message));
    }
}

QL_TEST(problem_new_custom_penalty_term_checks_scope_before_variables) {
    Element i = range_element("i", 3);
    // No decision variable and a free Element: the scope error comes first.
    auto r = new_custom_penalty_term("p", at(i), {});
    QL_CHECK(!r.ok());
    // rfind with a start position of 0 only matches at the front, so this tests the message's
    // prefix.
    QL_CHECK(message_of(r.error()).rfind("Invalid forall:", 0) == 0);
    // With i quantified the scope check passes, so the decision-variable check is the one that
    // fails.
    auto r2 = new_custom_penalty_term("p", at(i), forall_of({i}));
    QL_CHECK(!r2.ok());
    QL_CHECK(message_of(r2.error()) == "the custom penalty term does not contain a decision variable");
}

// ---- forall scope -----------------------------------------------------------------------------------

QL_TEST(problem_forall_scope_table) {
    // Each row walks an expression with collect_elements, which sorts Elements into those bound by
    // an operator such as a sum and those used freely. check_forall_scope then compares the forall
    // list against both sets.
    Element i = range_element("i", 3);
    Element j = range_element("j", 4);
    DecisionVar x = var("x", 2);
    DecisionVar y = var("y", 1);
    struct Row {
        Expression e;
        ForallList forall;
        const char* message;
    } rows[] = {
        {at(x, {integer_lit(0), integer_lit(0)}), {}, nullptr},
        {sum_over(i, at(y, {at(i)})), {}, nullptr},
        {at(x, {at(i), at(j)}), forall_of({i, j}), nullptr},
        {at(y, {at(i)}), {}, "Invalid forall:\nExpression contained elements not used in the forall list or any operator: i"},
        {at(y, {integer_lit(0)}), forall_of({i}),
         "Invalid forall:\nForall list contained elements not in expression or already associated with operators: i"},
        {at(y, {at(i)}), forall_of({j}),
         "Invalid forall:\nExpression contained elements not used in the forall list or any operator: i"
         "\nForall list contained elements not in expression or already associated with operators: j"},
        // bound wins even though j is free and unquantified
        {sum_over(i, at(x, {at(i), at(j)})), forall_of({i}),
         "Invalid forall -- Elements in forall list are already associated with operators in the expression: i"},
        // used freely first, then bound by a sum: i is in both sets
        {add_of({at(y, {at(i)}), sum_over(i, at(y, {at(i)}))}), forall_of({i}),
         "Invalid forall -- Elements in forall list are already associated with operators in the expression: i"},
    };
    // A fresh collector per row keeps Elements from earlier rows out of the sets.
    for (auto& r : rows) {
        ElementCollector c = new_element_collector();
        collect_elements(c, r.e);
        // An empty optional means the forall list fits the expression.
        auto e = check_forall_scope(r.forall, c.bound, c.free);
        if (!r.message) {
            QL_CHECK(!e);
            continue;
        }
        QL_CHECK(e.has_value());
        // format_forall_error turns the structured error into the user-facing message compared
        // here.
        if (e) QL_CHECK_EQ(message_of(format_forall_error(*e)), std::string(r.message));
    }
}

// Elements are compared as whole records, not by name alone.
QL_TEST(problem_forall_scope_same_name_different_sets) {
    // Two Elements named i over different sets are two Elements: each one's name is reported.
    Element i3 = range_element("i", 3);
    Element i4 = range_element("i", 4);
    DecisionVar y = var("y", 1);
    ElementCollector c = new_element_collector();
    const Expression walked = at(y, {at(i3)});
    collect_elements(c, walked);
    // i3 is free in the expression and i4 is quantified but unused, giving a ScopeMismatch that
    // lists "i" on both sides.
    auto e = check_forall_scope(forall_of({i4}), c.bound, c.free);
    QL_CHECK(e && e->kind == ForallScopeError::ScopeMismatch);
    if (e) {
        QL_CHECK(e->names == std::vector<std::string>{"i"});
        QL_CHECK(e->unused_forall_names == std::vector<std::string>{"i"});
    }
}

// ---- the duplicated-name check ----------------------------------------------------------------------

QL_TEST(problem_add_objective_replaces_and_ignores_the_old_one) {
    // A new problem's objective is a number, so it holds no names to clash with.
    Problem p = new_problem("p");
    QL_CHECK(p.objective.is_number());
    QL_CHECK(add_to_problem(p, ProblemItem(ex(placeholder("x")))).ok());
    // The old objective's placeholder x plays no part: a variable x may replace it.
    QL_CHECK(add_to_problem(p, ProblemItem(ex(var("x")))).ok());
    // Adding an expression ProblemItem replaces the objective.
    QL_CHECK(p.objective.variant() == Expression::DecisionVar);
}

// Adding a constraint under an existing name replaces that entry rather than adding a second one.
QL_TEST(problem_add_constraint_replaces_same_name_in_place) {
    Problem p = new_problem("p");
    auto c1 = build_constraint("b", ConstraintSense::Equal, ex(var("x")), integer_lit(1), {}).value();
    auto c2 = build_constraint("a", ConstraintSense::Equal, ex(var("y")), integer_lit(1), {}).value();
    QL_CHECK(add_to_problem(p, c1).ok());
    QL_CHECK(add_to_problem(p, c2).ok());
    // "b" used x as a binary variable; its replacement may use an integer x since only it held x.
    auto c3 = build_constraint("b", ConstraintSense::LessThanEqual,
                               ex(var("x", 0, DecisionVarKind::Integer)), integer_lit(1), {}).value();
    QL_CHECK(add_to_problem(p, c3).ok());
    QL_CHECK_EQ(p.constraints.size(), std::size_t{2});
    // Iteration yields "a" before "b" although "b" was added first, so the constraints are ordered
    // by name.
    QL_CHECK(p.constraints.begin()->first == "a");
    // Replacement keeps the count at two and stores the new sense.
    QL_CHECK(p.constraints.at("b").sense == ConstraintSense::LessThanEqual);
}

// Each row stores one expression, adds one item, and compares the outcome with an exact message or
// "ok".
QL_TEST(problem_name_clash_table) {
    Element i3 = range_element("i", 3);
    Element i4 = range_element("i", 4);
    DecisionVar x = var("x", 1);
    DecisionVar x_other_latex = x;
    x_other_latex.latex = "\\chi";
    x_other_latex.description = "another text";
    struct Row {
        const char* what;
        Expression stored;  // the objective already in the problem
        ProblemItem added;
        std::string outcome;
    } rows[] = {
        {"same placeholder in two parts", ex(placeholder("N")),
         build_constraint("c", ConstraintSense::Equal, ex(var("y")), ex(placeholder("N", 0)), {}).value(), "ok"},
        {"variable vs placeholder", ex(placeholder("x")),
         build_custom_penalty_term("t", ex(var("x")), {}).value(),
         "Duplicated name -- different variables share the same name(s): x"},
        {"latex and description differ only", at(x, {integer_lit(0)}),
         build_custom_penalty_term("t", at(x_other_latex, {integer_lit(1)}), {}).value(), "ok"},
        {"variable kind differs", ex(var("z")),
         build_custom_penalty_term("t", ex(var("z", 0, DecisionVarKind::Integer)), {}).value(),
         "Duplicated name -- different variables share the same name(s): z"},
        {"elements in two parts", sum_over(i3, at(x, {at(i3)})),
         build_custom_penalty_term("t", sum_over(i4, at(x, {at(i4)})), {}).value(), "ok"},
        {"elements within one item", integer_lit(0),
         build_custom_penalty_term("t", add_of({sum_over(i3, at(x, {at(i3)})), sum_over(i4, at(x, {at(i4)}))}), {})
             .value(),
         "Duplicated name -- different variables share the same name(s): i"},
    };
    for (auto& r : rows) {
        Problem p = new_problem("p");
        // The stored expression goes in as a constraint so that the added objective does not replace it.
        Expression holder = add_of({r.stored, ex(var("w"))});
        QL_CHECK(add_to_problem(p, build_constraint("stored", ConstraintSense::Equal, holder, integer_lit(0), {}).value())
                     .ok());
        Status s = add_to_problem(p, r.added);
        QL_CHECK_EQ(failure_text(s), r.outcome);
        // On refusal the problem keeps only the "stored" constraint, so a refused item is never
        // inserted.
        if (!s.ok()) QL_CHECK_EQ(p.constraints.size() + p.custom_penalty_terms.size(), std::size_t{1});
    }
}

QL_TEST(problem_placeholder_ndim_clash_names_it) {
    // The constraint stores N with ndim 0; the objective below uses N with ndim 1.
    Problem p = new_problem("p");
    QL_CHECK(add_to_problem(p, build_constraint("c", ConstraintSense::Equal, ex(var("y")), ex(placeholder("N")), {})
                                   .value())
                 .ok());
    Status s = add_to_problem(p, ProblemItem(add_of({ex(var("y")), ex(placeholder("N", 1))})));
    // Differing dimensions of the same placeholder name count as a clash and name N.
    QL_CHECK_EQ(failure_text(s), std::string("Duplicated name -- different variables share the same name(s): N"));
    // The refused objective leaves the old numeric one in place.
    QL_CHECK(p.objective.is_number());
}

// The objective holds the decision variables a and b. The constraint's sides use placeholders a
// and b, so both sides would clash.
QL_TEST(problem_constraint_left_clash_skips_right_side) {
    Problem p = new_problem("p");
    QL_CHECK(add_to_problem(p, ProblemItem(add_of({ex(var("a")), ex(var("b"))}))).ok());
    auto c = build_constraint("c", ConstraintSense::Equal, ex(placeholder("a")), ex(placeholder("b")), {});
    // The builder refuses it (no decision variable); the record is made by hand for the check.
    QL_CHECK(!c.ok());
    // Aggregate order is name, forall list, left side, right side, sense.
    Constraint raw{"c", {}, ex(placeholder("a")), ex(placeholder("b")), ConstraintSense::Equal};
    auto names = find_problem_name_clashes(p, raw);
    // Only "a" is reported: once the left side clashes, the right side's b is not examined.
    QL_CHECK(names && *names == std::vector<std::string>{"a"});
}

QL_TEST(problem_penalty_left_out_by_its_own_name) {
    // A decoded problem may file a term under a key other than its name; the term of the added name
    // is left out by that name.
    Problem p = new_problem("p");
    p.custom_penalty_terms.emplace("key", build_custom_penalty_term("t", ex(var("x")), {}).value());
    auto replacement = build_custom_penalty_term("t", ex(var("x", 0, DecisionVarKind::Integer)), {}).value();
    // The stored term is named "t", so adding "t" leaves it out and the integer x meets no binary
    // x.
    QL_CHECK(!find_problem_name_clashes(p, replacement));
    auto other = build_custom_penalty_term("u", ex(var("x", 0, DecisionVarKind::Integer)), {}).value();
    // Under the name "u" the stored term is compared, and its binary x clashes.
    QL_CHECK(find_problem_name_clashes(p, other).has_value());
}

QL_TEST(problem_operands_by_name_keeps_first) {
    OperandsByName known;
    // Two placeholders named a differ in ndim; the map keeps one entry per name.
    collect_operands_by_name(known, add_of({ex(placeholder("a", 0)), ex(placeholder("a", 1))}));
    QL_CHECK_EQ(known.size(), std::size_t{1});
    // The first one met, with ndim 0, is the one kept.
    QL_CHECK(std::get<Placeholder>(known.at("a")).ndim == 0);
}

QL_TEST(problem_operands_walk_bounds_and_element_sets) {
    // A placeholder reached only through a variable's bound or an Element's set still counts.
    Placeholder u = placeholder("u", 1);
    Element i = Element{"i", BelongTo(u), std::nullopt, std::nullopt, 0};
    OperandsByName known;
    collect_operands_by_name(known, sum_over(i, at(var("x", 1), {at(i)})));
    QL_CHECK(known.count("u") == 1);
    QL_CHECK(known.count("x") == 1);
    // Element names are not recorded as operands, even though i's set u is.
    QL_CHECK(known.count("i") == 0);
    // A decision variable named u clashes with the placeholder u found only through i's set.
    auto names = find_duplicated_names(known, ex(var("u")));
    QL_CHECK(names && *names == std::vector<std::string>{"u"});
}

QL_TEST(problem_operand_walk_deep_tree) {
    Expression e = ex(var("x"));
    // Wraps x in 200000 nested abs nodes. Both walks must still reach the innermost x.
    for (int k = 0; k < 200000; ++k) e = Expression::make(UnaryOp{e, std::nullopt, UnaryOpKind::Abs});
    OperandsByName known;
    collect_operands_by_name(known, e);
    QL_CHECK(known.count("x") == 1);
    DecisionVarCollector c;
    collect_decision_vars(c, e);
    // by_kind[0] holds the binary variables, and x is found once.
    QL_CHECK_EQ(c.by_kind[0].size(), std::size_t{1});
}

// ---- decision variables for the LaTeX layout --------------------------------------------------------

QL_TEST(problem_decision_var_collector_order_and_first_kept) {
    DecisionVar x = var("x", 1);
    DecisionVar y = var("y", 0);
    DecisionVar z = var("z", 2);
    DecisionVar x_again = var("x", 1);
    x_again.description = "later";
    Element j = range_element("j", 3);
    DecisionVarCollector c;
    // The sum holds x twice, under different subscripts and with different descriptions, so it
    // appears only once in the collector.
    collect_decision_vars(c, add_of({at(x, {integer_lit(0)}), ex(y), at(z, {at(j), at(j)}), at(x_again, {integer_lit(1)})}));
    std::vector<std::string> names;
    // Entries are keyed by dimension count and name, as the {1, "x"} key shows. Dimensions 0, 1
    // and 2 give y, x, z, whatever the order of the terms.
    for (auto& [key, v] : c.by_kind[0]) names.push_back(v.name);
    QL_CHECK(names == (std::vector<std::string>{"y", "x", "z"}));
    // The first x, which has no description, is kept and x_again is dropped.
    QL_CHECK(!c.by_kind[0].at({1, "x"}).description);
    // Variables inside a set, a shape or a bound are not looked at; reductions' operands are.
    DecisionVarCollector none;
    collect_decision_vars(none, ex(placeholder("a")));
    // A placeholder alone leaves every kind empty.
    QL_CHECK(none.empty());
}

QL_TEST(problem_kept_name_index_gives_the_fresh_answers) {
    // The same sequence of additions, with one index kept in step and with a fresh index per call,
    // must accept and refuse alike, also after parts were replaced (their names must not linger).
    DecisionVar xb = var("x");
    DecisionVar xi = var("x", 0, DecisionVarKind::Integer);
    std::vector<ProblemItem> items = {
        ProblemItem(ex(xb)),
        build_constraint("c", ConstraintSense::Equal, ex(xb), integer_lit(1), {}).value(),
        // x as an integer clashes with the objective and with "c" ...
        build_custom_penalty_term("t", ex(xi), {}).value(),
        // ... then the objective and "c" let go of it ...
        ProblemItem(ex(var("y"))),
        build_constraint("c", ConstraintSense::Equal, ex(var("y")), integer_lit(1), {}).value(),
        // ... and it is accepted.
        build_custom_penalty_term("t", ex(xi), {}).value(),
        build_constraint("d", ConstraintSense::Equal, ex(xb), integer_lit(1), {}).value(),
        build_constraint("d", ConstraintSense::Equal, add_of({ex(var("y")), ex(placeholder("x"))}), integer_lit(1), {})
            .value(),
    };
    Problem plain = new_problem("p");
    Problem kept = new_problem("p");
    // The index is built over the problem it tracks and passed to each addition, so it stays in
    // step.
    ProblemNameIndex index(kept);
    std::vector<std::string> outcomes;
    for (const ProblemItem& item : items) {
        Status a = add_to_problem(plain, item);
        Status b = add_to_problem(kept, item, &index);
        // Each item is added to both problems, and the two answers must match step by step.
        QL_CHECK_EQ(failure_text(a), failure_text(b));
        outcomes.push_back(failure_text(b));
    }
    const std::string dup = "Duplicated name -- different variables share the same name(s): x";
    // Items 3, 7 and 8 are refused. Item 3's integer x meets the binary x still held by the
    // objective and "c". Item 7's binary x meets the integer x in "t". Item 8's placeholder x
    // meets that integer x too.
    QL_CHECK(outcomes == (std::vector<std::string>{"ok", "ok", dup, "ok", "ok", "ok", dup, dup}));
}
