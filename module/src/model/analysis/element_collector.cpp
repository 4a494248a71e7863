#include "model/analysis/element_collector.hpp"

#include <vector>

#include "model/expression/equality.hpp"

namespace quenlith::model {

bool ElementRefEq::operator()(const ElementRef& a, const ElementRef& b) const {
    return a.hash == b.hash && eq_element(*a.element, *b.element);
}

ElementRef element_ref(const Element& e) { return ElementRef{&e, hash_element(e)}; }

bool element_set_contains(const ElementSet& set, const Element& e) {
    return set.find(element_ref(e)) != set.end();
}

ElementCollector new_element_collector() { return ElementCollector{}; }

namespace {

// One pending visit of the walk. The walk is a pre-order traversal kept on an explicit stack, so that
// the order in which Elements are met (which decides bound against free) is exactly the recursive one
// while trees of any depth are walked without touching the C++ stack.
struct Item {
    enum Tag : std::uint8_t { Expr, Cond, Elem, IndexElem, Sub, Var, Bound } tag;
    const void* p;
};

class Walker {
public:
    explicit Walker(ElementCollector& c) : c_(c) {}

    void run(Item first) {
        stack_.push_back(first);
        while (!stack_.empty()) {
            Item it = stack_.back();
            stack_.pop_back();
            switch (it.tag) {
            case Item::Expr: visit_expr(*static_cast<const Expression*>(it.p)); break;
            case Item::Cond: visit_cond(*static_cast<const ConditionalExpr*>(it.p)); break;
            case Item::Elem: visit_element(*static_cast<const Element*>(it.p)); break;
            case Item::IndexElem:
                c_.entering_index = true;
                visit_element(*static_cast<const Element*>(it.p));
                break;
            case Item::Sub: visit_subscript(*static_cast<const Subscript*>(it.p)); break;
            case Item::Var: visit_var(*static_cast<const DecisionVar*>(it.p)); break;
            case Item::Bound: visit_bound(*static_cast<const DecisionVarBound*>(it.p)); break;
            }
        }
    }

private:
    // Children are pushed last-first so that they are popped in their natural order.
    void push(Item::Tag t, const void* p) { stack_.push_back(Item{t, p}); }

    void visit_expr(const Expression& e) {
        switch (e.variant()) {
        case Expression::NumberLit:
        case Expression::Placeholder: break;
        case Expression::Element: visit_element(e.get<Element>()); break;
        case Expression::DecisionVar: visit_var(e.get<DecisionVar>()); break;
        case Expression::Subscript: visit_subscript(e.get<Subscript>()); break;
        case Expression::ArrayLength: {
            const auto& array = e.get<ArrayLength>().array;
            if (auto* el = std::get_if<Box<Element>>(&array)) push(Item::Elem, &el->get());
            else if (auto* s = std::get_if<Box<Subscript>>(&array)) push(Item::Sub, &s->get());
            break;
        }
        case Expression::UnaryOp: push(Item::Expr, &e.get<UnaryOp>().operand); break;
        case Expression::BinaryOp: {
            const auto& b = e.get<BinaryOp>();
            push(Item::Expr, &b.right);
            push(Item::Expr, &b.left);
            break;
        }
        case Expression::CommutativeOp: {
            const auto& terms = e.get<CommutativeOp>().terms;
            for (std::size_t i = terms.size(); i-- > 0;) push(Item::Expr, &terms[i]);
            break;
        }
        case Expression::ReductionOp: {
            const auto& r = e.get<ReductionOp>();
            push(Item::Expr, &r.operand);
            if (r.condition) push(Item::Cond, &*r.condition);
            push(Item::IndexElem, &r.index);
            break;
        }
        }
    }

    void visit_cond(const ConditionalExpr& c) {
        if (auto* cmp = c.get_if<CompareOp>()) {
            push(Item::Expr, &cmp->right);
            push(Item::Expr, &cmp->left);
        } else {
            const auto& terms = c.get<LogicalOp>().terms;
            for (std::size_t i = terms.size(); i-- > 0;) push(Item::Cond, &terms[i]);
        }
    }

    void visit_element(const Element& el) {
        ElementRef ref = element_ref(el);
        if (c_.entering_index) {
            c_.bound.insert(ref);
            c_.entering_index = false;
        } else if (c_.bound.find(ref) == c_.bound.end()) {
            c_.free.insert(ref);
        }
        // The Elements that the set depends on are uses, also for a reduction's index.
        const BelongTo& set = el.belong_to;
        if (auto* r = std::get_if<Range>(&set)) {
            push(Item::Expr, &r->end);
            push(Item::Expr, &r->start);
        } else if (auto* inner = std::get_if<Box<Element>>(&set)) {
            push(Item::Elem, &inner->get());
        } else if (auto* s = std::get_if<Box<Subscript>>(&set)) {
            push(Item::Sub, &s->get());
        }
    }

    void visit_subscript(const Subscript& s) {
        for (std::size_t i = s.subscripts.size(); i-- > 0;) push(Item::Expr, &s.subscripts[i]);
        const auto& v = s.variable;
        if (auto* el = std::get_if<Box<Element>>(&v)) push(Item::Elem, &el->get());
        else if (auto* dv = std::get_if<Box<DecisionVar>>(&v)) push(Item::Var, &dv->get());
        else if (auto* sub = std::get_if<Box<Subscript>>(&v)) push(Item::Sub, &sub->get());
    }

    // Shape first, then the upper bound, then the lower bound.
    void visit_var(const DecisionVar& v) {
        push(Item::Bound, &v.lower_bound);
        push(Item::Bound, &v.upper_bound);
        for (std::size_t i = v.shape.size(); i-- > 0;) push(Item::Expr, &v.shape[i]);
    }

    void visit_bound(const DecisionVarBound& b) {
        if (auto* e = std::get_if<Expression>(&b)) push(Item::Expr, e);
        else if (auto* s = std::get_if<Box<Subscript>>(&b)) push(Item::Sub, &s->get());
    }

    ElementCollector& c_;
    std::vector<Item> stack_;
};

}  // namespace

void collect_elements(ElementCollector& collector, const Expression& e) { Walker(collector).run({Item::Expr, &e}); }

void collect_elements_in_condition(ElementCollector& collector, const ConditionalExpr& c) {
    Walker(collector).run({Item::Cond, &c});
}

void collect_elements_in_subscript(ElementCollector& collector, const Subscript& s) {
    Walker(collector).run({Item::Sub, &s});
}

void collect_elements_in_element(ElementCollector& collector, const Element& e) {
    Walker(collector).run({Item::Elem, &e});
}

ConditionElements collect_condition_elements(const ConditionalExpr& c) {
    ElementCollector collector = new_element_collector();
    collect_elements_in_condition(collector, c);
    return ConditionElements{std::move(collector.bound), std::move(collector.free)};
}

}  // namespace quenlith::model
