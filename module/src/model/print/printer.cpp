/*
 * Renders expression trees and conditions as plain, repr or LaTeX text through one Writer, which
 * appends to a single buffer. Writer::child decides parentheses by comparing a node's
 * PrecedencePair with the top of a stack of enclosing pairs; expression dispatches to the per-node
 * writers, which call child for their children. Depth guards mark the rendering as too deep
 * instead of recursing further: the try_ entry points turn that into a recursion error, while
 * print_entry and to_plain_string keep the partial text. Sub-texts that need a context of their
 * own use fresh, which swaps in an empty stack and a mode. In LaTeX, a node's own LaTeX text
 * replaces its rendering, and brace_script_base braces a base that would otherwise take a second
 * script.
 */
#include "model/print/printer.hpp"

#include <cmath>
#include <span>

#include "model/expression/arithmetic.hpp"
#include "model/print/double_script.hpp"

namespace quenlith::model {

// True only for a Float infinity; integers, finite floats and NaN are written with their formatted
// digits.
bool number_latex_needs_math(NumericValue v) { return !v.is_integer() && std::isinf(v.f); }

namespace {

// Classes that precedence_class gives to comparisons and logical nodes, kept apart from the
// Expression variant numbers.
constexpr std::uint8_t kComparisonClass = 10;
constexpr std::uint8_t kLogicalClass = 11;

// A negative Integer, or a Float with its sign bit set (-0.0, -inf and a negatively signed NaN too):
// such a literal is parenthesised in LaTeX and written with a minus sign in place of "+" in sums.
bool has_negative_sign(NumericValue v) { return v.is_integer() ? v.i < 0 : std::signbit(v.f); }

// A leading -1 factor is written as a bare minus sign instead of a number.
bool is_minus_one(NumericValue v) { return eq_numeric_value(v, NumericValue::integer(-1)); }

// Null unless the expression is a number literal.
const NumericValue* number_of(const Expression& e) { return e.get_if<NumericValue>(); }

// Whether a child with pair `c` gets parentheses directly under an enclosing pair `p`.
bool needs_parentheses(PrecedencePair p, PrecedencePair c, PrintMode mode) {
    // The check for a logarithm relies on Ln and the logarithms after it being ordered last among
    // the UnaryOpKind values.
    const bool log_like = p.cls == Expression::UnaryOp && p.kind >= static_cast<std::uint8_t>(UnaryOpKind::Ln);
    const bool pow = p.cls == Expression::BinaryOp && p.kind == static_cast<std::uint8_t>(BinaryOpKind::Pow);
    const bool mod = p.cls == Expression::BinaryOp && p.kind == static_cast<std::uint8_t>(BinaryOpKind::Mod);
    const bool mul = p.cls == Expression::CommutativeOp && p.kind == static_cast<std::uint8_t>(CommutativeOpKind::Mul);
    const bool reduction = p.cls == Expression::ReductionOp;
    // Worked cases: (a + b) * c has an Add child under a Mul parent, so `mul` encloses it; a * b
    // under an Add parent raises no flag and is left bare; a Pow child under a Pow parent is
    // enclosed, as in (a ** b) ** c.
    switch (c.cls) {
    case Expression::BinaryOp:
        if (c.kind == static_cast<std::uint8_t>(BinaryOpKind::Pow))
            return (log_like && mode == PrintMode::Latex) || pow || reduction;
        // Mod is enclosed under mod and mul as well, where a power is not, because a power binds
        // tighter than both.
        return (log_like && mode == PrintMode::Latex) || pow || mod || mul || reduction;
    case Expression::CommutativeOp:
        switch (static_cast<CommutativeOpKind>(c.kind)) {
        case CommutativeOpKind::Add: return (log_like && mode == PrintMode::Latex) || pow || mod || mul || reduction;
        case CommutativeOpKind::Mul: return (log_like && mode == PrintMode::Latex) || pow || mod;
        default: return false;  // minimum and maximum enclose their own terms
        }
    case Expression::ReductionOp: return (log_like && mode == PrintMode::Latex) || pow;
    case Expression::UnaryOp:
        // "\ln a^{2}" would read as the logarithm of a squared: a logarithm as the base of a power is
        // enclosed in LaTeX (its other forms and the other unary nodes carry their own delimiters).
        return pow && mode == PrintMode::Latex && c.kind >= static_cast<std::uint8_t>(UnaryOpKind::Ln);
    default: return false;  // literals and operands
    }
}

// The state of one rendering. Writers append to `out`; `stack` holds the pairs of the nodes being
// written, outermost first. Sub-texts that the layout needs rendered "on their own" (the ends of a
// range, the items of a forall list, quoted subscripts) are rendered into the same buffer with a
// fresh stack (see `fresh`), so a rendering allocates one growing text and nothing per node.
class Writer {
public:
    // The stack starts empty, so the outermost child call never gets parentheses unless a pair is
    // pushed first.
    explicit Writer(PrintMode mode) : mode_(mode) {}

