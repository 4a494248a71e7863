/*
 * Renders constraints, penalty terms and problems as text and LaTeX. Each formula is printed
 * first, and any print error is passed up through QL_TRY before the text is assembled. text_form
 * and latex_row wrap a formula with its name and forall list, and framed puts a single row in
 * display math. problem_latex stacks its rows in map order and ends with the declarations of the
 * decision variables found in all parts.
 */
#include "model/problem/problem_layout.hpp"

#include "model/analysis/decision_var_collector.hpp"
#include "model/print/layout.hpp"
#include "model/print/printer.hpp"

namespace quenlith::model {

namespace {

// Name, formula and forall list: the parts that constraints and penalty terms share.
Result<std::string> text_form(const char* class_name, const std::string& name, const std::string& formula,
                              const ForallList& forall) {
    std::string out = class_name;
    out += "(name=\"";
    out += name;
    out += "\", expression=";
    out += formula;
    // An empty forall list leaves out the whole forall part, e.g. Constraint(name="c",
    // expression=x <= 3).
    if (!forall.empty()) {
        out += ", forall=";
        QL_TRY(fmt_forall_list(out, forall));
    }
    out += ')';
    return out;
}

Result<std::string> latex_row(const std::string& name, const std::string& formula, const ForallList& forall) {
    // The leading " & " leaves the label column empty; the name is escaped here, unlike in the
    // text form.
    std::string out = " & \\text{";
    out += escape_latex(name);
    out += "} & \\displaystyle ";
    out += formula;
    out += " & ";
    // The quantifier column is always filled from print_forall_list, whatever the list holds.
    QL_TRY_ASSIGN(std::string quantifiers, print_forall_list(forall));
    out += quantifiers;
    out += " \\\\";
    return out;
}

// Display math, like a problem's and every expression's LaTeX: tools that follow the display
// convention of `_repr_latex_` would otherwise set the array outside math mode.
std::string framed(const std::string& row) { return "$$\\begin{array}{cccc}\n" + row + "\n\\end{array}$$"; }

}  // namespace

Result<std::string> constraint_text(const Constraint& c) {
    QL_TRY_ASSIGN(std::string formula, try_print_condition_entry(rebuild_comparison(c), PrintMode::Plain));
    return text_form("Constraint", c.name, formula, c.forall);
}

Result<std::string> custom_penalty_term_text(const CustomPenaltyTerm& t) {
    QL_TRY_ASSIGN(std::string formula, try_to_plain_string(t.expression));
    return text_form("CustomPenaltyTerm", t.name, formula, t.forall);
}

Result<std::string> constraint_latex_row(const Constraint& c) {
    // The rebuilt comparison carries no LaTeX text of its own, so this is always the printer's form.
    QL_TRY_ASSIGN(std::string formula, try_print_condition_entry(rebuild_comparison(c), PrintMode::Latex));
    return latex_row(c.name, formula, c.forall);
}

Result<std::string> penalty_latex_row(const CustomPenaltyTerm& t) {
    QL_TRY_ASSIGN(std::string formula, try_to_latex_expression(t.expression));
    return latex_row(t.name, formula, t.forall);
}

Result<std::string> constraint_latex(const Constraint& c) {
    QL_TRY_ASSIGN(std::string row, constraint_latex_row(c));
    return framed(row);
}

Result<std::string> custom_penalty_term_latex(const CustomPenaltyTerm& t) {
    QL_TRY_ASSIGN(std::string row, penalty_latex_row(t));
    return framed(row);
}

Result<std::string> problem_latex(const Problem& p) {
    // Unlike framed, no newline follows the array opening here.
    std::string out = "$$\\begin{array}{cccc}";
    out += "\\text{Problem:} & \\text{";
    out += escape_latex(p.name);
    // The title row fills only the first two columns and leaves the other two empty.
    out += "} & & \\\\";
    // The objective goes in the third column, after two empty cells.
    out += p.sense == ProblemSense::Maximize ? "& & \\max" : "& & \\min";
    out += " \\quad \\displaystyle ";
    QL_TRY_ASSIGN(std::string objective, try_to_latex_expression(p.objective));
    out += objective;
    out += " & \\\\";
    // The "s.t." heading and the penalty heading below appear only when their maps are non-empty.
    if (!p.constraints.empty()) {
        out += "\\text{s.t.} & & & \\\\";
        for (const auto& [key, c] : p.constraints) {
            QL_TRY_ASSIGN(std::string row, constraint_latex_row(c));
            out += row;
        }
    }
    if (!p.custom_penalty_terms.empty()) {
        out += "\\text{penalty terms} & & & \\\\";
        for (const auto& [key, t] : p.custom_penalty_terms) {
            QL_TRY_ASSIGN(std::string row, penalty_latex_row(t));
            out += row;
        }
    }
    // Each variable is declared once, by kind, then by dimension count and name; forall lists are not
    // looked into.
    DecisionVarCollector vars;
    collect_decision_vars(vars, p.objective);
    for (const auto& [key, c] : p.constraints) {
        collect_decision_vars(vars, c.left);
        collect_decision_vars(vars, c.right);
    }
    for (const auto& [key, t] : p.custom_penalty_terms) collect_decision_vars(vars, t.expression);
    // The "where" heading is written only if some variable was found; otherwise the loops below
    // add nothing.
    if (!vars.empty()) out += "\\text{where} & & & \\\\";
    for (const auto& set : vars.by_kind)
        for (const auto& [key, v] : set) {
            // A failed declaration aborts the whole layout, just as a failed row does.
            QL_TRY_ASSIGN(std::string row, print_decision_var_declaration(v));
            out += row;
        }
    out += "\\end{array}$$";
    return out;
}

}  // namespace quenlith::model
