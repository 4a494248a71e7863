#pragma once
// Sums and products over index elements. A list of index items stands for nested reductions, the
// first item outermost: there is no multi-index node, only chains of single-index nodes. Every path
// that makes a reduction node (the module functions, DummyIndexedVar, the decoder, replace, the file
// conversions) goes through new_reduction_node, so every node passes the same condition check.
#include <optional>
#include <variant>
#include <vector>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// One index of a reduction: an Element, optionally restricted by a condition (the Element and
// ConditionalElement forms of the `index` argument).
struct IndexItem {
    Box<Element> element;  // shared with the element's node when it has one
    std::optional<ConditionalExpr> condition;
};

// The `index` argument of sum and prod: one item (Single) or a list of items (Sequence, in order).
using Index = std::variant<IndexItem, std::vector<IndexItem>>;

// One node; a present condition holding a decision variable is refused.
Result<ReductionOp> new_reduction_node(ReductionOpKind kind, Box<Element> index,
                                       std::optional<ConditionalExpr> condition, Expression operand);
Result<ReductionOp> new_sum_node(Box<Element> index, std::optional<ConditionalExpr> condition, Expression operand);

// The chain for a whole index, as an Expression holding the outermost ReductionOp. The checks run from
// the innermost level outwards; an empty index list is refused.
Result<Expression> new_reduction_op(ReductionOpKind kind, Index index, Expression operand);
Result<Expression> new_sum_op(Index index, Expression operand);
Result<Expression> new_prod_op(Index index, Expression operand);

// A Sequence index of plain items, one per Element, in order.
Index index_from_elements(std::vector<Element> elements);

// The node's user LaTeX text, or null when none was set.
const std::string* get_reduction_latex(const ReductionOp& op);

}  // namespace quenlith::model
