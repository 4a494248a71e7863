// The printer's services for the texts of constraints, penalty terms and problems (forall lists, the
// variable declaration rows, bounds, escaping) and the quoted plain texts of messages. These have no
// Python face of their own yet, so they are checked on model records directly.
#include <string>
#include <vector>

#include "check.hpp"
#include "model/expression/arithmetic.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/element_set.hpp"
#include "model/expression/subscript.hpp"
#include "model/print/layout.hpp"
#include "model/print/printer.hpp"
#include "model/problem/forall.hpp"
#include "records.hpp"

using namespace quenlith::model;
using namespace quenlith::test;

namespace {


// Checks the printer's LaTeX and plain outputs for forall lists, decision-variable declaration
// rows, variable bounds, LaTeX escaping and quoted plain expression texts, comparing each call's
// result with an exact expected string. The helpers build the records: scalar gives a
// zero-dimension placeholder expression, not_equal a NotEqual condition, and variable a
// DecisionVar with shape and both bounds set. The print_ and bound_to_latex calls return results
// read through value(). The fmt_ functions append to a caller's string, so `out` is cleared before
// each reuse, except where a prefix is kept to show the appending.
Expression scalar(const std::string& name) { return Expression::make(placeholder(name, 0)); }



// Wraps new_condition with the NotEqual kind. The LaTeX printer writes this kind as \neq and the
// plain printer as !=.
ConditionalExpr not_equal(Expression l, Expression r) {
    return new_condition(ComparisonOpKind::NotEqual, std::move(l), std::move(r));
}

// Only name, kind, shape and both bounds are set here. Tests that need a LaTeX text or a
// description set them on the returned copy.
DecisionVar variable(const std::string& name, DecisionVarKind kind, std::vector<Expression> shape,
                     DecisionVarBound lower, DecisionVarBound upper) {
    DecisionVar v;
    v.name = name;
    v.kind = kind;
    v.shape = std::move(shape);
    v.lower_bound = std::move(lower);
    v.upper_bound = std::move(upper);
    return v;
}

}  // namespace

// A range Element's end is exclusive, so the printer shows the last member as the end minus one.
QL_TEST(printer_forall_list_latex) {
    Expression n = scalar("N");
    Element i = range_element("i", integer_lit(0), n);
    Element j = range_element("j", integer_lit(0), integer_lit(10));
    Expression ei = Expression::make(i);
    // With no condition an item is written as \forall name \in set. The symbolic end N becomes N -
    // 1.
    QL_CHECK_EQ(print_forall_list(ForallList{{i, std::nullopt}}).value(), std::string("\\forall i \\in \\left\\{0,\\ldots,N - 1\\right\\}"));
    // A condition turns the set into set-builder form: the element, the range, \mid, then the
    // condition, with a blank before the closing brace.
    QL_CHECK_EQ(print_forall_list(ForallList{{i, not_equal(ei, integer_lit(0))}}).value(),
                std::string("\\forall i \\in \\left\\{i \\in \\left\\{0,\\ldots,N - 1\\right\\} \\mid i \\neq 0 \\right\\}"));
    // Items are joined by one blank; a literal end is folded.
    QL_CHECK_EQ(print_forall_list(ForallList{{i, std::nullopt}, {j, std::nullopt}}).value(),
                std::string("\\forall i \\in \\left\\{0,\\ldots,N - 1\\right\\} \\forall j \\in \\left\\{0,\\ldots,9\\right\\}"));
    // An empty list yields an empty string rather than an error or an empty pair of brackets.
    QL_CHECK_EQ(print_forall_list(ForallList{}).value(), std::string());
}

// Sets given by a placeholder, another Element or a subscript, together with the user LaTeX texts
// that override the default names.
QL_TEST(printer_forall_list_latex_sets_and_user_texts) {
    Placeholder v = placeholder("V", 1, "\\mathcal{V}");
    Placeholder m = placeholder("M", 2);
    Element k = element("k", v, "\\kappa");
    Element e = element("e", m);
    // f ranges over the Element e, and the set is written as e's name.
    Element f = element("f", Box<Element>(e));
    // M is two-dimensional, so subscripting it by r leaves one dimension, which is usable as a
    // set. It prints as M_{r}.
    Subscript row = new_subscript(placeholder_to_subscripted_variable(m).value(), {scalar("r")}).value();
    Element g = element("g", Box<Subscript>(row));
    // Unlike a reduction's LaTeX, a forall item writes a placeholder set by its user LaTeX text.
    QL_CHECK_EQ(print_forall_list(ForallList{{k, std::nullopt}}).value(), std::string("\\forall \\kappa \\in \\mathcal{V}"));
    QL_CHECK_EQ(print_forall_list(ForallList{{f, std::nullopt}}).value(), std::string("\\forall f \\in e"));
    QL_CHECK_EQ(print_forall_list(ForallList{{g, std::nullopt}}).value(), std::string("\\forall g \\in M_{r}"));
    Subscript named = row;
    // A user text on the subscript replaces the generated M_{r} wholesale.
    named.latex = "R";
    Element h = element("h", Box<Subscript>(named));
    QL_CHECK_EQ(print_forall_list(ForallList{{h, std::nullopt}}).value(), std::string("\\forall h \\in R"));
    // The range's ends are rendered on their own: a root power is enclosed, a user text is used.
    Expression a = scalar("a");
    // The start is the root power a^2 and the end is N carrying the user text \nu. The trace gives
    // \left(a^{2}\right) and \nu - 1, so the minus-one is appended after the user text.
    Element p = range_element("p", Expression::make(new_pow_op(a, integer_lit(2))), with_latex(scalar("N"), "\\nu"));
    QL_CHECK_EQ(print_forall_list(ForallList{{p, std::nullopt}}).value(),
                std::string("\\forall p \\in \\left\\{\\left(a^{2}\\right),\\ldots,\\nu - 1\\right\\}"));
    // A condition's own user text is used where the condition stands by itself.
    ConditionalExpr c = with_latex(not_equal(Expression::make(k), integer_lit(0)), "C");
    // The Element's \kappa text appears both as the quantified name and inside the set-builder.
    // The condition itself collapses to its text C.
    QL_CHECK_EQ(print_forall_list(ForallList{{k, c}}).value(),
                std::string("\\forall \\kappa \\in \\left\\{\\kappa \\in \\mathcal{V} \\mid C \\right\\}"));
}

