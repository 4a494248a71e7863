#include "model/print/layout.hpp"

#include "model/expression/arithmetic.hpp"
#include "model/print/printer.hpp"

namespace quenlith::model {

std::string bound_to_latex(const DecisionVarBound& b) {
    switch (b.index()) {
    case kBoundExpression: return to_latex_expression(std::get<kBoundExpression>(b));
    case kBoundPlaceholder: return to_latex_placeholder(std::get<kBoundPlaceholder>(b));
    default: return to_latex_subscript(*std::get<kBoundSubscript>(b));
    }
}

void fmt_forall_item(std::string& out, const Element& element, const std::optional<ConditionalExpr>& condition) {
    if (!condition) {
        out += to_str_element(element);
        return;
    }
    out += '(';
    out += element.name;
    out += ", ";
    out += to_str_condition(*condition);
    out += ')';
}

void print_forall_item(std::string& out, const Element& element, const std::optional<ConditionalExpr>& condition) {
    const std::string e = to_latex_element(element);
    std::string set;
    const BelongTo& b = element.belong_to;
    switch (b.index()) {
    case kBelongToRange: {
        const Range& r = std::get<kBelongToRange>(b);
        set = "\\left\\{";
        set += to_latex_expression(r.start);
        set += ",\\ldots,";
        set += to_latex_expression(subtract(r.end, integer_lit(1)));
        set += "\\right\\}";
        break;
    }
    case kBelongToPlaceholder: set = to_latex_placeholder(std::get<kBelongToPlaceholder>(b)); break;
    case kBelongToElement: set = to_latex_element(*std::get<kBelongToElement>(b)); break;
    default: set = to_latex_subscript(*std::get<kBelongToSubscript>(b)); break;
    }
    out += "\\forall ";
    out += e;
    if (!condition) {
        out += " \\in ";
        out += set;
        return;
    }
    out += " \\in \\left\\{";
    out += e;
    out += " \\in ";
    out += set;
    out += " \\mid ";
    out += to_latex_condition(*condition);
    out += " \\right\\}";
}

std::string print_decision_var_declaration(const DecisionVar& v) {
    static const char* const kWords[] = {"binary", "integer", "continuous", "semi-integer", "semi-continuous"};
    const auto k = static_cast<std::size_t>(v.kind);
    std::string out = "& ";
    out += v.latex ? *v.latex : v.name;
    out += " & ";
    out += std::to_string(v.shape.size());
    out += "\\text{-dim ";
    out += k < 5 ? kWords[k] : kWords[0];
    out += " variable}";
    if (v.description) {
        out += "& \\text{";
        out += *v.description;
        out += '}';
    }
    if (v.kind != DecisionVarKind::Binary) {
        out += "\\\\ & & \\text{lower bound: }";
        out += bound_to_latex(v.lower_bound);
        out += " & \\\\ & & \\text{upper bound: }";
        out += bound_to_latex(v.upper_bound);
        out += " & ";
    }
    out += "\\\\";
    return out;
}

std::string escape_latex(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Multi-byte UTF-8 sequences never contain these ASCII bytes, so a byte walk is a character walk.
    for (char ch : text) {
        switch (ch) {
        case '#': out += "\\#"; break;
        case '$': out += "\\$"; break;
        case '%': out += "\\%"; break;
        case '&': out += "\\&"; break;
        case '_': out += "\\_"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '~': out += "\\textasciitilde{}"; break;
        case '^': out += "\\textasciicircum{}"; break;
        case '\\': out += "\\textbackslash{}"; break;
        default: out += ch; break;
        }
    }
    return out;
}

}  // namespace quenlith::model
