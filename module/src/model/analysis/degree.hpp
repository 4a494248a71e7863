#pragma once
// The polynomial degree of an expression, for is_linear, is_quadratic, is_higher_order and
// is_dynamic_degree. Degrees are doubles: a literal float exponent gives fractional degrees, and a
// product over a literal range multiplies by the range's length.
#include <limits>

#include "model/expression/expression.hpp"

namespace quenlith::model {

struct Degree {
    double degree = 0.0;  // the expression's own degree
    double max_degree = -std::numeric_limits<double>::infinity();  // the highest degree of any node in it
    bool dynamic = false;  // some node's degree depends on instance data
};

// One pass over the tree; never fails, whatever its depth.
Degree analyse_degree(const Expression& e);

bool is_linear(const Degree& d);
bool is_quadratic(const Degree& d);
bool is_higher_order(const Degree& d);
bool is_dynamic_degree(const Degree& d);

}  // namespace quenlith::model
