#include "model/print/layout.hpp"

#include "model/expression/arithmetic.hpp"
#include "model/print/printer.hpp"

namespace quenlith::model {

Result<std::string> bound_to_latex(const DecisionVarBound& b) {
    switch (b.index()) {
    case kBoundExpression: return try_to_latex_expression(std::get<kBoundExpression>(b));
    case kBoundPlaceholder: return to_latex_placeholder(*std::get<kBoundPlaceholder>(b));
    default: return try_to_latex_subscript(*std::get<kBoundSubscript>(b));
    }
}

Status fmt_forall_item(std::string& out, const Element& element, const std::optional<ConditionalExpr>& condition) {
    if (!condition) {
        out += to_str_element(element);
        return ok_status();
    }
    QL_TRY_ASSIGN(std::string text, try_print_condition_entry(*condition, PrintMode::Plain));
    out += '(';
    out += element.name;
    out += ", ";
    out += text;
    out += ')';
    return ok_status();
}

namespace {

// The LaTeX of the set an element ranges over; a range is written "{start,...,end - 1}".
Result<std::string> set_latex(const BelongTo& b) {
    switch (b.index()) {
    case kBelongToRange: {
        const Range& r = std::get<kBelongToRange>(b);
        QL_TRY_ASSIGN(std::string start, try_to_latex_expression(r.start));
        QL_TRY_ASSIGN(std::string last, try_to_latex_expression(subtract(r.end, integer_lit(1))));
        return "\\left\\{" + start + ",\\ldots," + last + "\\right\\}";
    }
    case kBelongToPlaceholder: return to_latex_placeholder(*std::get<kBelongToPlaceholder>(b));
    case kBelongToElement: return to_latex_element(*std::get<kBelongToElement>(b));
    default: return try_to_latex_subscript(*std::get<kBelongToSubscript>(b));
    }
}

// A description as it stands in "\text{...}": the user's own TeX is kept, but "%" would comment out
// the rest of the table, "&" add a column and "#" read as a macro parameter, so each one that no
// backslash escapes is escaped. An odd run of backslashes before one escapes it ("\%"); an even run
// does not ("\\%" is a line break and a bare "%").
// A blank line (a multi-line Python string) would end a paragraph inside "\text", which no TeX engine
// takes, so each run of white space that holds a line break is written as one space; TeX reads a single
// line break as a space anyway, so no text it took before reads differently. Runs without a line break
// are kept as they stand.
std::string description_latex(std::string_view text) {
    const auto is_blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    std::string out;
    out.reserve(text.size());
    std::size_t backslashes = 0;  // the run of backslashes directly before the current character
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        if (is_blank(ch)) {
            std::size_t end = i;
            bool line_break = false;
            for (; end < text.size() && is_blank(text[end]); ++end) {
                line_break = line_break || text[end] == '\n' || text[end] == '\r';
            }
            if (line_break) {
                out += ' ';
            } else {
                out.append(text.substr(i, end - i));
            }
            backslashes = 0;
            i = end;
            continue;
        }
        if ((ch == '%' || ch == '&' || ch == '#') && backslashes % 2 == 0) out += '\\';
        out += ch;
        backslashes = ch == '\\' ? backslashes + 1 : 0;
        ++i;
    }
    return out;
}

}  // namespace

Status print_forall_item(std::string& out, const Element& element, const std::optional<ConditionalExpr>& condition) {
    const std::string e = to_latex_element(element);
    QL_TRY_ASSIGN(std::string set, set_latex(element.belong_to));
    out += "\\forall ";
    out += e;
    if (!condition) {
        out += " \\in ";
        out += set;
        return ok_status();
    }
    QL_TRY_ASSIGN(std::string text, try_print_condition_entry(*condition, PrintMode::Latex));
    out += " \\in \\left\\{";
    out += e;
    out += " \\in ";
    out += set;
    out += " \\mid ";
    out += text;
    out += " \\right\\}";
    return ok_status();
}

Result<std::string> print_decision_var_declaration(const DecisionVar& v) {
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
        out += description_latex(*v.description);
        out += '}';
    }
    if (v.kind != DecisionVarKind::Binary) {
        QL_TRY_ASSIGN(std::string lower, bound_to_latex(v.lower_bound));
        QL_TRY_ASSIGN(std::string upper, bound_to_latex(v.upper_bound));
        out += "\\\\ & & \\text{lower bound: }";
        out += lower;
        out += " & \\\\ & & \\text{upper bound: }";
        out += upper;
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
