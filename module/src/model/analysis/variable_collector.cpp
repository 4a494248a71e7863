#include "model/analysis/variable_collector.hpp"

#include <functional>
#include <string_view>

#include "model/expression/equality.hpp"

namespace quenlith::model {

namespace {

// Keys that equal records share: the name and the number of dimensions (an array length's axis and its
// array's name). Cheaper than the full structural hash; records that differ only deeper (two elements
// of one name over different sets) share a key and are told apart by the equality.
std::uint64_t key(std::string_view name, std::uint64_t n, std::uint64_t variant) {
    return std::hash<std::string_view>()(name) ^ ((n * 0x9E3779B97F4A7C15ull) + variant);
}
std::uint64_t hash_record(const Placeholder& p) { return key(p.name, p.ndim, 0); }
std::uint64_t hash_record(const Element& e) { return key(e.name, e.ndim, 1); }
std::uint64_t hash_record(const DecisionVar& d) { return key(d.name, d.ndim(), 3); }
std::uint64_t hash_record(const ArrayLength& a) {
    struct Name {
        std::string_view operator()(const Box<Placeholder>& p) const { return p->name; }
        std::string_view operator()(const Box<Element>& e) const { return e->name; }
        std::string_view operator()(const Box<Subscript>&) const { return {}; }
    };
    return key(std::visit(Name{}, a.array), a.axis, 2);
}
bool eq_record(const Placeholder& a, const Placeholder& b) { return eq_placeholder(a, b); }
bool eq_record(const Element& a, const Element& b) { return eq_element(a, b); }
bool eq_record(const ArrayLength& a, const ArrayLength& b) { return eq_array_length(a, b); }
bool eq_record(const DecisionVar& a, const DecisionVar& b) { return eq_decision_var(a, b); }

}  // namespace

template <class Record>
bool VariableCollector::insert_record(const Record& r, const Expression* node) {
    const std::uint64_t h = hash_record(r);
    auto [first, last] = by_hash_.equal_range(h);
    for (auto it = first; it != last; ++it) {
        // Entries of another variant never match, so a placeholder never hides an element of its name.
        const Record* entry = entries_[it->second].get_if<Record>();
        if (entry && eq_record(*entry, r)) return false;
    }
    by_hash_.emplace(h, entries_.size());
    entries_.push_back(node ? *node : Expression::make(r));
    return true;
}

bool VariableCollector::insert(const Placeholder& p, const Expression* node) { return insert_record(p, node); }
bool VariableCollector::insert(const Element& e, const Expression* node) { return insert_record(e, node); }
bool VariableCollector::insert(const ArrayLength& a, const Expression* node) { return insert_record(a, node); }
bool VariableCollector::insert(const DecisionVar& d, const Expression* node) { return insert_record(d, node); }

void collect_variables(VariableCollector& collector, const Expression& e) {
    VariableVisitor v{{}, collector};
    walk_expression(v, e);
}

}  // namespace quenlith::model
