// The converters' own model-building operations: subscripting decision variables with an element or
// with expressions (checks in the order subscripts, shape, count), and elements named by borrowed text.
#include <string>
#include <vector>

#include "check.hpp"
#include "dataset/model_building.hpp"
#include "records.hpp"

using namespace quenlith::test;
using quenlith::dataset::new_element_from_text;
using quenlith::dataset::subscript_decision_var;
using quenlith::dataset::subscript_decision_var_with_elements;

namespace {

// Gives "<ok>" on success, so a case that was wrongly accepted fails the string comparison and
// reports that text.
std::string error_of(const Result<Subscript>& r) { return r.ok() ? "<ok>" : r.error().message; }

}  // namespace

QL_TEST(model_building_subscript_decision_var_with_elements) {
    const Expression n = ex(placeholder("N"));
    const DecisionVar x = binary_var("x", {n});
    // A range element over 0..N is scalar, so it can stand as exactly one subscript.
    const Element i = range_element("i", integer_lit(0), n);
    auto s = subscript_decision_var_with_elements(x, i);
    QL_CHECK(s.ok());
    // One element subscript on the one-dimensional x uses up its only dimension, leaving ndim 0;
    // that is why the conversion to an expression succeeds.
    QL_CHECK_EQ(s->ndim, 0u);
    QL_CHECK(subscript_to_expression(*s).ok());
    QL_CHECK(eq_expression(ex(Element(i)), s->subscripts.at(0)));

    // A matrix variable keeps one dimension, which the expression conversion refuses.
    auto row = subscript_decision_var_with_elements(binary_var("y", {n, n}), i);
    // The two-dimensional y minus one element subscript leaves ndim 1.
    QL_CHECK(row.ok() && row->ndim == 1 && !subscript_to_expression(*row).ok());

    struct Case {
        DecisionVar variable;
        Element index;
        std::string error;
    };
    // Belonging to a two-dimensional placeholder leaves the element with the remaining dimension,
    // so it cannot serve as a single subscript.
    const Element vector_element = element("v", BelongTo(placeholder("V", 2)));  // ndim 1
    const Case cases[] = {
        // Scalar variable: refused before the subscript is counted.
        {binary_var("s"), i, "the scalar `BinaryVar { name: s }` is not subscriptable"},
        // Non-scalar element: refused before the variable is looked at.
        {binary_var("s"), vector_element, "the dimensionality of the Element { name: v } must be zero, but is actually 1"},
    };
    for (const Case& c : cases) {
        const std::string got = error_of(subscript_decision_var_with_elements(c.variable, c.index));
        // The actual message is reported, so a failure shows what came back rather than what was
        // expected.
        if (got != c.error) report_failure(__FILE__, __LINE__, got);
    }
}

QL_TEST(model_building_subscript_decision_var) {
    const Expression n = ex(placeholder("N"));
    const DecisionVar x = binary_var("x", {n});
    auto s = subscript_decision_var(x, {integer_lit(1)});
    QL_CHECK(s.ok() && s->ndim == 0);
    struct Case {
        DecisionVar variable;
        std::vector<Expression> subscripts;
        std::string error;
    };
    // The cases pin the check order. An empty list fails first. A subscript holding a decision
    // variable is refused even on the scalar s, so that check runs before the scalar check. The
    // count is compared with the dimensionality last.
    const Case cases[] = {
        {x, {}, "the number of subscripts is zero"},
        {x, {ex(binary_var("z"))}, "a subscript contains a decision variable"},
        {binary_var("s"), {ex(binary_var("z"))}, "a subscript contains a decision variable"},
        {binary_var("s"), {integer_lit(0)}, "the scalar `BinaryVar { name: s }` is not subscriptable"},
        {x, {integer_lit(0), integer_lit(1)},
         "the number of subscripts (= 2) is greater than the dimensionality of the variable `x` (= 1)"},
    };
    for (const Case& c : cases) {
        const std::string got = error_of(subscript_decision_var(c.variable, c.subscripts));
        if (got != c.error) report_failure(__FILE__, __LINE__, got);
    }
}

QL_TEST(model_building_new_element_from_text) {
    std::string text = "ib";
    // value() assumes the range 0..N is accepted by new_range.
    const Element e = new_element_from_text(text, new_range(integer_lit(0), ex(placeholder("N"))).value(),
                                            std::string("Index"), std::nullopt);
    text[0] = 'X';  // the element owns its own copy
    QL_CHECK_EQ(e.name, std::string("ib"));
    QL_CHECK_EQ(e.ndim, 0u);
    QL_CHECK(e.description == std::optional<std::string>("Index"));
    QL_CHECK(!e.latex.has_value());
    // No description, only a LaTeX form; belonging to P (ndim 2) gives f one dimension.
    const Element f = new_element_from_text("j", BelongTo(placeholder("P", 2)), std::nullopt, std::string("j"));
    QL_CHECK(f.ndim == 1 && !f.description && f.latex == std::optional<std::string>("j"));
}