    // Public so that layout helpers and entry points append around a rendering directly.
    std::string out;
    bool too_deep() const { return too_deep_; }
    PrintMode mode() const { return mode_; }

    void push(PrecedencePair p) { stack_.push_back(p); }
    void pop() { stack_.pop_back(); }

    // Renders with an empty stack in the given mode, as if in a context of its own.
    template <class F>
    void fresh(PrintMode mode, F&& f) {
        // The caller's stack is restored after f, so the pairs of enclosing nodes cannot
        // parenthesise the sub-text. The buffer and the too-deep flag stay shared, so a sub-text
        // that is too deep fails the whole rendering.
        std::vector<PrecedencePair> saved;
        saved.swap(stack_);
        const PrintMode saved_mode = mode_;
        mode_ = mode;
        f();
        mode_ = saved_mode;
        stack_.swap(saved);
    }

    // A node rendered with its root compared with itself.
    void root(const Expression& e) {
        // Pushing the node's own pair makes child compare the node with itself. A Pow or Mod node
        // therefore raises the `pow` or `mod` flag and is enclosed, so root on a ** b writes "(a
        // ** b)", while an Add or Mul node stays bare.
        push(precedence_class(e));
        child(e);
        pop();
    }

    // The only place where parentheses are decided.
    void child(const Expression& e) {
        // Once enter fails, nothing more is written for this node or any node after it.
        DepthGuard guard;
        if (!enter(guard)) return;
        if (mode_ == PrintMode::Latex) {
            // A node with its own LaTeX text is written verbatim, is never parenthesised, and its
            // children are not visited.
            if (const OptText& latex = expression_latex(e)) {
                out += *latex;
                return;
            }
        }
        const PrecedencePair c = precedence_class(e);
        bool parens = false;
        if (!stack_.empty()) {
            const PrecedencePair p = stack_.back();
            // Outside LaTeX, a unary parent writes its own brackets ("abs(", "ln(", "|"), so its
            // operand is never enclosed again. In LaTeX, "\ln " has no delimiter, so
            // needs_parentheses decides.
            if (!(p.cls == Expression::UnaryOp && mode_ != PrintMode::Latex)) parens = needs_parentheses(p, c, mode_);
        }
        if (parens) out += mode_ == PrintMode::Latex ? "\\left(" : "(";
        // The node's children are compared with this pair.
        push(c);
        expression(e);
        pop();
        if (parens) out += mode_ == PrintMode::Latex ? "\\right)" : ")";
    }

    // Dispatch to the node's writer: no push, no parentheses.
    void expression(const Expression& e) {
        // The switch has no default: a variant outside these cases writes nothing.
        switch (e.variant()) {
        case Expression::NumberLit: number(e.get<NumericValue>()); break;
        case Expression::Placeholder: placeholder(e.get<Placeholder>()); break;
        case Expression::Element: element(e.get<Element>()); break;
        case Expression::DecisionVar: decision_var(e.get<DecisionVar>()); break;
        case Expression::Subscript: subscript(e.get<Subscript>()); break;
        case Expression::ArrayLength: array_length(e.get<ArrayLength>()); break;
        case Expression::UnaryOp: unary(e.get<UnaryOp>()); break;
        case Expression::BinaryOp: binary(e.get<BinaryOp>()); break;
        case Expression::CommutativeOp: commutative(e.get<CommutativeOp>()); break;
        case Expression::ReductionOp: reduction(e.get<ReductionOp>()); break;
        }
    }

    // A condition is written by its writer: no push, no parentheses, never its own LaTeX text.
    void condition(const ConditionalExpr& c) {
        // Conditions nest through logical nodes, so they take a depth guard too.
        DepthGuard guard;
        if (!enter(guard)) return;
        if (auto* cmp = c.get_if<CompareOp>()) {
            comparison(*cmp);
        } else {
            logical(c.get<LogicalOp>());
        }
    }

    // ---- operands ------------------------------------------------------------------------------

