/*
 * Builds ArrayLength nodes: the length along one axis of an array-valued placeholder, element or
 * subscript. Each target is first wrapped in the ArrayLengthTarget variant, and the wrapper
 * refuses scalars (ndim 0). new_array_length then checks the axis against the target's ndim and
 * names the target in any error. The *_len_at functions chain the two steps and leave both the
 * LaTeX and the description empty.
 */
#include "model/expression/array_length.hpp"

#include "model/expression/quote.hpp"

namespace quenlith::model {

Result<ArrayLengthTarget> placeholder_to_array_target(Box<Placeholder> p) {
    if (p->ndim == 0) return modeling_error("the placeholder " + p->name + " is a scalar");
    // in_place_index picks the variant alternative, and the Box is moved in without copying the
    // placeholder.
    return ArrayLengthTarget(std::in_place_index<kArrayPlaceholder>, std::move(p));
}

Result<ArrayLengthTarget> element_to_array_target(Box<Element> e) {
    if (e->ndim == 0) return modeling_error("the element " + e->name + " is a scalar");
    return ArrayLengthTarget(std::in_place_index<kArrayElement>, std::move(e));
}

Result<ArrayLengthTarget> subscript_to_array_target(Subscript s) {
    // The decision-variable test comes first: such a subscript is refused whatever its dimensions.
    if (s.variable.index() == kSubscriptedDecisionVar)
        return modeling_error_quoting("the subscripted variable ", s, " is a decision variable");
    if (s.ndim == 0) return modeling_error_quoting("the subscripted variable ", s, " is a scalar");
    return ArrayLengthTarget(std::in_place_index<kArraySubscript>, Box<Subscript>(std::move(s)));
}

std::uint64_t array_target_ndim(const ArrayLengthTarget& t) {
    switch (t.index()) {
    case kArrayPlaceholder: return std::get<kArrayPlaceholder>(t)->ndim;
    case kArrayElement: return std::get<kArrayElement>(t)->ndim;
    // Any index other than the first two is read as a subscript.
    default: return std::get<kArraySubscript>(t)->ndim;
    }
}

Result<ArrayLength> new_array_length(ArrayLengthTarget array, std::uint64_t axis, OptText latex,
                                     OptText description) {
    // Valid axes run from 0 to ndim - 1: with ndim 2, axis 2 is refused.
    if (axis >= array_target_ndim(array)) {
        Error e = modeling_error("axis " + std::to_string(axis) + " is out of bounds for the axis of the array ");
        switch (array.index()) {
        case kArrayPlaceholder: e.message += std::get<kArrayPlaceholder>(array)->name; break;
        case kArrayElement: e.message += std::get<kArrayElement>(array)->name; break;
        // A subscript has no single name, so it is quoted into the message instead.
        default: quote_subscript(e, *std::get<kArraySubscript>(array)); break;
        }
        return e;
    }
    return ArrayLength{std::move(array), std::move(description), std::move(latex), axis};
}

Result<ArrayLength> placeholder_len_at(Box<Placeholder> p, std::uint64_t axis) {
    QL_TRY_ASSIGN(ArrayLengthTarget target, placeholder_to_array_target(std::move(p)));
    return new_array_length(std::move(target), axis, std::nullopt, std::nullopt);
}

Result<ArrayLength> element_len_at(Box<Element> e, std::uint64_t axis) {
    QL_TRY_ASSIGN(ArrayLengthTarget target, element_to_array_target(std::move(e)));
    return new_array_length(std::move(target), axis, std::nullopt, std::nullopt);
}

Result<ArrayLength> subscript_len_at(const Subscript& s, std::uint64_t axis) {
    // This check runs before the conversion, so a scalar subscript of a decision variable reports
    // this message rather than the decision-variable error.
    if (s.ndim == 0) return modeling_error("Can't get length of a scalar");
    // The subscript is copied here, because the conversion takes its argument by value.
    QL_TRY_ASSIGN(ArrayLengthTarget target, subscript_to_array_target(s));
    return new_array_length(std::move(target), axis, std::nullopt, std::nullopt);
}

}  // namespace quenlith::model
