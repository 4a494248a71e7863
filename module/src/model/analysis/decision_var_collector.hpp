#pragma once
// The decision variables of a model, one ordered set per kind, as a problem's LaTeX form declares them.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "model/expression/expression.hpp"
#include "model/expression/reduction.hpp"

namespace quenlith::model {

// Ordered by the number of dimensions, then by name byte by byte. Two variables with equal dimension
// count and name are one key: the first inserted stays, whatever their other fields.
struct DecisionVarCollector {
    using Key = std::pair<std::uint64_t, std::string>;
    // Indexed by DecisionVarKind: Binary, Integer, Continuous, SemiInteger, SemiContinuous.
    std::array<std::map<Key, DecisionVar>, 5> by_kind;
    bool empty() const;
};

void insert_decision_var(DecisionVarCollector& collector, const DecisionVar& v);

// Records the decision variables of the tree. Nothing inside an element's set, an array length's array
// or a decision variable's shape and bounds is looked at, nor a reduction's index.
void collect_decision_vars(DecisionVarCollector& collector, const Expression& e);

}  // namespace quenlith::model
