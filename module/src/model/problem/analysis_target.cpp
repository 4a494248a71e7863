/*
 * Gathers an analysis target's nodes or variables by wrapping the caller's collector in a matching
 * visitor and walking the whole target with it.
 */
#include "model/problem/analysis_target.hpp"

namespace quenlith::model {

void collect_nodes_in_target(NodeCollector& collector, const AnalysisTarget& target) {
    NodeVisitor v{{}, collector};
    walk_target(v, target);
}

void collect_variables_in_target(VariableCollector& collector, const AnalysisTarget& target) {
    VariableVisitor v{{}, collector};
    walk_target(v, target);
}

}  // namespace quenlith::model
