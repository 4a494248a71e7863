#pragma once
// The placeholders, elements, array lengths and decision variables of a tree, each once, in the order
// of first visit (extract_variables).
#include <cstdint>
#include <unordered_set>
#include <variant>
#include <vector>

#include "model/expression/expression.hpp"
#include "model/analysis/target.hpp"

namespace quenlith::model {

// A copy of one of four records, in this variant order.
using VariableNode = std::variant<Placeholder, Element, ArrayLength, DecisionVar>;

// An insertion-ordered set: two entries are the same when they are of the same variant and
// structurally equal. Inserting one that is present leaves the set unchanged (the first copy stays).
class VariableCollector {
public:
    VariableCollector();
    VariableCollector(const VariableCollector&) = delete;
    VariableCollector& operator=(const VariableCollector&) = delete;

    void insert(VariableNode v);
    const std::vector<VariableNode>& entries() const { return entries_; }

private:
    struct Key {
        std::size_t index;  // into entries_
        std::uint64_t hash;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept { return static_cast<std::size_t>(k.hash); }
    };
    struct KeyEq {
        const std::vector<VariableNode>* entries;
        bool operator()(const Key& a, const Key& b) const;
    };
    std::vector<VariableNode> entries_;
    std::unordered_set<Key, KeyHash, KeyEq> keys_;
};

void collect_variables(VariableCollector& collector, const Expression& e);
void collect_variables_in_condition(VariableCollector& collector, const ConditionalExpr& c);
// Every part of a problem, constraint, penalty term or forall list, in their fixed order.
void collect_variables_in_target(VariableCollector& collector, const AnalysisTarget& target);

}  // namespace quenlith::model
