#pragma once
// The placeholders, elements, array lengths and decision variables of a tree, each once, in the order
// of first visit (extract_variables).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/analysis/walk.hpp"
#include "model/expression/expression.hpp"

namespace quenlith::model {

// An insertion-ordered set of placeholders, elements, array lengths and decision variables, each kept
// as a node of its own. Two entries are the same when they are of the same variant and structurally
// equal; inserting one that is present leaves the set unchanged (the first copy stays, with its own
// LaTeX and description texts).
class VariableCollector {
public:
    // `node` is the record's own node when it was met as one (kept as it is); a record met elsewhere (an
    // element's set, a subscripted variable, a bound) gets a node of its own when it is new. Returns
    // whether it was new: the parts of a record equal to an entry (its set, shape and bounds, array)
    // are equal to the entry's, which were collected when the entry was.
    bool insert(const Placeholder& p, const Expression* node);
    bool insert(const Element& e, const Expression* node);
    bool insert(const ArrayLength& a, const Expression* node);
    bool insert(const DecisionVar& d, const Expression* node);
    const std::vector<Expression>& entries() const { return entries_; }

private:
    template <class Record>
    bool insert_record(const Record& r, const Expression* node);
    std::vector<Expression> entries_;
    std::unordered_multimap<std::uint64_t, std::size_t> by_hash_;  // key -> index in entries_
};

// The visitor (walk.hpp) that collects into `c`.
struct VariableVisitor : EnterAll {
    VariableCollector& c;

    void placeholder(const Placeholder& p, const Expression* node) { c.insert(p, node); }
    bool element(const Element& e, const Expression* node, bool) { return c.insert(e, node); }
    bool decision_var(const DecisionVar& d, const Expression* node) { return c.insert(d, node); }
    bool array_length(const ArrayLength& a, const Expression& node) { return c.insert(a, &node); }
};

void collect_variables(VariableCollector& collector, const Expression& e);

}  // namespace quenlith::model
