// The tree collectors behind a problem's duplicated-name check and its variable declarations, checked on
// model records (their Python faces come with problems; extract_variables is tested from Python).
#include <string>
#include <vector>

#include "check.hpp"
#include "model/analysis/decision_var_collector.hpp"
#include "model/analysis/operand_collector.hpp"
#include "model/analysis/variable_collector.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/reduction.hpp"
#include "model/expression/subscript.hpp"

using namespace quenlith::model;

namespace {

// The second field is left empty and ndim defaults to 0, so holder("a") and holder("a", 2) differ
// only in their dimension count.
Placeholder holder(const std::string& name, std::uint64_t ndim = 0, OptText latex = std::nullopt) {
    return Placeholder{name, std::nullopt, std::move(latex), ndim};
}
// Two elements of one name built with different ends, such as 3 and 4, get different Range sets,
// which the duplicate table counts as a clash.
Element range_element(const std::string& name, std::int64_t end) {
    return Element{name, BelongTo(Range{integer_lit(0), integer_lit(end)}), std::nullopt, std::nullopt, 0};
}
// The set can be a placeholder, and the operand collector then records that placeholder instead of
// the element.
Element element_over(const std::string& name, BelongTo set) {
    return Element{name, std::move(set), std::nullopt, std::nullopt, 0};
}
// The shape is ndim copies of the literal 10, so a variable's stored record depends only on name,
// ndim and kind; the kind picks its bucket in DecisionVarCollector::by_kind.
DecisionVar var(DecisionVarKind kind, const std::string& name, std::size_t ndim = 0) {
    return DecisionVar{name, std::vector<Expression>(ndim, integer_lit(10)), zero_bound(), one_bound(),
                       std::nullopt, std::nullopt, kind};
}
DecisionVar binary(const std::string& name, std::size_t ndim = 0) { return var(DecisionVarKind::Binary, name, ndim); }
Expression ex(Placeholder p) { return Expression::make(std::move(p)); }
Expression ex(Element e) { return Expression::make(std::move(e)); }
Expression ex(DecisionVar v) { return Expression::make(std::move(v)); }
// Both steps return results and .value() is taken on each, so callers must pass a subscript count
// the variable accepts.
Expression at(DecisionVar v, std::vector<Expression> subs) {
    SubscriptedVariable variable = decision_var_to_subscripted_variable(std::move(v)).value();
    return Expression::make(new_subscript(std::move(variable), std::move(subs)).value());
}
// An Add node here serves only as a container, putting several operands into one tree.
Expression add_of(std::vector<Expression> terms) {
    return Expression::make(CommutativeOp{TermList(std::move(terms)), std::nullopt, CommutativeOpKind::Add});
}
Expression sum_over(const Element& e, Expression operand) {
    return new_sum_op(Index(IndexItem{e, std::nullopt}), std::move(operand)).value();
}
// Operands from every expression go into one map in order, and since the first record of a name is
// kept, earlier expressions win.
OperandsByName known_of(std::vector<Expression> exprs) {
    OperandsByName map;
    for (const Expression& e : exprs) collect_operands_by_name(map, e);
    return map;
}
// A nullopt result, meaning no clash, becomes an empty vector so rows can expect {}.
std::vector<std::string> names(std::optional<std::vector<std::string>> found) {
    return found ? *found : std::vector<std::string>{};
}

}  // namespace

// Each row lists known operands, an added expression, and the names find_duplicated_names should
// report. The rows show which pairs of records with one name count as a clash: a placeholder
// against a variable, a different ndim, a binary against an integer kind, and two elements over
// different sets. A latex difference, an exact repeat, and an element against a placeholder do not
// clash. Names come back once each, in the order first met in the added expression.
QL_TEST(analysis_duplicated_names_table) {
    struct Row {
        const char* what;
        std::vector<Expression> known;
        Expression added;
        std::vector<std::string> expected;
    };
    Row rows[] = {
        {"placeholder against variable", {ex(holder("a"))}, ex(binary("a")), {"a"}},
        {"element never clashes with a placeholder", {ex(holder("a"))}, ex(range_element("a", 3)), {}},
        {"placeholder with another ndim", {ex(holder("a"))}, ex(holder("a", 2)), {"a"}},
        {"placeholder with another latex", {ex(holder("a"))}, ex(holder("a", 0, "A")), {}},
        {"two elements of one name, different sets", {},
         add_of({ex(range_element("i", 3)), ex(range_element("i", 4))}), {"i"}},
        {"binary and integer variable of one name", {ex(binary("x"))}, ex(var(DecisionVarKind::Integer, "x")), {"x"}},
        {"the same variable twice", {ex(binary("x"))}, add_of({ex(binary("x")), ex(binary("x"))}), {}},
        {"a clash inside a variable's shape", {ex(holder("n"))},
         ex(DecisionVar{"y", {ex(holder("n", 1))}, zero_bound(), one_bound(), std::nullopt, std::nullopt,
                        DecisionVarKind::Binary}),
         {"n"}},
        {"names in the order found", {ex(holder("b")), ex(holder("a"))},
         add_of({ex(binary("a")), ex(binary("b")), ex(binary("a"))}), {"a", "b"}},
    };
    // A failing row is reported under its label, and the loop goes on through the remaining rows.
    for (Row& row : rows) {
        auto found = names(find_duplicated_names(known_of(row.known), row.added));
        if (found != row.expected) quenlith::test::report_failure(__FILE__, __LINE__, row.what);
    }
}

