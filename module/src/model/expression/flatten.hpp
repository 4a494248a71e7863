#pragma once
// Flat forms of a sum and of a product, as the protobuf writer stores those whose terms carry LaTeX
// texts. Each fails only for nesting too deep to open (RecursionError).
#include "model/core/result.hpp"
#include "model/expression/expression.hpp"

namespace quenlith::model {

// The sum with its nested sums opened, its literals summed into one trailing literal and zero
// literals dropped.
Result<CommutativeOp> flatten_sum(const CommutativeOp& op);

// The product with its nested products opened (their coefficients moved to the front), and a power
// followed by a power of an equal base merged once.
Result<CommutativeOp> flatten_product(const CommutativeOp& op);

}  // namespace quenlith::model