    void number(NumericValue v) {
        switch (mode_) {
        case PrintMode::Plain: fmt_numeric_value(out, v); break;
        case PrintMode::Repr:
            out += "NumberLit(value=";
            fmt_numeric_value(out, v);
            out += ')';
            break;
        // A negatively signed literal is parenthesised, e.g. "(-3)", so that it cannot merge with
        // an operator before it.
        case PrintMode::Latex:
            if (has_negative_sign(v)) {
                out += '(';
                value_text(v);
                out += ')';
            } else {
                value_text(v);
            }
            break;
        }
    }

    // The number's text in the current mode: in LaTeX an infinity is "\infty", because "inf" would
    // be typeset as the product i n f.
    void value_text(NumericValue v) {
        // "-\infty" for negative infinity; NaN falls through to fmt_numeric_value.
        if (mode_ == PrintMode::Latex && number_latex_needs_math(v))
            out += v.f < 0 ? "-\\infty" : "\\infty";
        else
            fmt_numeric_value(out, v);
    }

    // The number's text without its leading minus sign.
    void magnitude(NumericValue v) {
        // Only a leading '-' is removed: -2.5 gives "2.5", and negative infinity in LaTeX gives
        // "\infty".
        const std::size_t at = out.size();
        value_text(v);
        if (at < out.size() && out[at] == '-') out.erase(at, 1);
    }

    // Repr only: the optional texts go in single quotes, as stored.
    void text_fields(const OptText& latex, const OptText& description) {
        if (latex) {
            out += ", latex='";
            out += *latex;
            out += '\'';
        }
        if (description) {
            out += ", description='";
            out += *description;
            out += '\'';
        }
    }

    void placeholder(const Placeholder& p) {
        switch (mode_) {
        case PrintMode::Plain: out += p.name; break;
        case PrintMode::Repr:
            out += "Placeholder(name='";
            out += p.name;
            out += "', ndim=";
            out += std::to_string(p.ndim);
            text_fields(p.latex, p.description);
            out += ')';
            break;
        // The user's LaTeX text, when set, replaces the name.
        case PrintMode::Latex: out += p.latex ? *p.latex : p.name; break;
        }
    }

    void element(const Element& el) {
        DepthGuard guard;  // an element's set may be an element of an element of ...
        if (!enter(guard)) return;
        switch (mode_) {
        case PrintMode::Plain: out += el.name; break;
        case PrintMode::Latex: out += el.latex ? *el.latex : el.name; break;
        case PrintMode::Repr:
            out += "Element(name='";
            out += el.name;
            out += "', belong_to=";
            // Repr writes the element's set: a range as "(start, end)", otherwise the placeholder,
            // element or subscript in repr form.
            switch (el.belong_to.index()) {
            case kBelongToRange: {
                const Range& r = std::get<kBelongToRange>(el.belong_to);
                out += '(';
                child(r.start);
                out += ", ";
                child(r.end);
                out += ')';
                break;
            }
            case kBelongToPlaceholder: placeholder(*std::get<kBelongToPlaceholder>(el.belong_to)); break;
            case kBelongToElement: element(*std::get<kBelongToElement>(el.belong_to)); break;
            default: subscript(*std::get<kBelongToSubscript>(el.belong_to)); break;
            }
            text_fields(el.latex, el.description);
            out += ')';
            break;
        }
    }

    void bound(const DecisionVarBound& b) {
        switch (b.index()) {
        case kBoundExpression: child(std::get<kBoundExpression>(b)); break;
        case kBoundPlaceholder: placeholder(*std::get<kBoundPlaceholder>(b)); break;
        default: subscript(*std::get<kBoundSubscript>(b)); break;
        }
    }

    void decision_var(const DecisionVar& v) {
        switch (mode_) {
        case PrintMode::Plain: out += v.name; break;
        case PrintMode::Latex: out += v.latex ? *v.latex : v.name; break;
        case PrintMode::Repr:
            out += decision_var_class_name(v.kind);
            out += "(name='";
            out += v.name;
            out += "', shape=[";
            joined(v.shape, ", ");
            out += ']';
            // Binary variables carry no bounds in repr.
            if (v.kind != DecisionVarKind::Binary) {
                out += ", lower_bound=";
                bound(v.lower_bound);
                out += ", upper_bound=";
                bound(v.upper_bound);
            }
            text_fields(v.latex, v.description);
            out += ')';
            break;
        }
    }

