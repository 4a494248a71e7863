#pragma once
// The pieces of a problem's LaTeX and plain layout built from expression texts: forall lists, the
// rows of the variable table with their bounds, and escaping of free text.
#include <optional>
#include <string>
#include <string_view>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// Every text here is a recursion error when a tree in it is too deep to print, never a shortened text.

// An Expression bound: to_latex_expression; a Placeholder bound: its user LaTeX text or name; a
// Subscript bound: its LaTeX.
Result<std::string> bound_to_latex(const DecisionVarBound& b);

// ---- forall lists ----------------------------------------------------------------------------------
// One entry of a forall list: an element with an optional condition.
// Plain: the element's name, or "(" + name + ", " + condition + ")".
Status fmt_forall_item(std::string& out, const Element& element, const std::optional<ConditionalExpr>& condition);
// LaTeX: "\forall i \in S", or with a condition "\forall i \in \left\{i \in S \mid cond \right\}".
Status print_forall_item(std::string& out, const Element& element, const std::optional<ConditionalExpr>& condition);

// Any list whose items have the fields `element` and `condition`.
template <class Items>
Status fmt_forall_list(std::string& out, const Items& items) {
    out += '[';
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ", ";
        first = false;
        QL_TRY(fmt_forall_item(out, *item.element, item.condition));
    }
    out += ']';
    return ok_status();
}
template <class Items>
Result<std::string> print_forall_list(const Items& items) {
    std::string out;
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ' ';
        first = false;
        QL_TRY(print_forall_item(out, *item.element, item.condition));
    }
    return out;
}

// One row of the variable table in a problem's LaTeX; its description keeps the user's TeX, with every
// "%", "&" and "#" that no backslash escapes escaped and each run of white space that holds a line
// break written as one space.
Result<std::string> print_decision_var_declaration(const DecisionVar& v);

// Free text escaped for LaTeX (# $ % & _ { } ~ ^ and backslash).
std::string escape_latex(std::string_view text);

}  // namespace quenlith::model
