#pragma once
// Every node of a tree whose class is among the requested ones, one entry per occurrence, in the walk's
// order (extract_nodes). Which classes are requested is the caller's: the filter is asked with the
// node's variant and kind, and a matching node is kept as a handle to the node with its whole subtree.
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "model/analysis/walk.hpp"
#include "model/expression/expression.hpp"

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

// The visitor (walk.hpp) that collects into `c`. Records met outside a node of their own (an element's
// set, a bound, a subscripted variable) are wrapped into a node only when they match.
struct NodeVisitor : EnterAll {
    static constexpr bool kEveryOccurrence = true;
    NodeCollector& c;

    template <class Record>
    void record(const Record& r, const Expression* node, NodeClassKey key) {
        if (!c.filter(key)) return;
        c.result.emplace_back(node ? *node : Expression::make(r));
    }

    void number(const Expression& e) { record(e.get<NumericValue>(), &e, key_of(Expression::NumberLit)); }
    void placeholder(const Placeholder& p, const Expression* node) {
        record(p, node, key_of(Expression::Placeholder));
    }
    bool element(const Element& e, const Expression* node, bool) {
        record(e, node, key_of(Expression::Element));
        return true;
    }
    bool decision_var(const DecisionVar& d, const Expression* node) {
        record(d, node, key_of(Expression::DecisionVar, static_cast<std::uint8_t>(d.kind)));
        return true;
    }
    bool subscript(const Subscript& s, const Expression* node) {
        record(s, node, key_of(Expression::Subscript));
        return true;
    }
    bool array_length(const ArrayLength& a, const Expression& node) {
        record(a, &node, key_of(Expression::ArrayLength));
        return true;
    }
    bool operation(const Expression& e) {
        if (c.filter(key_of(e.variant(), kind_of(e)))) c.result.emplace_back(e);
        return true;
    }
    bool condition(const ConditionalExpr& cond) {
        std::uint8_t kind = 0;
        if (const CompareOp* cmp = cond.get_if<CompareOp>()) kind = static_cast<std::uint8_t>(cmp->kind);
        else kind = static_cast<std::uint8_t>(cond.get<LogicalOp>().kind);
        if (c.filter(NodeClassKey{true, cond.variant(), kind})) c.result.emplace_back(cond);
        return true;
    }

private:
    static NodeClassKey key_of(Expression::Variant v, std::uint8_t kind = 0) { return NodeClassKey{false, v, kind}; }

    static std::uint8_t kind_of(const Expression& e) {
        switch (e.variant()) {
        case Expression::DecisionVar: return static_cast<std::uint8_t>(e.get<DecisionVar>().kind);
        case Expression::UnaryOp: return static_cast<std::uint8_t>(e.get<UnaryOp>().kind);
        case Expression::BinaryOp: return static_cast<std::uint8_t>(e.get<BinaryOp>().kind);
        case Expression::CommutativeOp: return static_cast<std::uint8_t>(e.get<CommutativeOp>().kind);
        case Expression::ReductionOp: return static_cast<std::uint8_t>(e.get<ReductionOp>().kind);
        default: return 0;
        }
    }
};

}  // namespace quenlith::model