// The plain form wraps the list in square brackets with ", " between items. An unconditioned item
// is its name; a conditioned one is (name, condition).
QL_TEST(printer_forall_list_plain) {
    Expression n = scalar("N");
    Element i = range_element("i", integer_lit(0), n);
    Element j = range_element("j", integer_lit(0), n);
    ConditionalExpr c = not_equal(Expression::make(j), Expression::make(i));
    std::string out;
    // fmt_forall_list returns a status, checked with ok(), and appends its text to out.
    QL_CHECK(fmt_forall_list(out, ForallList{{i, std::nullopt}, {j, c}}).ok());
    QL_CHECK_EQ(out, std::string("[i, (j, j != i)]"));
    // The plain text never uses a LaTeX text, and a logical condition is written whole.
    ConditionalExpr both = new_logical_condition(LogicalOpKind::And, with_latex(c, "C"),
                                                 not_equal(Expression::make(j), integer_lit(0)));
    out.clear();
    // k is given the LaTeX text \kappa, yet the plain output shows k. The And of a condition
    // carrying the text C with j != 0 is written in full with "and".
    QL_CHECK(fmt_forall_list(out, ForallList{{element("k", new_range(integer_lit(0), n).value(), "\\kappa"), std::nullopt}, {j, both}}).ok());
    QL_CHECK_EQ(out, std::string("[k, (j, j != i and j != 0)]"));
    out.clear();
    // Unlike the LaTeX form, an empty list still prints its brackets, giving "[]".
    QL_CHECK(fmt_forall_list(out, ForallList{}).ok());
    QL_CHECK_EQ(out, std::string("[]"));
}

// A row reads "& name & <count>\text{-dim <kind> variable}", where the count is the shape's
// length: {n} gives 1 and {} gives 0.
QL_TEST(printer_decision_var_declaration_rows) {
    Expression n = scalar("N");
    DecisionVar x = variable("x", DecisionVarKind::Binary, {n}, integer_lit(0), integer_lit(1));
    // The binary x with bounds 0 and 1 gets no bound rows. The integer y with bounds 0 and 10
    // below gets a lower and an upper row.
    QL_CHECK_EQ(print_decision_var_declaration(x).value(), std::string("& x & 1\\text{-dim binary variable}\\\\"));
    DecisionVar y = variable("y", DecisionVarKind::Integer, {}, integer_lit(0), integer_lit(10));
    QL_CHECK_EQ(print_decision_var_declaration(y).value(),
                std::string("& y & 0\\text{-dim integer variable}\\\\ & & \\text{lower bound: }0 & \\\\ & & "
                            "\\text{upper bound: }10 & \\\\"));
    // z copies x, so it stays a one-dimension binary variable.
    DecisionVar z = x;
    z.latex = "\\zeta";
    z.description = "a_b";  // written as given, not escaped
    // The user text \zeta replaces the name. The description adds a cell "& \text{...}" just
    // before the row end.
    QL_CHECK_EQ(print_decision_var_declaration(z).value(),
                std::string("& \\zeta & 1\\text{-dim binary variable}& \\text{a_b}\\\\"));
    const char* words[] = {"continuous", "semi-integer", "semi-continuous"};
    const DecisionVarKind kinds[] = {DecisionVarKind::Continuous, DecisionVarKind::SemiInteger,
                                     DecisionVarKind::SemiContinuous};
    // Each remaining kind word is checked once on a two-dimension variable. The lower bound -1.5
    // is enclosed as (-1.5), while the upper N + 1 is written bare.
    for (int k = 0; k < 3; ++k) {
        DecisionVar w = variable("w", kinds[k], {n, n}, float_lit(-1.5), add(n, integer_lit(1)));
        w.description = "d";
        QL_CHECK_EQ(print_decision_var_declaration(w).value(),
                    "& w & 2\\text{-dim " + std::string(words[k]) +
                        " variable}& \\text{d}\\\\ & & \\text{lower bound: }(-1.5) & \\\\ & & "
                        "\\text{upper bound: }N + 1 & \\\\");
    }
}

