#pragma once
// Array lengths: what can be measured (an array with at least one dimension, never a subscripted
// decision variable) and the axis check. Every ArrayLength record is built by new_array_length.
#include <cstdint>
#include <string>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// A record given as its node is shared, not copied.
Result<ArrayLengthTarget> placeholder_to_array_target(Box<Placeholder> p);
Result<ArrayLengthTarget> element_to_array_target(Box<Element> e);
Result<ArrayLengthTarget> subscript_to_array_target(Subscript s);

// The number of dimensions of a target (a subscript's dimensions left).
std::uint64_t array_target_ndim(const ArrayLengthTarget& t);

// Fails when the axis is not below the target's dimensionality.
Result<ArrayLength> new_array_length(ArrayLengthTarget array, std::uint64_t axis, OptText latex,
                                     OptText description);

// The length along one axis, without LaTeX or description texts.
Result<ArrayLength> placeholder_len_at(Box<Placeholder> p, std::uint64_t axis);
Result<ArrayLength> element_len_at(Box<Element> e, std::uint64_t axis);
Result<ArrayLength> subscript_len_at(const Subscript& s, std::uint64_t axis);

}  // namespace quenlith::model
