// Element sets, subscript flattening, array lengths and the shared modelling messages, checked on model
// records directly (structural equality is what the rest of the system compares them by).
#include <string>
#include <vector>

#include "check.hpp"
#include "records.hpp"
#include "model/expression/array_length.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/element_set.hpp"
#include "model/expression/equality.hpp"
#include "model/problem/problem_messages.hpp"
#include "model/expression/subscript.hpp"

using namespace quenlith::model;
using namespace quenlith::test;

namespace {




}  // namespace

// The inner subscript is turned back into a subscripted variable and indexed again by j. The
// expected result is the flat subscript A[i, j]: equality and hash both match it.
QL_TEST(operand_nested_subscript_equals_flat_subscript) {
    Placeholder a = placeholder("A", 2);
    Expression i = Expression::make(placeholder("i", 0));
    Expression j = Expression::make(placeholder("j", 0));
    Subscript inner = subscript_of(a, {i});
    // The inner subscript gets a latex here so the check below can show that the flattened result
    // does not carry it over.
    inner.latex = "S";
    Subscript nested =
        new_subscript(subscript_to_subscripted_variable(inner).value(), {j}).value();
    Subscript flat = subscript_of(a, {i, j});
    QL_CHECK(eq_subscript(nested, flat));
    QL_CHECK(!nested.latex.has_value());
    // The flattened subscript holds the placeholder alternative (index 0), not the inner
    // subscript.
    QL_CHECK_EQ(nested.variable.index(), std::size_t{0});
    // A has two axes and i and j together fill both of them, so no axis is left.
    QL_CHECK_EQ(nested.ndim, std::uint64_t{0});
    QL_CHECK_EQ(hash_subscript(nested), hash_subscript(flat));
}

// A plain number used as a set reads as a range starting at 0. So the set 10 equals the range 0 to
// 10 in both equality and hash.
QL_TEST(operand_element_of_number_equals_element_of_range) {
    Element by_end = element("i", expression_to_belong_to(integer_lit(10)).value());
    Element by_range = element("i", new_range(integer_lit(0), integer_lit(10)).value());
    QL_CHECK(eq_element(by_end, by_range));
    QL_CHECK_EQ(hash_element(by_end), hash_element(by_range));
    // The same end with start 1 is a different set, so equality must fail.
    Element other = element("i", new_range(integer_lit(1), integer_lit(10)).value());
    QL_CHECK(!eq_element(by_end, other));
}

// A scalar placeholder, the same placeholder as an expression, a scalar element and a fully
// indexed subscript all become the Range alternative (index 0).
QL_TEST(operand_scalar_sources_become_ranges) {
    Placeholder n = placeholder("N", 0);
    BelongTo from_placeholder = placeholder_to_belong_to(n).value();
    BelongTo from_expression = expression_to_belong_to(Expression::make(n)).value();
    QL_CHECK_EQ(from_placeholder.index(), std::size_t{0});
    QL_CHECK(eq_range(std::get<Range>(from_placeholder), std::get<Range>(from_expression)));

    // The element i comes from a Range, and its own set is the range that ends at i itself, not a
    // copy of N.
    Element i = element("i", from_placeholder);
    BelongTo from_element = element_to_belong_to(i).value();
    QL_CHECK_EQ(from_element.index(), std::size_t{0});
    QL_CHECK(eq_expression(std::get<Range>(from_element).end, Expression::make(i)));

    Subscript c_i = subscript_of(placeholder("c", 1), {Expression::make(i)});
    BelongTo from_subscript = subscript_to_belong_to(c_i).value();
    QL_CHECK_EQ(from_subscript.index(), std::size_t{0});
}

// Array sources keep their variant: a placeholder is index 1, an element is index 2 and a
// subscript is index 3.
QL_TEST(operand_array_sources_keep_their_variant) {
    Placeholder a = placeholder("A", 2);
    BelongTo p = placeholder_to_belong_to(a).value();
    QL_CHECK_EQ(p.index(), std::size_t{1});
    // An element over the two-axis A takes one axis, so it has ndim 1.
    Element e = element("e", p);
    QL_CHECK_EQ(e.ndim, std::uint64_t{1});
    BelongTo by_element = element_to_belong_to(e).value();
    QL_CHECK_EQ(by_element.index(), std::size_t{2});
    // An element over e, which has one axis left, has none left.
    QL_CHECK_EQ(element("f", by_element).ndim, std::uint64_t{0});
    // A[0] leaves one axis, so an element over it has ndim 0.
    BelongTo by_subscript = subscript_to_belong_to(subscript_of(a, {integer_lit(0)})).value();
    QL_CHECK_EQ(by_subscript.index(), std::size_t{3});
    QL_CHECK_EQ(element("g", by_subscript).ndim, std::uint64_t{0});
}

