#pragma once
// The walks behind the duplicated-name check of a problem's `+=`: no two different variables may share
// one name across the objective, the constraints and the penalty terms.
//
// Placeholders and decision variables share one name space; Elements have their own, filled only from
// the item being added, so an Element never clashes with a placeholder or variable of its name and is
// compared only with Elements of the same item. Records compare structurally (never description or
// LaTeX texts). Both walks reach every node: both sides of comparisons and every term of logical
// conditions, reductions' index Elements, conditions and operands, a subscript's variable and then its
// subscripts, array lengths' targets, every Element's set, and each decision variable's shape and its
// upper, then lower bound. They use an explicit stack, so trees of any depth are fine.
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "model/expression/expression.hpp"

namespace quenlith::model {

// A placeholder or decision variable recorded under its name (Placeholder first).
using NamedOperand = std::variant<Placeholder, DecisionVar>;
using OperandsByName = std::unordered_map<std::string, NamedOperand>;

// Records each placeholder and decision variable met under its name unless the name already has an
// entry (the first one met stays; nothing is compared). Elements are walked through, never recorded.
void collect_operands_by_name(OperandsByName& known, const Expression& e);

struct OperandCollector {
    OperandsByName operands;
    std::unordered_map<std::string, Element> elements;
    // The names that two different operands share, in the order they were found, each once.
    std::vector<std::string> duplicated_names;
    std::unordered_set<std::string> duplicated_set;
};

// A collector that checks against what is already known (taken over).
OperandCollector new_operand_collector(OperandsByName known);
// Records what is new and notes every name under which a different operand was met.
void collect_operands(OperandCollector& collector, const Expression& e);
// The clashing names of one added expression, or nothing.
std::optional<std::vector<std::string>> find_duplicated_names(OperandsByName known, const Expression& e);

}  // namespace quenlith::model
