#pragma once
// Structural hashing: equal values (equality.hpp) hash alike. Each node's hash is computed once and
// cached in the node; every walk uses an explicit stack, so trees of any depth are fine.
#include <cstdint>
#include <memory>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// Uncached structural hashes; Expression::hash() and ConditionalExpr::hash() cache them per node.
std::uint64_t compute_hash(const ExprNode& n);
std::uint64_t compute_hash(const CondNode& n);
// Hashes nodes, caching each node's hash (and whether its subtree holds a NaN literal) in the node,
// with buffers kept from one call to the next: for a walk that needs the hashes of many subtrees.
class NodeHasher {
public:
    NodeHasher();
    ~NodeHasher();
    NodeHasher(const NodeHasher&) = delete;
    NodeHasher& operator=(const NodeHasher&) = delete;
    void ensure(const ExprNode& n);
    void ensure(const CondNode& n);

private:
    struct Buffers;
    std::unique_ptr<Buffers> b_;  // made on first need
};

// Hashes of records that are not nodes of their own (for hash sets of elements, variables, ...).
std::uint64_t hash_placeholder(const Placeholder& p);
std::uint64_t hash_element(const Element& e);
std::uint64_t hash_decision_var(const DecisionVar& v);
std::uint64_t hash_subscript(const Subscript& s);
std::uint64_t hash_array_length(const ArrayLength& a);

}  // namespace quenlith::model