QL_TEST(analysis_operands_by_name_keeps_the_first) {
    // Both placeholders are named a, and only the first one, with ndim 0, stays in the map.
    OperandsByName map = known_of({add_of({ex(holder("a")), ex(holder("a", 2))})});
    QL_CHECK(map.size() == 1);
    QL_CHECK(std::get<Placeholder>(map.at("a")).ndim == 0);
    // An element is not stored, but the placeholder of its set is.
    OperandsByName from_element = known_of({ex(element_over("i", BelongTo(holder("n", 1))))});
    // A size of 1 with "n" present means the element "i" itself has no entry.
    QL_CHECK(from_element.size() == 1 && from_element.count("n") == 1);
}

// The expected order y, x, z is not alphabetical, so the key within a kind is not the name alone;
// here it follows the dimension counts 0, 1, 2. x appears twice with different subscripts but is
// stored once.
QL_TEST(analysis_decision_vars_sorted_per_kind) {
    Element i = range_element("i", 10), j = range_element("j", 10), k = range_element("k", 10);
    DecisionVarCollector c;
    collect_decision_vars(c, add_of({at(binary("x", 1), {ex(i)}), ex(binary("y")), at(binary("z", 2), {ex(j), ex(k)}),
                                     ex(var(DecisionVarKind::SemiContinuous, "s")), at(binary("x", 1), {ex(j)})}));
    std::vector<std::string> order;
    // Only the stored variable's name is read; the map key is ignored.
    for (const auto& [key, v] : c.by_kind[0]) order.push_back(v.name);
    QL_CHECK((order == std::vector<std::string>{"y", "x", "z"}));
    // s lands alone in bucket 4, and bucket 1 stays empty because no variable here has that kind.
    QL_CHECK(c.by_kind[4].size() == 1 && c.by_kind[1].empty());
    // A prefix sorts first; the first of two variables of one key stays.
    DecisionVarCollector d;
    DecisionVar first = binary("ab");
    first.description = "first";
    insert_decision_var(d, binary("abc"));
    // This "ab" carries a description, so the later plain "ab" can be told apart from it.
    insert_decision_var(d, first);
    insert_decision_var(d, binary("ab"));
    // "ab" sorts before "abc", which was inserted first.
    QL_CHECK(d.by_kind[0].begin()->second.name == "ab");
    QL_CHECK(d.by_kind[0].begin()->second.description == OptText("first"));
}

QL_TEST(analysis_variables_in_first_visit_order) {
    Placeholder n = holder("n");
    Element i = element_over("i", BelongTo(n));
    DecisionVar x = DecisionVar{"x", {ex(n)}, zero_bound(), one_bound(), std::nullopt, std::nullopt,
                                DecisionVarKind::Binary};
    VariableCollector c;
    // Both i's set and x's shape contain n, yet it appears once. The order shows the index element
    // is visited before the operand it scopes, and n is reached through i before x.
    collect_variables(c, sum_over(i, at(x, {ex(i)})));
    const auto& got = c.entries();
    QL_CHECK(got.size() == 3);
    QL_CHECK(got[0].get<Element>().name == "i");
    QL_CHECK(got[1].get<Placeholder>().name == "n");
    QL_CHECK(got[2].get<DecisionVar>().name == "x");
}

QL_TEST(analysis_collectors_walk_deep_trees) {
    // A chain of 200,000 nested unary nodes: every collector walks it on its own stack.
    Expression e = ex(holder("p"));
    // Each pass wraps the previous expression in an Abs node, and .value() takes it as given that
    // Abs accepts any operand.
    for (int k = 0; k < 200000; ++k) e = Expression::make(check_unary_operand(UnaryOpKind::Abs, e).value());
    VariableCollector v;
    collect_variables(v, e);
    // The Abs nodes add no entries, leaving only p.
    QL_CHECK(v.entries().size() == 1);
    // With an empty known map and a single name in the tree, nothing can clash, so the result is
    // nullopt.
    QL_CHECK(!find_duplicated_names({}, e));
    DecisionVarCollector d;
    collect_decision_vars(d, e);
    QL_CHECK(d.by_kind[0].empty());
}
