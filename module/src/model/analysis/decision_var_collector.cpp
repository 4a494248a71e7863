/*
 * Fills a DecisionVarCollector from an expression tree. A walk visitor inserts each decision
 * variable it meets into the map for that variable's kind, keyed by its dimension count and name,
 * and does not look inside the variable.
 */
#include "model/analysis/decision_var_collector.hpp"

#include "model/analysis/walk.hpp"

namespace quenlith::model {

bool DecisionVarCollector::empty() const {
    for (const auto& set : by_kind)
        if (!set.empty()) return false;
    return true;
}

void insert_decision_var(DecisionVarCollector& collector, const DecisionVar& v) {
    // try_emplace leaves an existing entry untouched, so a second variable with the same ndim and
    // name is dropped. The kind's numeric value indexes by_kind directly.
    collector.by_kind[static_cast<std::size_t>(v.kind)].try_emplace(DecisionVarCollector::Key{v.ndim(), v.name}, v);
}

namespace {

struct DecisionVarVisitor : EnterAll {
    DecisionVarCollector& c;

    bool element(const Element&, const Expression*, bool) { return false; }
    // Returning false keeps the walk out of the variable's shape and bounds, so decision variables
    // inside them are never collected.
    bool decision_var(const DecisionVar& d, const Expression*) {
        insert_decision_var(c, d);
        return false;
    }
    bool array_length(const ArrayLength&, const Expression&) { return false; }
};

}  // namespace

void collect_decision_vars(DecisionVarCollector& collector, const Expression& e) {
    DecisionVarVisitor v{{}, collector};
    walk_expression(v, e);
}

}  // namespace quenlith::model
