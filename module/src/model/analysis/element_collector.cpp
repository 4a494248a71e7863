/*
 * Splits the Elements of an expression, condition, subscript or Element into bound and free sets,
 * using one visitor over the walks of walk.hpp. Each collect_* entry point adds to the caller's
 * collector, so the sets build up across calls. collect_condition_elements instead fills a fresh
 * collector and moves its two sets out.
 */
#include "model/analysis/element_collector.hpp"

#include "model/analysis/walk.hpp"
#include "model/expression/equality.hpp"

namespace quenlith::model {

bool ElementRefEq::operator()(const ElementRef& a, const ElementRef& b) const {
    // The hash is compared first as a cheap filter. Equal hashes still need structural equality,
    // because different Elements can share a hash.
    return a.hash == b.hash && eq_element(*a.element, *b.element);
}

ElementRef element_ref(const Element& e) { return ElementRef{&e, hash_element(e)}; }

bool element_set_contains(const ElementSet& set, const Element& e) {
    return set.find(element_ref(e)) != set.end();
}

ElementCollector new_element_collector() { return ElementCollector{}; }

namespace {

// Meeting an Element as a reduction's index binds it; meeting it anywhere else uses it unless it is
// bound already. The Elements that a set depends on are uses, also for a reduction's index.
struct ElementVisitor : EnterAll {
    ElementCollector& c;

    bool element(const Element& el, const Expression*, bool index) {
        ElementRef ref = element_ref(el);
        // The walk's index flag is copied into entering_index so that this same meeting binds the
        // Element. The flag is cleared again just below, so only this one Element is bound and
        // later meetings count as uses.
        if (index) c.entering_index = true;
        if (c.entering_index) {
            c.bound.insert(ref);
            c.entering_index = false;
        } else if (c.bound.find(ref) == c.bound.end()) {
            c.free.insert(ref);
        }
        // Returning true lets the walk go into the Element's set, whose Elements are then recorded
        // as uses.
        return true;
    }
};

}  // namespace

void collect_elements(ElementCollector& collector, const Expression& e) {
    ElementVisitor v{{}, collector};
    walk_expression(v, e);
}

void collect_elements_in_condition(ElementCollector& collector, const ConditionalExpr& c) {
    ElementVisitor v{{}, collector};
    walk_condition(v, c);
}

void collect_elements_in_subscript(ElementCollector& collector, const Subscript& s) {
    ElementVisitor v{{}, collector};
    walk_subscript(v, s);
}

void collect_elements_in_element(ElementCollector& collector, const Element& e) {
    ElementVisitor v{{}, collector};
    walk_element(v, e);
}

ConditionElements collect_condition_elements(const ConditionalExpr& c) {
    ElementCollector collector = new_element_collector();
    collect_elements_in_condition(collector, c);
    // The sets are moved out, and the local collector is dropped.
    return ConditionElements{std::move(collector.bound), std::move(collector.free)};
}

}  // namespace quenlith::model
