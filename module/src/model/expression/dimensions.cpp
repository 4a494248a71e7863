/*
 * Builds the errors about dimensionality and subscripts, and turns placeholders, elements,
 * decision variables and subscripts into scalar expressions, refusing any that have dimensions.
 * Error texts are assembled in pieces so that quoted parts can be appended straight to the
 * message, as quote_subscript does.
 */
#include "model/expression/dimensions.hpp"

#include "model/expression/quote.hpp"

namespace quenlith::model {

// Example: ("Placeholder", "a") gives "Placeholder { name: a }".
std::string named_record(std::string_view class_name, std::string_view name) {
    std::string out(class_name);
    out += " { name: ";
    out += name;
    out += " }";
    return out;
}

Error nonzero_ndim_error(std::string_view class_name, std::string_view name, std::uint64_t ndim) {
    // Example: a Placeholder named a with ndim 2 gives "the dimensionality of the Placeholder {
    // name: a } must be zero, but is actually 2".
    return modeling_error("the dimensionality of the " + named_record(class_name, name) +
                          " must be zero, but is actually " + std::to_string(ndim));
}

Error nonzero_ndim_error(const Subscript& s) {
    return modeling_error_quoting("the dimensionality of the subscripted variable `", s,
                                  "` must be zero, but actually " + std::to_string(s.ndim));
}

namespace {

// "the scalar `<quoted>` is not subscriptable", the quoted part written by `write(error)`.
template <class Write>
Error not_subscriptable(Write&& write) {
    // The message starts with the opening quote; write appends the quoted part, and the closing
    // text follows it.
    Error e = modeling_error("the scalar `");
    write(e);
    e.message += "` is not subscriptable";
    return e;
}

// The too-many-subscripts error, the variable written by `name(error)`.
template <class Name>
Error too_many_subscripts(std::uint64_t count, std::uint64_t ndim, Name&& name) {
    Error e = modeling_error("the number of subscripts (= " + std::to_string(count) +
                             ") is greater than the dimensionality of the variable `");
    name(e);
    e.message += "` (= " + std::to_string(ndim) + ")";
    // The detail tag lets callers tell this error apart without reading its text.
    e.detail = ErrorDetail::TooManySubscripts;
    return e;
}

}  // namespace

// The text is appended as given, with nothing added around it but the backticks.
Error not_subscriptable_error(std::string_view quoted) {
    return not_subscriptable([&](Error& e) { e.message += quoted; });
}

Error not_subscriptable_error(const Subscript& s) {
    return not_subscriptable([&](Error& e) { quote_subscript(e, s); });
}

Error no_subscripts_error() { return modeling_error("the number of subscripts is zero"); }

Error decision_var_subscript_error() { return modeling_error("a subscript contains a decision variable"); }

Error too_many_subscripts_error(std::uint64_t count, std::string_view variable_name, std::uint64_t ndim) {
    return too_many_subscripts(count, ndim, [&](Error& e) { e.message += variable_name; });
}

Error too_many_subscripts_error(std::uint64_t count, const SubscriptedVariable& variable, std::uint64_t ndim) {
    return too_many_subscripts(count, ndim, [&](Error& e) {
        switch (variable.index()) {
        case kSubscriptedPlaceholder: e.message += std::get<kSubscriptedPlaceholder>(variable)->name; break;
        case kSubscriptedElement: e.message += std::get<kSubscriptedElement>(variable)->name; break;
        case kSubscriptedDecisionVar: e.message += std::get<kSubscriptedDecisionVar>(variable)->name; break;
        // A nested subscript has no single name, so the subscript itself is quoted.
        default: quote_subscript(e, *std::get<kSubscriptedSubscript>(variable)); break;
        }
    });
}

Result<Expression> placeholder_to_expression(const Placeholder& p) {
    if (p.ndim != 0) return nonzero_ndim_error("Placeholder", p.name, p.ndim);
    return Expression::make(p);
}

Result<Expression> element_to_expression(const Element& e) {
    if (e.ndim != 0) return nonzero_ndim_error("Element", e.name, e.ndim);
    return Expression::make(e);
}

Result<Expression> decision_var_to_expression(const DecisionVar& v) {
    // A decision variable's dimensionality is the length of its shape.
    if (!v.shape.empty()) return nonzero_ndim_error(decision_var_class_name(v.kind), v.name, v.shape.size());
    return Expression::make(v);
}

Result<Expression> subscript_to_expression(const Subscript& s) {
    if (s.ndim != 0) return nonzero_ndim_error(s);
    return Expression::make(s);
}

bool is_scalar(const Expression& e) {
    switch (e.variant()) {
    case Expression::Placeholder: return e.get<Placeholder>().ndim == 0;
    case Expression::Element: return e.get<Element>().ndim == 0;
    case Expression::DecisionVar: return e.get<DecisionVar>().shape.empty();
    case Expression::Subscript: return e.get<Subscript>().ndim == 0;
    // Every other kind, literals and operator nodes included, counts as scalar.
    default: return true;
    }
}

Result<Expression> scalar_expression(const Expression& e) {
    // A scalar comes back as given; the cases below only build the matching error.
    if (is_scalar(e)) return e;
    switch (e.variant()) {
    case Expression::Placeholder: {
        const auto& p = e.get<Placeholder>();
        return nonzero_ndim_error("Placeholder", p.name, p.ndim);
    }
    case Expression::Element: {
        const auto& el = e.get<Element>();
        return nonzero_ndim_error("Element", el.name, el.ndim);
    }
    case Expression::DecisionVar: {
        const auto& v = e.get<DecisionVar>();
        return nonzero_ndim_error(decision_var_class_name(v.kind), v.name, v.shape.size());
    }
    // Only a Subscript reaches default: is_scalar answers true for every kind other than the four
    // it checks, and the three above are handled.
    default: return nonzero_ndim_error(e.get<Subscript>());
    }
}

}  // namespace quenlith::model
