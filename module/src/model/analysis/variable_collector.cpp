#include "model/analysis/variable_collector.hpp"

#include "model/analysis/target.hpp"
#include "model/expression/equality.hpp"

namespace quenlith::model {

namespace {

std::uint64_t hash_record(const Placeholder& p) { return hash_placeholder(p); }
std::uint64_t hash_record(const Element& e) { return hash_element(e); }
std::uint64_t hash_record(const ArrayLength& a) { return hash_array_length(a); }
std::uint64_t hash_record(const DecisionVar& d) { return hash_decision_var(d); }
bool eq_record(const Placeholder& a, const Placeholder& b) { return eq_placeholder(a, b); }
bool eq_record(const Element& a, const Element& b) { return eq_element(a, b); }
bool eq_record(const ArrayLength& a, const ArrayLength& b) { return eq_array_length(a, b); }
bool eq_record(const DecisionVar& a, const DecisionVar& b) { return eq_decision_var(a, b); }

// The variant takes part in both, so a placeholder never matches an element of the same name.
std::uint64_t hash_variable(const VariableNode& v) {
    std::uint64_t h = std::visit([](const auto& r) { return hash_record(r); }, v);
    return h * 0x9E3779B97F4A7C15ull + v.index();
}

bool eq_variable(const VariableNode& a, const VariableNode& b) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& ra) { return eq_record(ra, std::get<std::decay_t<decltype(ra)>>(b)); }, a);
}

}  // namespace

VariableCollector::VariableCollector() : keys_(16, KeyHash{}, KeyEq{&entries_}) {}

bool VariableCollector::KeyEq::operator()(const Key& a, const Key& b) const {
    return a.hash == b.hash && eq_variable((*entries)[a.index], (*entries)[b.index]);
}

void VariableCollector::insert(VariableNode v) {
    std::uint64_t h = hash_variable(v);
    entries_.push_back(std::move(v));
    if (!keys_.insert(Key{entries_.size() - 1, h}).second) entries_.pop_back();
}

namespace {

struct VariableVisitor : EnterAll {
    VariableCollector& c;

    void placeholder(const Placeholder& p, const Expression*) { c.insert(p); }
    bool element(const Element& e, const Expression*, bool) {
        c.insert(e);
        return true;
    }
    bool decision_var(const DecisionVar& d, const Expression*) {
        c.insert(d);
        return true;
    }
    bool array_length(const ArrayLength& a, const Expression&) {
        c.insert(a);
        return true;
    }
};

}  // namespace

void collect_variables(VariableCollector& collector, const Expression& e) {
    VariableVisitor v{{}, collector};
    walk_expression(v, e);
}
void collect_variables_in_condition(VariableCollector& collector, const ConditionalExpr& c) {
    VariableVisitor v{{}, collector};
    walk_condition(v, c);
}
void collect_variables_in_target(VariableCollector& collector, const AnalysisTarget& target) {
    VariableVisitor v{{}, collector};
    walk_target(v, target);
}

}  // namespace quenlith::model
