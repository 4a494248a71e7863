#pragma once
// The arithmetic operators over expressions. `+` and `*` fold locally and never fail; `/`, `%` and
// `**` fold nothing and carry the modelling checks.
#include <optional>

#include "model/expression/expression.hpp"

namespace quenlith::model {

Expression add(Expression a, Expression b);
Expression multiply(Expression a, Expression b);
Expression negate(Expression a);
Expression subtract(Expression a, Expression b);
Result<Expression> divide(Expression a, Expression b);
Result<Expression> modulo(Expression a, Expression b);
Result<Expression> power(Expression base, Expression exponent);

}  // namespace quenlith::model
