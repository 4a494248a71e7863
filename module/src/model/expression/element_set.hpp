#pragma once
// Ranges and the sets that elements run over. Every range of the system is built by new_range, so
// the invariants it checks (no decision variable in a bound; literal bounds strictly increasing) hold
// for every Range and every Element.
#include <string>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// The half-open range [start, end) as an element set. Two literal bounds must be increasing
// (ValueError); a bound holding a decision variable is a ModelingError.
Result<BelongTo> new_range(Expression start, Expression end);
// The range over the indices of one axis of an array: [0, len).
Result<BelongTo> range_from_array_length(ArrayLength length);

// A scalar source means the range from 0 to it; an array source is kept as its own variant.
Result<BelongTo> expression_to_belong_to(Expression e);
// A record given as its node is shared, not copied.
Result<BelongTo> placeholder_to_belong_to(Box<Placeholder> p);
Result<BelongTo> element_to_belong_to(Box<Element> e);
// A subscript of a decision variable that still has dimensions is refused: such a set has no meaning
// as instance data and could not be written out.
Result<BelongTo> subscript_to_belong_to(Subscript s);

// An element whose ndim is one less than its set's dimensionality.
Element new_element(std::string name, BelongTo belong_to, OptText description, OptText latex);

}  // namespace quenlith::model
