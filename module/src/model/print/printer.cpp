// Placeholder implementation until the printer lands: names and numbers only.
#include "model/print/printer.hpp"

namespace quenlith::model {

namespace {
std::string name_of(const Expression& e) {
    switch (e.variant()) {
    case Expression::NumberLit: return numeric_value_to_string(e.get<NumericValue>());
    case Expression::Placeholder: return e.get<Placeholder>().name;
    case Expression::Element: return e.get<Element>().name;
    case Expression::DecisionVar: return e.get<DecisionVar>().name;
    default: return "<expr>";
    }
}
}  // namespace

std::string print_entry(const Expression& e, PrintMode) { return name_of(e); }
std::string print_condition_entry(const ConditionalExpr&, PrintMode) { return "<cond>"; }
std::string print_range(const Range&, PrintMode) { return "<range>"; }
std::string to_plain_string(const Expression& e) { return name_of(e); }
void fmt_expression(std::string& out, const Expression& e) { out += to_plain_string(e); }
std::string to_latex_expression(const Expression& e) { return name_of(e); }
std::string to_str_condition(const ConditionalExpr&) { return "<cond>"; }
std::string to_latex_condition(const ConditionalExpr&) { return "<cond>"; }
std::string fmt_subscript(const Subscript&) { return "<subscript>"; }
std::string escape_latex(std::string_view t) { return std::string(t); }

}  // namespace quenlith::model