    // The base written from `base` on is braced when its last atom already carries a script of the
    // kind about to be appended ("w_{\max}" subscripted): TeX refuses a second one. Only there.
    void brace_script_base(std::size_t base, char script) {
        // Only the text written since `base`, the base's own rendering, is read; the inserted '{'
        // shifts that text by one. For example, a base written "w_{\max}" that gets a subscript
        // becomes "{w_{\max}}_{i}".
        switch (script_base(std::string_view(out).substr(base), script)) {
        case ScriptBase::AsIs: return;
        case ScriptBase::Braced:
            out.insert(base, 1, '{');
            out += '}';
            return;
        case ScriptBase::BracedWithEmptyGroup:
            // For example, "\hat{x}_i" raised to a power becomes "{\hat{x}_i{}}^{2}".
            out.insert(base, 1, '{');
            out += "{}}";
            return;
        }
    }

    void subscripted_variable(const SubscriptedVariable& v) {
        switch (v.index()) {
        case kSubscriptedPlaceholder: placeholder(*std::get<kSubscriptedPlaceholder>(v)); break;
        case kSubscriptedElement: element(*std::get<kSubscriptedElement>(v)); break;
        case kSubscriptedDecisionVar: decision_var(*std::get<kSubscriptedDecisionVar>(v)); break;
        default: subscript(*std::get<kSubscriptedSubscript>(v)); break;
        }
    }

    void subscript(const Subscript& s) {
        DepthGuard guard;
        if (!enter(guard)) return;
        if (mode_ == PrintMode::Latex) {
            // The parenthesis rule does not look at a subscript's own text: the writer does.
            if (s.latex) {
                out += *s.latex;
                return;
            }
            // Recorded before the variable is written, so that brace_script_base reads only the
            // variable's text and not what comes before it.
            const std::size_t base = out.size();
            subscripted_variable(s.variable);
            brace_script_base(base, '_');
            out += "_{";
            joined(s.subscripts, ", ");
            out += '}';
            return;
        }
        // Plain and repr write "name[i, j]"; a subscripted subscript nests as "x[i][j]".
        subscripted_variable(s.variable);
        out += '[';
        joined(s.subscripts, ", ");
        out += ']';
    }

    void array_target(const ArrayLengthTarget& t) {
        switch (t.index()) {
        case kArrayPlaceholder: placeholder(*std::get<kArrayPlaceholder>(t)); break;
        case kArrayElement: element(*std::get<kArrayElement>(t)); break;
        default: subscript(*std::get<kArraySubscript>(t)); break;
        }
    }

    void array_length(const ArrayLength& a) {
        switch (mode_) {
        case PrintMode::Plain:
            out += "len(";
            array_target(a.array);
            out += ", ";
            out += std::to_string(a.axis);
            out += ')';
            break;
        case PrintMode::Repr:
            out += "ArrayLength(array=";
            array_target(a.array);
            out += ", axis=";
            out += std::to_string(a.axis);
            text_fields(a.latex, a.description);
            out += ')';
            break;
        case PrintMode::Latex:
            out += "\\mathrm{len}\\left(";
            array_target(a.array);
            out += ", ";
            out += std::to_string(a.axis);
            out += "\\right)";
            break;
        }
    }

    // ---- operators -----------------------------------------------------------------------------

    void unary(const UnaryOp& u) {
        const bool latex = mode_ == PrintMode::Latex;
        const char* open = "";
        const char* close = "";
        switch (u.kind) {
        case UnaryOpKind::Abs:
            // Plain writes "|x|", repr writes "abs(x)".
            open = latex ? "\\left| " : mode_ == PrintMode::Plain ? "|" : "abs(";
            close = latex ? " \\right|" : mode_ == PrintMode::Plain ? "|" : ")";
            break;
        case UnaryOpKind::Ceil:
            open = latex ? "\\left\\lceil " : "ceil(";
            close = latex ? " \\right\\rceil" : ")";
            break;
        case UnaryOpKind::Floor:
            open = latex ? "\\left\\lfloor " : "floor(";
            close = latex ? " \\right\\rfloor" : ")";
            break;
        case UnaryOpKind::Ln:
            // "\ln " has no closing delimiter, so needs_parentheses encloses sums, products, mods
            // and reductions under it in LaTeX.
            open = latex ? "\\ln " : "ln(";
            close = latex ? "" : ")";
            break;
        case UnaryOpKind::Log10:
            open = latex ? "\\log_{10} " : "log10(";
            close = latex ? "" : ")";
            break;
        case UnaryOpKind::Log2:
            open = latex ? "\\log_{2} " : "log2(";
            close = latex ? "" : ")";
            break;
        }
        out += open;
        child(u.operand);
        out += close;
    }

