#pragma once
// The text of a double in every text form of the result model: the shortest decimal digits that read
// back as the same double, positional (never an exponent), without a fractional part when integral;
// "NaN", "inf" and "-inf" for the special values.
#include <string>

namespace quenlith::model::exp {

void append_float_text(std::string& out, double v);
std::string float_text(double v);

}  // namespace quenlith::model::exp
