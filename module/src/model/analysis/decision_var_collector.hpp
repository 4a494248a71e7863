#pragma once
// The decision variables of a model, sorted for the variable declarations of a problem's LaTeX form.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// One ordered set per kind, in the order Binary, Integer, Continuous, SemiInteger, SemiContinuous.
// A set is ordered by the number of dimensions, then by the name's bytes; two variables with equal
// dimension count and name are one entry, and the first one inserted stays.
struct DecisionVarCollector {
    using Key = std::pair<std::uint64_t, std::string>;
    std::array<std::map<Key, DecisionVar>, 5> by_kind;
    bool empty() const;
};

void insert_decision_var(DecisionVarCollector& collector, const DecisionVar& v);
// Every decision variable met in the expression, directly or as the variable of a subscript. Neither
// Elements' sets, array lengths nor the variables' own shapes and bounds are looked into.
void collect_decision_vars(DecisionVarCollector& collector, const Expression& e);

}  // namespace quenlith::model