    // A child written inside braces of its own is never parenthesised.
    void shielded(const Expression& e) {
        // The exponent sits inside "^{...}" and the reduction's upper limit inside a script, so
        // their own braces group them.
        push(PrecedencePair{0, 0});
        child(e);
        pop();
    }

    void binary(const BinaryOp& b) {
        // The offset is taken before the left operand, so that brace_script_base reads only the
        // power's base.
        const std::size_t base = out.size();
        child(b.left);
        if (b.kind == BinaryOpKind::Pow) {
            if (mode_ == PrintMode::Latex) {
                // For example, a placeholder whose LaTeX is "x^{2}", raised to the power 3,
                // becomes "{x^{2}}^{3}".
                brace_script_base(base, '^');
                out += "^{";
                shielded(b.right);
                out += '}';
                return;
            }
            out += " ** ";
        } else {
            out += mode_ == PrintMode::Latex ? " \\bmod " : " % ";
        }
        child(b.right);
    }

    template <class List>
    void joined(const List& items, std::string_view sep, std::size_t from = 0) {
        for (std::size_t i = from; i < items.size(); ++i) {
            if (i != from) out += sep;
            child(items[i]);
            if (too_deep_) return;
        }
    }

    std::string_view product_separator() const { return mode_ == PrintMode::Latex ? " \\cdot " : " * "; }

    void mul_terms(const TermList& terms, std::size_t from) {
        // A leading -1 is dropped only when at least one factor follows it, so [-1, x, y] gives "-
        // x * y" while a lone [-1] stays a number.
        if (from < terms.size() && from + 1 < terms.size()) {
            if (const NumericValue* c = number_of(terms[from]); c && is_minus_one(*c)) {
                out += "- ";
                joined(terms, product_separator(), from + 1);
                return;
            }
        }
        joined(terms, product_separator(), from);
    }

    void strip_trailing_plus() {
        // sum_term runs after the " + " separator has been written. For "a + ", this leaves "a "
        // and the caller appends "- 3", giving "a - 3"; for a first term there is nothing to
        // strip, giving "- 3 + b".
        if (out.size() >= 2 && out.compare(out.size() - 2, 2, "+ ") == 0) out.resize(out.size() - 2);
    }

    void sum_term(const Expression& t) {
        // A term with its own LaTeX text is written as that text and is never turned into a
        // subtraction.
        if (mode_ == PrintMode::Latex && expression_latex(t)) {
            child(t);
            return;
        }
        // Repr keeps a negative literal's sign inside its NumberLit.
        if (mode_ != PrintMode::Repr) {
            if (const NumericValue* v = number_of(t); v && has_negative_sign(*v)) {
                strip_trailing_plus();
                out += "- ";
                magnitude(*v);
                return;
            }
        }
        const CommutativeOp* product = t.get_if<CommutativeOp>();
        if (product && product->kind == CommutativeOpKind::Mul && !product->terms.empty()) {
            const NumericValue* c = number_of(product->terms.front());
            if (c && product->terms.size() == 1) {
                // A product of a lone literal (never built by the arithmetic): written as that literal.
                if (mode_ != PrintMode::Repr && has_negative_sign(*c)) {
                    strip_trailing_plus();
                    out += "- ";
                    magnitude(*c);
                    return;
                }
                child(t);
                return;
            }
            // In repr only a -1 coefficient becomes a minus sign; in the other modes any
            // negatively signed coefficient does. In plain, the terms a and (-2) * x give "a - 2 *
            // x".
            const bool special = c && (mode_ == PrintMode::Repr ? is_minus_one(*c) : has_negative_sign(*c));
            if (special) {
                DepthGuard guard;
                if (!enter(guard)) return;
                strip_trailing_plus();
                out += "- ";
                if (!is_minus_one(*c)) {
                    magnitude(*c);
                    out += product_separator();
                }
                // The remaining factors are enclosed as they would be inside the product, so (-2)
                // * (b + c) gives "- 2 * (b + c)".
                push(PrecedencePair{Expression::CommutativeOp, static_cast<std::uint8_t>(CommutativeOpKind::Mul)});
                // Starting at 1 skips the coefficient already written; mul_terms may still drop a
                // second -1 that comes next.
                mul_terms(product->terms, 1);
                pop();
                return;
            }
        }
        child(t);
    }

