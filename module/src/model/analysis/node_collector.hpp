#pragma once
// Every node of a tree whose class is among the requested ones, one entry per occurrence, in the walk's
// order (extract_nodes). Which classes are requested is the caller's: the filter is asked with the
// node's variant and kind, and a matching node is kept as a handle to the node with its whole subtree.
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "model/expression/expression.hpp"
#include "model/analysis/target.hpp"

namespace quenlith::model {

// What decides a node's class: its variant and, for decision variables, operators and conditions, its
// kind (0 for the other variants).
struct NodeClassKey {
    bool condition;          // a ConditionalExpr rather than an Expression
    std::uint8_t variant;    // Expression::Variant or ConditionalExpr::Variant
    std::uint8_t kind;
};

using CollectedNode = std::variant<Expression, ConditionalExpr>;

struct NodeCollector {
    std::function<bool(NodeClassKey)> filter;
    std::vector<CollectedNode> result;
};

// Every part of a problem, constraint, penalty term or forall list, in their fixed order.
void collect_nodes_in_target(NodeCollector& collector, const AnalysisTarget& target);

}  // namespace quenlith::model
