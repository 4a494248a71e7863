#pragma once
// One printer for the three text forms of every expression and condition: plain text (__str__ and
// messages), the constructor-like representation (__repr__) and LaTeX. One print context, one
// parenthesis rule for all three modes; every rendering appends into a single growing buffer.
// Names: `fmt_` gives the plain text that messages quote (appended to `out`, or returned); `print_`
// renders in a given PrintMode; `to_` returns one fixed form (plain, str or LaTeX) as a new string.
// The pieces of a problem's LaTeX layout (forall lists, variable rows, escaping) are in layout.hpp.
#include <cstdint>
#include <string>
#include <vector>

#include "model/expression/expression.hpp"

namespace quenlith::model {

enum class PrintMode : std::uint8_t { Plain = 0, Repr = 1, Latex = 2 };

// What a node reports to the parenthesis rule: its variant number (10 for a comparison, 11 for a
// logical node) and its kind where it has one (decision variables, unary, binary, commutative,
// reduction, comparison and logical nodes), else 0.
struct PrecedencePair {
    std::uint8_t cls = 0;
    std::uint8_t kind = 0;
};
PrecedencePair precedence_class(const Expression& e);
PrecedencePair precedence_class(const ConditionalExpr& c);

// ---- entries of the classes' own texts --------------------------------------------------------------
// The text of a node as its own class prints it (__str__, __repr__, the LaTeX of _repr_latex_): the
// node itself is never parenthesised, and in Latex mode a user LaTeX text set on it wins.
// The try_ forms report a tree too deep to walk as a recursion error; the plain forms give the text
// written up to that point instead (good enough inside a message, never a crash).
Result<std::string> try_print_entry(const Expression& e, PrintMode mode);
Result<std::string> try_print_condition_entry(const ConditionalExpr& c, PrintMode mode);
std::string print_entry(const Expression& e, PrintMode mode);

// The text of the Range class: Plain "[start..end)", Repr "(start, end)", each end rendered on its own
// (so a root power or modulo is parenthesised). Latex mode has no meaning for a range and gives Plain.
Result<std::string> try_print_range(const Range& r, PrintMode mode);

// Whether a number literal's LaTeX text is a math macro that only math mode can set (an infinity,
// "\infty"): the number literal class's otherwise bare _repr_latex_ frames such a text.
bool number_latex_needs_math(NumericValue v);

// ---- texts quoted inside other texts ---------------------------------------------------------------
// A node's plain text where a message or another text quotes it: its root is compared with itself, so
// a root power or modulo is parenthesised ("(x ** 2)").
std::string to_plain_string(const Expression& e);
// The same, but a tree too deep to print gives a recursion error instead of a shortened text.
Result<std::string> try_to_plain_string(const Expression& e);
void fmt_expression(std::string& out, const Expression& e);
// "[" + each item's fmt_expression text joined by ", " + "]".
void fmt_expression_list(std::string& out, const std::vector<Expression>& items);
// The user LaTeX text of the node when set, else the printer's LaTeX text (root compared with itself).
std::string to_latex_expression(const Expression& e);
Result<std::string> try_to_latex_expression(const Expression& e);

// Per-operand texts, used by the layout of problems, constraints and forall lists.
std::string to_str_element(const Element& e);
std::string to_latex_element(const Element& e);
std::string to_latex_placeholder(const Placeholder& p);
// A subscript's user LaTeX text when set, else its printed LaTeX; a recursion error when too deep.
Result<std::string> try_to_latex_subscript(const Subscript& s);
// A subscript in messages: the variable's name (or the text of a nested subscript), then the
// subscripts' plain texts in "[...]".
void fmt_subscript(std::string& out, const Subscript& s);
std::string fmt_subscript(const Subscript& s);

}  // namespace quenlith::model
