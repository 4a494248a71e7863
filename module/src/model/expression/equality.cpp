// Placeholder implementation until structural equality lands: identity only.
#include "model/expression/equality.hpp"

#include <functional>

namespace quenlith::model {

bool eq_expression(const Expression& a, const Expression& b) { return &a.node() == &b.node(); }
bool eq_condition(const ConditionalExpr& a, const ConditionalExpr& b) { return &a.node() == &b.node(); }
bool eq_placeholder(const Placeholder& a, const Placeholder& b) { return a.name == b.name && a.ndim == b.ndim; }
bool eq_element(const Element& a, const Element& b) { return a.name == b.name && a.ndim == b.ndim; }
bool eq_decision_var(const DecisionVar& a, const DecisionVar& b) { return a.name == b.name; }
bool eq_subscript(const Subscript&, const Subscript&) { return false; }
bool eq_array_length(const ArrayLength&, const ArrayLength&) { return false; }
bool eq_range(const Range&, const Range&) { return false; }
std::uint64_t compute_hash(const ExprNode& n) { return std::hash<const void*>()(&n); }
std::uint64_t compute_hash(const CondNode& n) { return std::hash<const void*>()(&n); }
std::uint64_t hash_element(const Element& e) { return std::hash<std::string>()(e.name); }

}  // namespace quenlith::model

namespace quenlith::model {
std::uint64_t Expression::hash() const {
    if (!node_->hashed) {
        node_->cached_hash = compute_hash(*node_);
        node_->hashed = true;
    }
    return node_->cached_hash;
}
std::uint64_t ConditionalExpr::hash() const {
    if (!node_->hashed) {
        node_->cached_hash = compute_hash(*node_);
        node_->hashed = true;
    }
    return node_->cached_hash;
}
}  // namespace quenlith::model
