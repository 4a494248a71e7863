#pragma once
// One printer for the three text forms of every expression and condition.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/expression/expression.hpp"

namespace quenlith::model {

enum class PrintMode : std::uint8_t { Plain = 0, Repr = 1, Latex = 2 };

// The text of a node as its own class prints it (__str__, __repr__, the LaTeX of _repr_latex_): the
// node itself is never parenthesised, and in Latex mode a user LaTeX text set on it wins.
std::string print_entry(const Expression& e, PrintMode mode);
std::string print_condition_entry(const ConditionalExpr& c, PrintMode mode);
// The text of the Range class.
std::string print_range(const Range& r, PrintMode mode);

// A node's text where a message or another text quotes it (its root compared with itself, so a root
// power or modulo is parenthesised).
std::string to_plain_string(const Expression& e);
void fmt_expression(std::string& out, const Expression& e);
// The user LaTeX text of the node when set, else the printer's LaTeX text.
std::string to_latex_expression(const Expression& e);
std::string to_str_condition(const ConditionalExpr& c);
std::string to_latex_condition(const ConditionalExpr& c);

// A subscript in messages: the variable's name, "[", the subscripts in plain form joined by ", ", "]".
std::string fmt_subscript(const Subscript& s);
// Free text escaped for LaTeX.
std::string escape_latex(std::string_view text);

}  // namespace quenlith::model