    void commutative(const CommutativeOp& c) {
        switch (c.kind) {
        case CommutativeOpKind::Add:
            for (std::size_t i = 0; i < c.terms.size(); ++i) {
                if (i != 0) out += " + ";
                sum_term(c.terms[i]);
                if (too_deep_) return;
            }
            break;
        case CommutativeOpKind::Mul: mul_terms(c.terms, 0); break;
        case CommutativeOpKind::Min:
        case CommutativeOpKind::Max: {
            const bool min = c.kind == CommutativeOpKind::Min;
            if (mode_ == PrintMode::Latex) {
                out += min ? "\\min\\left(" : "\\max\\left(";
                joined(c.terms, ", ");
                out += "\\right)";
            } else {
                out += min ? "min(" : "max(";
                joined(c.terms, ", ");
                out += ')';
            }
            break;
        }
        }
    }

    // The set of a plain reduction, rendered as a text of its own.
    void plain_set(const BelongTo& set) {
        switch (set.index()) {
        case kBelongToRange: {
            const Range& r = std::get<kBelongToRange>(set);
            out += '[';
            // The range is half-open and written "[start..end)", each end with an empty stack.
            fresh(PrintMode::Plain, [&] { root(r.start); });
            out += "..";
            fresh(PrintMode::Plain, [&] { root(r.end); });
            out += ')';
            break;
        }
        // Placeholder and element sets are written by name only.
        case kBelongToPlaceholder: out += std::get<kBelongToPlaceholder>(set)->name; break;
        case kBelongToElement: out += std::get<kBelongToElement>(set)->name; break;
        default: quoted_subscript(*std::get<kBelongToSubscript>(set)); break;
        }
    }

    // fmt_subscript: names and plain subscript texts, each subscript rendered on its own.
    void quoted_subscript(const Subscript& s) {
        DepthGuard guard;
        if (!enter(guard)) return;
        const SubscriptedVariable& v = s.variable;
        switch (v.index()) {
        case kSubscriptedPlaceholder: out += std::get<kSubscriptedPlaceholder>(v)->name; break;
        case kSubscriptedElement: out += std::get<kSubscriptedElement>(v)->name; break;
        case kSubscriptedDecisionVar: out += std::get<kSubscriptedDecisionVar>(v)->name; break;
        default: quoted_subscript(*std::get<kSubscriptedSubscript>(v)); break;
        }
        quoted_list(s.subscripts);
    }

    void quoted_list(std::span<const Expression> items) {
        out += '[';
        fresh(PrintMode::Plain, [&] {
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (i != 0) out += ", ";
                // Each index is rendered as a root of its own, compared with itself.
                root(items[i]);
                if (too_deep_) return;
            }
        });
        out += ']';
    }

    void reduction(const ReductionOp& r) {
        const bool sum = r.kind == ReductionOpKind::Sum;
        switch (mode_) {
        case PrintMode::Plain:
            out += sum ? "sum(" : "prod(";
            out += r.index->name;
            out += " in ";
            plain_set(r.index->belong_to);
            if (r.condition) {
                out += " s.t. ";
                condition(*r.condition);
            }
            out += ", ";
            child(r.operand);
            out += ')';
            break;
        case PrintMode::Repr:
            out += sum ? "sum(" : "prod(";
            element(*r.index);
            out += ", ";
            if (r.condition) {
                condition(*r.condition);
                out += ", ";
            }
            child(r.operand);
            out += ')';
            break;
        case PrintMode::Latex: {
            out += sum ? "\\sum_{" : "\\prod_{";
            // With a condition, \substack stacks the index line and the condition line, separated
            // by "\\". The extra brace closes after the lower limit in the range branch and at the
            // end in the set branch.
            if (r.condition) out += "\\substack{";
            element(*r.index);
            const BelongTo& set = r.index->belong_to;
            if (set.index() == kBelongToRange) {
                const Range& range = std::get<kBelongToRange>(set);
                out += " = ";
                child(range.start);
                if (r.condition) {
                    out += "\\\\";
                    condition(*r.condition);
                    out += '}';
                }
                out += "}^{";
                // The range is half-open, so the upper limit is written as the expression end - 1.
                shielded(subtract(range.end, integer_lit(1)));
                out += '}';
            } else {
                out += " \\in ";
                switch (set.index()) {
                // In LaTeX too, a placeholder or element set is written by its name and not by its
                // LaTeX text.
                case kBelongToPlaceholder: out += std::get<kBelongToPlaceholder>(set)->name; break;
                case kBelongToElement: out += std::get<kBelongToElement>(set)->name; break;
                default: subscript(*std::get<kBelongToSubscript>(set)); break;
                }
                if (r.condition) {
                    out += "\\\\";
                    condition(*r.condition);
                    out += "}}";
                } else {
                    out += '}';
                }
            }
            // Separates the limits from the summand.
            out += ' ';
            child(r.operand);
            break;
        }
        }
    }

