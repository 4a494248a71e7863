/*
 * Finds names that operands of differing structure share, and collects operands by name.
 * OperandVisitor walks a tree and puts each placeholder and decision variable into one map and
 * each element into another, keyed by name. The first operand of a name stays. A later operand
 * that is not structurally equal to it, or is of the other variant, adds its name once to
 * duplicated_names. ByNameVisitor only keeps a pointer to the first operand of each name, with no
 * comparison. find_duplicated_names seeds the operand map with already known operands before
 * walking.
 */
#include "model/analysis/operand_collector.hpp"

#include "model/analysis/walk.hpp"
#include "model/expression/equality.hpp"

namespace quenlith::model {

namespace {

// The set keeps each name in the list once: a name found differing three times is listed once,
// where it was first found.
void add_duplicate(OperandCollector& c, const std::string& name) {
    if (c.duplicated_set.insert(name).second) c.duplicated_names.push_back(name);
}

struct OperandVisitor : EnterAll {
    OperandCollector& c;

    void placeholder(const Placeholder& p, const Expression*) {
        auto [it, inserted] = c.operands.try_emplace(p.name, p);
        if (inserted) return;
        const Placeholder* known = std::get_if<Placeholder>(&it->second);
        // A decision variable stored under this name makes get_if give null, so the name counts as
        // duplicated too.
        if (!known || !eq_placeholder(*known, p)) add_duplicate(c, p.name);
    }
    // An element is recorded after its set has been walked.
    void element_after(const Element& e) {
        auto [it, inserted] = c.elements.try_emplace(e.name, e);
        if (!inserted && !eq_element(it->second, e)) add_duplicate(c, e.name);
    }
    bool decision_var(const DecisionVar& d, const Expression*) {
        auto [it, inserted] = c.operands.try_emplace(d.name, d);
        if (!inserted) {
            const DecisionVar* known = std::get_if<DecisionVar>(&it->second);
            if (!known || !eq_decision_var(*known, d)) add_duplicate(c, d.name);
        }
        // Entering the variable walks its shape and bounds, so operands met there are checked as
        // well.
        return true;
    }
};

struct ByNameVisitor : EnterAll {
    OperandRefs& found;

    // An element is not stored; only its set is walked.
    void placeholder(const Placeholder& p, const Expression*) { found.try_emplace(p.name, &p); }
    bool decision_var(const DecisionVar& d, const Expression*) {
        found.try_emplace(d.name, &d);
        return true;
    }
};

}  // namespace

OperandCollector new_operand_collector(OperandsByName known) {
    OperandCollector c;
    c.operands = std::move(known);
    return c;
}

void collect_operands(OperandCollector& collector, const Expression& e) {
    // Each call runs a new walk, but the maps and the duplicate list carry over between calls on
    // the same collector.
    OperandVisitor v{{}, collector};
    walk_expression(v, e);
}

void collect_operands_by_name(OperandsByName& map, const Expression& e) {
    // The first operand met under each name in `e` is copied in only when `map` does not already
    // hold that name.
    for (const auto& [name, operand] : operand_refs(e))
        map.try_emplace(std::string(name), std::visit([](const auto* o) { return NamedOperand(*o); }, operand));
}

OperandRefs operand_refs(const Expression& first, const Expression* second) {
    OperandRefs found;
    ByNameVisitor v{{}, found};
    walk_expression(v, first);
    // For a name found in both, the operand from `first` stays, because try_emplace keeps the
    // existing entry.
    if (second) walk_expression(v, *second);
    return found;
}

std::optional<std::vector<std::string>> find_duplicated_names(OperandsByName known, const Expression& e) {
    OperandCollector c = new_operand_collector(std::move(known));
    collect_operands(c, e);
    // No duplicates gives nullopt rather than an empty vector.
    if (c.duplicated_names.empty()) return std::nullopt;
    return std::move(c.duplicated_names);
}

}  // namespace quenlith::model