// A subscript of a decision variable cannot serve as a set, and it is refused with a Modeling
// error.
QL_TEST(operand_subscripted_decision_variable_is_no_set) {
    DecisionVar x{"x", {integer_lit(2), integer_lit(3)}, zero_bound(), one_bound(), std::nullopt, std::nullopt,
                  DecisionVarKind::Binary};
    Subscript x0 = new_subscript(decision_var_to_subscripted_variable(x).value(), {integer_lit(0)}).value();
    auto r = subscript_to_belong_to(x0);
    QL_CHECK(!r.ok());
    QL_CHECK(r.error().kind == ErrorKind::Modeling);
}

// Start and end are compared as numbers: float 1.0 against integer 1 counts as equal and gives a
// Value error.
QL_TEST(operand_range_checks) {
    auto equal = new_range(float_lit(1.0), integer_lit(1));
    QL_CHECK(!equal.ok() && equal.error().kind == ErrorKind::Value);
    QL_CHECK_EQ(equal.error().message, std::string("`Range.start` (= 1) is equal to `Range.end` (= 1)"));
    auto larger = new_range(integer_lit(5), integer_lit(3));
    QL_CHECK_EQ(larger.error().message, std::string("`Range.start` (= 5) is larger than `Range.end` (= 3)"));
    // A NaN start compares neither equal to nor larger than the end, so the range is accepted. A
    // placeholder start is not a literal, so it is not compared.
    QL_CHECK(new_range(float_lit(0.0 / 0.0), integer_lit(0)).ok());
    QL_CHECK(new_range(Expression::make(placeholder("N", 0)), integer_lit(0)).ok());
    // The wrapped integer comparison: the most negative start is below every end.
    QL_CHECK(new_range(integer_lit(INT64_MIN), integer_lit(INT64_MAX)).ok());
}

// A scalar placeholder has no axes to measure, so it is refused.
QL_TEST(operand_array_length_targets) {
    QL_CHECK_EQ(placeholder_to_array_target(placeholder("N", 0)).error().message,
                std::string("the placeholder N is a scalar"));
    Placeholder b = placeholder("b", 3);
    ArrayLengthTarget t = placeholder_to_array_target(b).value();
    // b has three axes, numbered 0 to 2, so axis 3 is out of bounds.
    QL_CHECK_EQ(array_target_ndim(t), std::uint64_t{3});
    QL_CHECK_EQ(new_array_length(t, 3, std::nullopt, std::nullopt).error().message,
                std::string("axis 3 is out of bounds for the axis of the array b"));
    // Latex and description do not take part in equality, and the plain constructor leaves both of
    // them empty.
    ArrayLength with_latex = new_array_length(t, 2, std::string("n"), std::string("d")).value();
    ArrayLength plain = placeholder_len_at(b, 2).value();
    QL_CHECK(eq_array_length(with_latex, plain));
    QL_CHECK(!plain.latex && !plain.description);
    // The range built from an array length starts at zero.
    BelongTo r = range_from_array_length(plain).value();
    QL_CHECK(is_zero(std::get<Range>(r).start));
}

// Names are joined with ", ". The one-list form of the forall error keeps the single-line "--"
// message, while the two-list form starts with "Invalid forall:".
QL_TEST(operand_shared_modelling_messages) {
    QL_CHECK_EQ(duplicated_name_error({"x", "y"}).message,
                std::string("Duplicated name -- different variables share the same name(s): x, y"));
    QL_CHECK(duplicated_name_error({"x"}).kind == ErrorKind::Modeling);
    QL_CHECK_EQ(format_forall_error(std::vector<std::string>{"i", "j"}).message,
                std::string("Invalid forall -- Elements in forall list are already associated with operators in the "
                            "expression: i, j"));
    QL_CHECK_EQ(format_forall_error({}, {"i"}).message,
                std::string("Invalid forall:\nExpression contained elements not used in the forall list or any "
                            "operator: i"));
    // When both lists are given, the unused-element line comes before the forall-list line.
    QL_CHECK_EQ(format_forall_error({"k"}, {"i", "j"}).message,
                std::string("Invalid forall:\nExpression contained elements not used in the forall list or any "
                            "operator: i, j\nForall list contained elements not in expression or already "
                            "associated with operators: k"));
    // With both lists empty, only the header line remains.
    QL_CHECK_EQ(format_forall_error(std::vector<std::string>{}, std::vector<std::string>{}).message,
                std::string("Invalid forall:"));
}