    // ---- conditions ----------------------------------------------------------------------------

    void comparison(const CompareOp& c) {
        child(c.left);
        const bool latex = mode_ == PrintMode::Latex;
        switch (c.kind) {
        case ComparisonOpKind::Equal: out += latex ? " = " : " == "; break;
        case ComparisonOpKind::NotEqual: out += latex ? " \\neq " : " != "; break;
        case ComparisonOpKind::LessThan: out += " < "; break;
        case ComparisonOpKind::LessThanEqual: out += latex ? " \\leq " : " <= "; break;
        case ComparisonOpKind::GreaterThan: out += " > "; break;
        case ComparisonOpKind::GreaterThanEqual: out += latex ? " \\geq " : " >= "; break;
        }
        child(c.right);
    }

    void logical(const LogicalOp& l) {
        std::string_view sep;
        switch (l.kind) {
        case LogicalOpKind::And: sep = mode_ == PrintMode::Plain ? " and " : mode_ == PrintMode::Repr ? " & " : " \\land "; break;
        case LogicalOpKind::Or: sep = mode_ == PrintMode::Plain ? " or " : mode_ == PrintMode::Repr ? " | " : " \\lor "; break;
        case LogicalOpKind::Xor: sep = mode_ == PrintMode::Plain ? " xor " : mode_ == PrintMode::Repr ? " ^ " : " \\oplus "; break;
        }
        // A logical node of another kind directly inside is enclosed: "a or b and c" would read as
        // "a or (b and c)" whatever the tree. One of the same kind needs nothing.
        const bool latex = mode_ == PrintMode::Latex;
        for (std::size_t i = 0; i < l.terms.size(); ++i) {
            if (i != 0) out += sep;
            const auto* inner = l.terms[i].get_if<LogicalOp>();
            // For example, Or[a, And[b, c]] is written "a or (b and c)"; And[a, And[b, c]] needs
            // nothing.
            const bool enclose = inner && inner->kind != l.kind;
            if (enclose) out += latex ? "\\left(" : "(";
            condition(l.terms[i]);
            if (too_deep_) return;
            if (enclose) out += latex ? "\\right)" : ")";
        }
    }

private:
    // False (and the rendering marked as failed) once the tree is deeper than the C++ stack allows.
    bool enter(const DepthGuard& guard) {
        // Once set, the flag stays set for the rest of the rendering, so every later node writes
        // nothing.
        if (too_deep_) return false;
        if (guard.exceeded()) {
            too_deep_ = true;
            return false;
        }
        return true;
    }

    std::vector<PrecedencePair> stack_;
    PrintMode mode_;
    bool too_deep_ = false;
};

Result<std::string> finish(Writer& w) {
    // A rendering that went too deep yields the recursion error, and its partial text is
    // discarded.
    if (w.too_deep()) return recursion_error();
    return std::move(w.out);
}

template <class F>
std::string render(PrintMode mode, F&& f) {
    Writer w(mode);
    f(w);
    return std::move(w.out);
}

}  // namespace

PrecedencePair precedence_class(const Expression& e) {
    // The class is the variant index; the kind is the operator's kind or the decision variable's
    // kind, and 0 for the other nodes.
    const auto cls = static_cast<std::uint8_t>(e.variant());
    switch (e.variant()) {
    case Expression::DecisionVar: return {cls, static_cast<std::uint8_t>(e.get<DecisionVar>().kind)};
    case Expression::UnaryOp: return {cls, static_cast<std::uint8_t>(e.get<UnaryOp>().kind)};
    case Expression::BinaryOp: return {cls, static_cast<std::uint8_t>(e.get<BinaryOp>().kind)};
    case Expression::CommutativeOp: return {cls, static_cast<std::uint8_t>(e.get<CommutativeOp>().kind)};
    case Expression::ReductionOp: return {cls, static_cast<std::uint8_t>(e.get<ReductionOp>().kind)};
    default: return {cls, 0};
    }
}

PrecedencePair precedence_class(const ConditionalExpr& c) {
    if (auto* cmp = c.get_if<CompareOp>()) return {kComparisonClass, static_cast<std::uint8_t>(cmp->kind)};
    return {kLogicalClass, static_cast<std::uint8_t>(c.get<LogicalOp>().kind)};
}

