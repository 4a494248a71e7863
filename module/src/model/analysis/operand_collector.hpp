#pragma once
// The name maps behind a problem's check that no two different operands share a name. Placeholders and
// decision variables share one name space; elements have their own. Whether two operands of one name
// differ is decided by structural equality alone (LaTeX and description texts never count).
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "model/expression/expression.hpp"
#include "model/expression/reduction.hpp"

namespace quenlith::model {

// A copy of a placeholder or of a decision variable (in this variant order).
using NamedOperand = std::variant<Placeholder, DecisionVar>;
using OperandsByName = std::unordered_map<std::string, NamedOperand>;

struct OperandCollector {
    OperandsByName operands;
    std::unordered_map<std::string, Element> elements;
    // The names that two different operands share, in the order they were found.
    std::vector<std::string> duplicated_names;
    std::unordered_set<std::string> duplicated_set;
};

// A collector whose operand map is `known` (taken over), with no elements and no duplicated names.
OperandCollector new_operand_collector(OperandsByName known);

// Records every placeholder, decision variable and element of the tree, and the names that two
// different ones share. May be called several times on one collector.
void collect_operands(OperandCollector& collector, const Expression& e);

// Stores each placeholder and decision variable under its name; the first one met stays and nothing
// is compared.
void collect_operands_by_name(OperandsByName& map, const Expression& e);

// The same without copies: the first placeholder or decision variable under each name of `first`,
// then of `second`, reached as the walk reaches them (through element sets, shapes and bounds too).
// Names and records stay in the expressions' nodes, which a moved or copied expression handle keeps.
using OperandRef = std::variant<const Placeholder*, const DecisionVar*>;
using OperandRefs = std::unordered_map<std::string_view, OperandRef>;
OperandRefs operand_refs(const Expression& first, const Expression* second = nullptr);

// The names that an operand of `e` shares with a different operand of `known` or of `e` itself; none
// when there is no such name.
std::optional<std::vector<std::string>> find_duplicated_names(OperandsByName known, const Expression& e);

}  // namespace quenlith::model
