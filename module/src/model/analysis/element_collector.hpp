#pragma once
// Which Elements an expression or condition binds through its reductions and which it uses freely.
// The forall checks (forall lists, constraints, custom penalty terms) compare these sets with their
// forall lists.
//
// The sets refer to the Elements inside the walked tree without copying them, so a collector must not
// outlive what it walked. Elements compare and hash structurally (name, ndim, set; never description or
// LaTeX texts).
#include <cstdint>
#include <unordered_set>

#include "model/expression/expression.hpp"

namespace quenlith::model {

struct ElementRef {
    const Element* element;
    std::uint64_t hash;
};
struct ElementRefHash {
    std::size_t operator()(const ElementRef& r) const noexcept { return static_cast<std::size_t>(r.hash); }
};
struct ElementRefEq {
    bool operator()(const ElementRef& a, const ElementRef& b) const;
};
using ElementSet = std::unordered_set<ElementRef, ElementRefHash, ElementRefEq>;

ElementRef element_ref(const Element& e);
bool element_set_contains(const ElementSet& set, const Element& e);

struct ElementCollector {
    // Every Element met as the index of a reduction anywhere earlier in the walk. Not scoped to the
    // reduction's operand: once bound, an Element counts as bound for the rest of the walk.
    ElementSet bound;
    // Every Element met elsewhere while `bound` did not hold it (it may end up in both sets when it was
    // used before the reduction that binds it).
    ElementSet free;
    // Set just before the walk meets a reduction's index Element; cleared by that meeting.
    bool entering_index = false;
};

ElementCollector new_element_collector();

// The walks. They only read the tree and never fail; deep trees are walked with an explicit stack.
void collect_elements(ElementCollector& collector, const Expression& e);
void collect_elements_in_condition(ElementCollector& collector, const ConditionalExpr& c);
void collect_elements_in_subscript(ElementCollector& collector, const Subscript& s);
void collect_elements_in_element(ElementCollector& collector, const Element& e);
// The sets point into what was walked: walking a temporary would leave them dangling.
void collect_elements(ElementCollector& collector, Expression&& e) = delete;
void collect_elements_in_condition(ElementCollector& collector, ConditionalExpr&& c) = delete;
void collect_elements_in_subscript(ElementCollector& collector, Subscript&& s) = delete;
void collect_elements_in_element(ElementCollector& collector, Element&& e) = delete;

// The bound and free sets of a fresh collector filled over one condition.
struct ConditionElements {
    ElementSet bound;
    ElementSet free;
};
ConditionElements collect_condition_elements(const ConditionalExpr& c);
ConditionElements collect_condition_elements(ConditionalExpr&& c) = delete;

}  // namespace quenlith::model