Result<std::string> try_print_entry(const Expression& e, PrintMode mode) {
    if (mode == PrintMode::Latex) {
        // A node's own LaTeX text is returned without rendering.
        if (const OptText& latex = expression_latex(e)) return *latex;
    }
    Writer w(mode);
    // Unlike root, this dispatches through expression, so the top node is never parenthesised: a
    // ** b gives "a ** b" here.
    w.push(precedence_class(e));
    w.expression(e);
    return finish(w);
}

Result<std::string> try_print_condition_entry(const ConditionalExpr& c, PrintMode mode) {
    if (mode == PrintMode::Latex) {
        // A condition's own LaTeX text is returned without rendering.
        const OptText& latex = c.variant() == ConditionalExpr::Comparison ? c.get<CompareOp>().latex
                                                                           : c.get<LogicalOp>().latex;
        if (latex) return *latex;
    }
    Writer w(mode);
    w.push(precedence_class(c));
    w.condition(c);
    return finish(w);
}

std::string print_entry(const Expression& e, PrintMode mode) {
    auto r = try_print_entry(e, mode);
    // On failure the tree is rendered a second time; that pass stops at the same depth, and "..."
    // marks the text as cut short.
    if (r.ok()) return std::move(r).value();
    // Too deep to render completely: the head of the text stands for the whole.
    return render(mode, [&](Writer& w) {
        w.push(precedence_class(e));
        w.expression(e);
    }) + "...";
}

namespace {
// Repr writes "(start, end)"; the other modes write the half-open form "[start..end)".
void write_range(Writer& w, const Range& r, PrintMode mode) {
    if (mode == PrintMode::Repr) {
        w.out += '(';
        w.root(r.start);
        w.out += ", ";
        w.root(r.end);
        w.out += ')';
    } else {
        w.out += '[';
        w.root(r.start);
        w.out += "..";
        w.root(r.end);
        w.out += ')';
    }
}
}  // namespace

Result<std::string> try_print_range(const Range& r, PrintMode mode) {
    // A LaTeX request is rendered as plain text.
    Writer w(mode == PrintMode::Repr ? PrintMode::Repr : PrintMode::Plain);
    write_range(w, r, mode);
    return finish(w);
}

std::string to_plain_string(const Expression& e) {
    // The too-deep flag is ignored, so a tree that is too deep gives its partial text with no
    // marker.
    return render(PrintMode::Plain, [&](Writer& w) { w.root(e); });
}

Result<std::string> try_to_plain_string(const Expression& e) {
    Writer w(PrintMode::Plain);
    w.root(e);
    return finish(w);
}

void fmt_expression(std::string& out, const Expression& e) { out += to_plain_string(e); }

void fmt_expression_list(std::string& out, const std::vector<Expression>& items) {
    // Written as "[a, b, c]", each item rendered as its own root in plain mode.
    out += render(PrintMode::Plain, [&](Writer& w) { w.quoted_list(items); });
}

std::string to_latex_expression(const Expression& e) {
    if (const OptText& latex = expression_latex(e)) return *latex;
    return render(PrintMode::Latex, [&](Writer& w) { w.root(e); });
}

Result<std::string> try_to_latex_expression(const Expression& e) {
    if (const OptText& latex = expression_latex(e)) return *latex;
    Writer w(PrintMode::Latex);
    w.root(e);
    return finish(w);
}

std::string to_str_element(const Element& e) { return e.name; }
std::string to_latex_element(const Element& e) { return e.latex ? *e.latex : e.name; }
std::string to_latex_placeholder(const Placeholder& p) { return p.latex ? *p.latex : p.name; }

Result<std::string> try_to_latex_subscript(const Subscript& s) {
    if (s.latex) return *s.latex;
    Writer w(PrintMode::Latex);
    // No rule in needs_parentheses fires under a Subscript parent, so the indices are never
    // enclosed.
    w.push(PrecedencePair{Expression::Subscript, 0});
    w.subscript(s);
    return finish(w);
}

void fmt_subscript(std::string& out, const Subscript& s) {
    // Plain names with bracketed indices, e.g. "x[i][j]", whatever LaTeX the subscript carries.
    out += render(PrintMode::Plain, [&](Writer& w) { w.quoted_subscript(s); });
}

std::string fmt_subscript(const Subscript& s) {
    std::string out;
    fmt_subscript(out, s);
    return out;
}

}  // namespace quenlith::model
