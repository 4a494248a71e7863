/*
 * Builds sum and product nodes, checking each one, and turns an index of several items into a
 * chain of single-index nodes whose first item is outermost.
 */
#include "model/expression/reduction.hpp"

#include "model/expression/builders.hpp"

namespace quenlith::model {

Result<ReductionOp> new_reduction_node(ReductionOpKind kind, Box<Element> index,
                                       std::optional<ConditionalExpr> condition, Expression operand) {
    if (condition && condition_contains_decision_var(*condition))
        return modeling_error("the condition expression contains a decision variable");
    return ReductionOp{std::move(index), std::move(condition), std::move(operand), std::nullopt, kind};
}

Result<ReductionOp> new_sum_node(Box<Element> index, std::optional<ConditionalExpr> condition, Expression operand) {
    return new_reduction_node(ReductionOpKind::Sum, std::move(index), std::move(condition), std::move(operand));
}

Result<Expression> new_reduction_op(ReductionOpKind kind, Index index, Expression operand) {
    // A single item gives exactly one node, with no chain to build.
    if (auto* single = std::get_if<IndexItem>(&index)) {
        QL_TRY_ASSIGN(ReductionOp node, new_reduction_node(kind, std::move(single->element),
                                                            std::move(single->condition), std::move(operand)));
        return Expression::make(std::move(node));
    }
    auto& items = std::get<std::vector<IndexItem>>(index);
    // Without an item there is no node to return, and the operand alone is no reduction.
    if (items.empty()) return modeling_error("the index list of a reduction must not be empty");
    // Innermost first: the last item wraps the operand, the first item ends up outermost.
    Expression current = std::move(operand);
    // k runs from size-1 down to 0: for items [i, j], j wraps the operand first and i wraps that,
    // giving a sum over i of a sum over j; a refused level returns its error at once, and the
    // levels built so far are dropped.
    for (std::size_t k = items.size(); k-- > 0;) {
        QL_TRY_ASSIGN(ReductionOp node, new_reduction_node(kind, std::move(items[k].element),
                                                            std::move(items[k].condition), std::move(current)));
        current = Expression::make(std::move(node));
    }
    return current;
}

Result<Expression> new_sum_op(Index index, Expression operand) {
    return new_reduction_op(ReductionOpKind::Sum, std::move(index), std::move(operand));
}

Result<Expression> new_prod_op(Index index, Expression operand) {
    return new_reduction_op(ReductionOpKind::Prod, std::move(index), std::move(operand));
}

// Always the Sequence form, even for one element, so a single element still goes through the loop
// of new_reduction_op; an empty vector gives an index that new_reduction_op refuses.
Index index_from_elements(std::vector<Element> elements) {
    std::vector<IndexItem> items;
    items.reserve(elements.size());
    for (auto& e : elements) items.push_back(IndexItem{std::move(e), std::nullopt});
    return Index(std::in_place_type<std::vector<IndexItem>>, std::move(items));
}

// The pointer refers into op and stays valid only while op lives unchanged.
const std::string* get_reduction_latex(const ReductionOp& op) { return op.latex ? &*op.latex : nullptr; }

}  // namespace quenlith::model
