/*
 * Builds decision variables, checks their bounds against their shapes, and turns slices of a
 * variable into scalar dummy elements. bound_ndim reads the dimensions of each kind of bound, and
 * check_bound_ndim compares them with the shape's length before new_decision_var assembles the
 * record. new_dummy_indexed_var walks the subscript items in order, turns each slice into a fresh
 * element over a range, then validates the finished subscript list, which
 * dummy_indexed_var_to_subscript later uses.
 */
#include "model/expression/decision_var.hpp"

#include <string>
#include <utility>

#include "model/expression/builders.hpp"
#include "model/expression/dimensions.hpp"
#include "model/expression/element_set.hpp"
#include "model/expression/quote.hpp"
#include "model/expression/subscript.hpp"

namespace quenlith::model {

namespace {

// Example: a lower bound with 1 dimension on an integer variable with 2 gives "the number of
// dimensions of a lower bound (= 1) must be equal to zero or the number of an integer variable (=
// 2)".
std::string bound_message(const char* which, std::uint64_t b, DecisionVarKind kind, std::uint64_t n) {
    return std::string("the number of dimensions of a ") + which + " bound (= " + std::to_string(b) +
           ") must be equal to zero or the number of " + decision_var_phrase(kind) + " (= " + std::to_string(n) +
           ")";
}

// The message when a slice leaves its stop open at a position the variable has no axis for: the same
// refusal that summing such an index would meet later.
Error missing_axis_error(const DecisionVar& v, std::size_t item_count) {
    // A scalar variable has no axis to subscript at all; otherwise the count reported is the
    // number of all items, not the position that failed.
    if (v.shape.empty()) return not_subscriptable_error(named_record(decision_var_class_name(v.kind), v.name));
    return too_many_subscripts_error(item_count, v.name, v.shape.size());
}

}  // namespace

// ---- bounds ---------------------------------------------------------------------------------------

DecisionVarBound expression_to_bound(Expression e) { return DecisionVarBound(std::in_place_index<kBoundExpression>, std::move(e)); }

Result<DecisionVarBound> placeholder_to_bound(Box<Placeholder> p) {
    if (p->ndim == 0) return modeling_error("the placeholder is a scalar");
    return DecisionVarBound(std::in_place_index<kBoundPlaceholder>, std::move(p));
}

Result<DecisionVarBound> subscript_to_bound(Subscript s) {
    if (s.ndim == 0) return modeling_error("the subscripted variable is a scalar");
    if (s.variable.index() != kSubscriptedPlaceholder)
        return modeling_error("only a subscripted placeholder can be used as the bound of a decision variable");
    return DecisionVarBound(std::in_place_index<kBoundSubscript>, Box<Subscript>(std::move(s)));
}

std::uint64_t bound_ndim(const DecisionVarBound& b) {
    switch (b.index()) {
    case kBoundExpression: return 0;
    case kBoundPlaceholder: return std::get<kBoundPlaceholder>(b)->ndim;
    // Any index other than the two above is read as a subscript bound, whose ndim is the
    // dimensions the subscript leaves.
    default: return std::get<kBoundSubscript>(b)->ndim;
    }
}

const char* decision_var_phrase(DecisionVarKind kind) {
    switch (kind) {
    case DecisionVarKind::Binary: return "a binary variable";
    case DecisionVarKind::Integer: return "an integer variable";
    case DecisionVarKind::Continuous: return "a continuous variable";
    case DecisionVarKind::SemiInteger: return "a semi-integer variable";
    case DecisionVarKind::SemiContinuous: return "a semi-continuous variable";
    }
    return "a decision variable";
}

Status check_bound_ndim(DecisionVarKind kind, std::uint64_t ndim, const DecisionVarBound& lower,
                        const DecisionVarBound& upper) {
    std::uint64_t b = bound_ndim(lower);
    // Example: for shape [N, M] (ndim 2), a scalar expression bound (0) passes, a placeholder
    // bound with ndim 2 passes, and one with ndim 1 fails.
    if (b != 0 && b != ndim) return modeling_error(bound_message("lower", b, kind, ndim));
    b = bound_ndim(upper);
    if (b != 0 && b != ndim) return modeling_error(bound_message("upper", b, kind, ndim));
    return ok_status();
}

// ---- construction ---------------------------------------------------------------------------------

DecisionVar new_binary_var(std::string name, std::vector<Expression> shape, OptText latex, OptText description) {
    return DecisionVar{std::move(name), std::move(shape),      zero_bound(),           one_bound(),
                       std::move(description), std::move(latex), DecisionVarKind::Binary};
}

Result<DecisionVar> new_decision_var(DecisionVarKind kind, std::string name, std::vector<Expression> shape,
                                     DecisionVarBound lower, DecisionVarBound upper, OptText latex,
                                     OptText description) {
    // The given bounds are dropped unchecked, so a Binary variable never fails here, even with
    // bounds whose dimensions do not match.
    if (kind == DecisionVarKind::Binary)
        return new_binary_var(std::move(name), std::move(shape), std::move(latex), std::move(description));
    // The shape's length is the variable's dimensionality; a failing check returns its error
    // before the record is built.
    QL_TRY(check_bound_ndim(kind, shape.size(), lower, upper));
    return DecisionVar{std::move(name),        std::move(shape), std::move(lower), std::move(upper),
                       std::move(description), std::move(latex), kind};
}

Result<DecisionVar> new_integer_var(std::string name, std::vector<Expression> shape, DecisionVarBound lower,
                                    DecisionVarBound upper, OptText latex, OptText description) {
    return new_decision_var(DecisionVarKind::Integer, std::move(name), std::move(shape), std::move(lower),
                            std::move(upper), std::move(latex), std::move(description));
}
Result<DecisionVar> new_continuous_var(std::string name, std::vector<Expression> shape, DecisionVarBound lower,
                                       DecisionVarBound upper, OptText latex, OptText description) {
    return new_decision_var(DecisionVarKind::Continuous, std::move(name), std::move(shape), std::move(lower),
                            std::move(upper), std::move(latex), std::move(description));
}
Result<DecisionVar> new_semi_continuous_var(std::string name, std::vector<Expression> shape,
                                            DecisionVarBound lower, DecisionVarBound upper, OptText latex,
                                            OptText description) {
    return new_decision_var(DecisionVarKind::SemiContinuous, std::move(name), std::move(shape), std::move(lower),
                            std::move(upper), std::move(latex), std::move(description));
}

std::string decision_var_description(const DecisionVar& v) { return v.description.value_or(std::string()); }

// ---- slicing --------------------------------------------------------------------------------------

Result<DummyIndexedVar> new_dummy_indexed_var(DecisionVar v, std::vector<DummyItem> items) {
    // Positions count every item, plain expressions included, so the n-th item always faces the
    // n-th axis of the shape.
    const std::size_t count = items.size();
    std::vector<Expression> subscripts;
    std::vector<Element> elements;
    subscripts.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        if (auto* e = std::get_if<Expression>(&items[n])) {
            subscripts.push_back(std::move(*e));
            continue;
        }
        SliceBounds& s = std::get<SliceBounds>(items[n]);
        // Each bound's conversion error is returned only when its turn comes (start, then stop,
        // then step), and any error in an earlier item wins.
        if (!s.start.ok()) return std::move(s.start).error();
        Expression start = s.start->has_value() ? std::move(**s.start) : integer_lit(0);
        if (!s.stop.ok()) return std::move(s.stop).error();
        Expression stop;
        if (s.stop->has_value()) {
            stop = std::move(**s.stop);
        } else {
            // An open stop runs to the end of the axis, which must exist.
            if (n >= v.shape.size()) return missing_axis_error(v, count);
            // Example: x with shape [N, M] and items [i, :] gets stop M at position 1; items [i,
            // j, :] reach position 2 with no axis and fail with a count of 3.
            stop = v.shape[n];
        }
        if (!s.step.ok()) return std::move(s.step).error();
        // Any given step is refused, whatever its value; the message quotes the step expression.
        if (s.step->has_value()) {
            std::string before = "The " + std::to_string(n) + "-th subscript of the " +
                                 decision_var_class_name(v.kind) + " named '" + v.name + "' uses a slice with a step `";
            return modeling_error_quoting(std::move(before), **s.step,
                                          "`. However, the slice with a step is not supported.");
        }
        QL_TRY_ASSIGN(BelongTo range, new_range(std::move(start), std::move(stop)));
        const std::string pos = std::to_string(n);
        // Example: position 1 of a variable named x gives the element "__dummy_x_1" with LaTeX
        // \ast_{1}.
        Element dummy = new_element("__dummy_" + v.name + "_" + pos, std::move(range),
                                    "dummy index at " + pos + " for " + v.name, "\\ast_{" + pos + "}");
        // The same element goes into the subscripts, as an expression, and into the element list,
        // which keeps the slices' elements in item order.
        subscripts.push_back(Expression::make(dummy));
        elements.push_back(std::move(dummy));
    }
    // The whole list is validated only after every item is built, so an error in an item is
    // reported before any subscript-list error.
    QL_TRY_ASSIGN(subscripts, validate_subscripts(std::move(subscripts)));
    return DummyIndexedVar{std::move(v), std::move(subscripts), std::move(elements)};
}

Result<Subscript> dummy_indexed_var_to_subscript(const DummyIndexedVar& d) {
    // The variable is converted to a subscriptable form first, and its error is returned before
    // the stored subscripts are used.
    QL_TRY_ASSIGN(SubscriptedVariable var, decision_var_to_subscripted_variable(d.decision_var));
    return new_subscript(std::move(var), d.subscripts);
}

}  // namespace quenlith::model