// A bound may be a placeholder, a subscript or an expression. Each is rendered by itself, outside
// any surrounding expression.
QL_TEST(printer_bound_to_latex) {
    Placeholder u = placeholder("U", 1);
    Placeholder ul = placeholder("U", 1, "\\bar{U}");
    Placeholder m = placeholder("M", 2);
    Subscript row = new_subscript(placeholder_to_subscripted_variable(m).value(), {scalar("r")}).value();
    QL_CHECK_EQ(bound_to_latex(DecisionVarBound(u)).value(), std::string("U"));
    // The placeholder's user text replaces its name U.
    QL_CHECK_EQ(bound_to_latex(DecisionVarBound(ul)).value(), std::string("\\bar{U}"));
    QL_CHECK_EQ(bound_to_latex(DecisionVarBound(Box<Subscript>(row))).value(), std::string("M_{r}"));
    // An expression bound is rendered on its own: a root power is enclosed; a user text wins.
    Expression pow = Expression::make(new_pow_op(scalar("a"), integer_lit(2)));
    QL_CHECK_EQ(bound_to_latex(DecisionVarBound(pow)).value(), std::string("\\left(a^{2}\\right)"));
    QL_CHECK_EQ(bound_to_latex(DecisionVarBound(with_latex(pow, "A"))).value(), std::string("A"));
    // A negative literal is enclosed: -2 gives (-2), as -1.5 did in the declaration rows.
    QL_CHECK_EQ(bound_to_latex(DecisionVarBound(integer_lit(-2))).value(), std::string("(-2)"));
}

// Each LaTeX special character gets a backslash in front. The backslash, tilde and caret become
// \textbackslash{}, \textasciitilde{} and \textasciicircum{} instead.
QL_TEST(printer_escape_latex) {
    QL_CHECK_EQ(escape_latex("a_b#c"), std::string("a\\_b\\#c"));
    QL_CHECK_EQ(escape_latex("\\"), std::string("\\textbackslash{}"));
    QL_CHECK_EQ(escape_latex("$%&{}~^"), std::string("\\$\\%\\&\\{\\}\\textasciitilde{}\\textasciicircum{}"));
    // Bytes outside ASCII pass through unchanged; only the underscore is escaped.
    QL_CHECK_EQ(escape_latex("\xC3\xA9t\xC3\xA9 x_1"), std::string("\xC3\xA9t\xC3\xA9 x\\_1"));
    // Empty input gives empty output.
    QL_CHECK_EQ(escape_latex(""), std::string());
}

// The quoting functions enclose a root power or modulo in parentheses, while print_entry in plain
// mode writes the bare text.
QL_TEST(printer_quoted_plain_texts) {
    Expression x = scalar("x");
    Expression i = scalar("i");
    Expression pow = Expression::make(new_pow_op(x, integer_lit(2)));
    // modulo returns a checked result, so its expression is read through value().
    Expression mod = modulo(x, integer_lit(2)).value();
    // A quoted root power or modulo is enclosed; the class's own text is not.
    QL_CHECK_EQ(to_plain_string(pow), std::string("(x ** 2)"));
    QL_CHECK_EQ(to_plain_string(mod), std::string("(x % 2)"));
    QL_CHECK_EQ(print_entry(pow, PrintMode::Plain), std::string("x ** 2"));
    QL_CHECK_EQ(print_entry(mod, PrintMode::Plain), std::string("x % 2"));
    // to_latex_expression encloses a root power in \left( \right) but leaves a root sum such as x
    // + 1 unenclosed.
    QL_CHECK_EQ(to_latex_expression(pow), std::string("\\left(x^{2}\\right)"));
    QL_CHECK_EQ(to_latex_expression(add(x, integer_lit(1))), std::string("x + 1"));
    std::string out;
    // Each list item is quoted on its own: the power becomes (x ** 2), while i + 1 stays bare.
    fmt_expression_list(out, {i, add(i, integer_lit(1)), pow});
    QL_CHECK_EQ(out, std::string("[i, i + 1, (x ** 2)]"));
    Placeholder a = placeholder("A", 2);
    Subscript s = new_subscript(placeholder_to_subscripted_variable(a).value(), {pow, add(i, integer_lit(1))}).value();
    // Subscripts are quoted the same way inside the brackets after the variable's name.
    QL_CHECK_EQ(fmt_subscript(s), std::string("A[(x ** 2), i + 1]"));
    // out is preset to "at " to show that fmt_expression appends after existing text instead of
    // replacing it.
    out = "at ";
    fmt_expression(out, mod);
    QL_CHECK_EQ(out, std::string("at (x % 2)"));
}
