// Placeholder implementation until the algebra lands: unfolded nodes only.
#include "model/expression/arithmetic.hpp"

#include "model/expression/builders.hpp"

namespace quenlith::model {

Expression add(Expression a, Expression b) {
    return Expression::make(CommutativeOp{TermList{a, b}, std::nullopt, CommutativeOpKind::Add});
}
Expression multiply(Expression a, Expression b) {
    return Expression::make(CommutativeOp{TermList{a, b}, std::nullopt, CommutativeOpKind::Mul});
}
Expression negate(Expression a) { return multiply(integer_lit(-1), std::move(a)); }
Expression subtract(Expression a, Expression b) { return add(std::move(a), negate(std::move(b))); }
Result<Expression> divide(Expression a, Expression b) {
    return multiply(std::move(a), Expression::make(new_pow_op(std::move(b), integer_lit(-1))));
}
Result<Expression> modulo(Expression a, Expression b) {
    return Expression::make(new_mod_op(std::move(a), std::move(b)));
}
Result<Expression> power(Expression base, Expression exponent) {
    return Expression::make(new_pow_op(std::move(base), std::move(exponent)));
}

}  // namespace quenlith::model
