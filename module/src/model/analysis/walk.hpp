#pragma once
// The one depth-first walk over expression and condition trees that every tree collector shares. The
// collectors differ only in which nodes they record and which parts of a node they enter; the walk fixes
// the order of the parts:
//
//   unary node       operand
//   binary node      left, right
//   commutative node terms, first to last
//   reduction node   index (met as an Element), condition if any, operand
//   comparison       left, right
//   logical node     terms, first to last
//   subscript        the subscripted variable, then the subscripts first to last
//   decision var     shape entries first to last, then the upper bound, then the lower bound
//   element          its set: a range's start then end, or the placeholder, element or subscript
//   array length     its array
//
// The walk keeps its own stack, so trees of any depth are walked without touching the C++ stack.
//
// A visitor provides these hooks; the ones returning bool say whether to enter the node's parts:
//   void number(const Expression&)
//   void placeholder(const Placeholder&, const Expression* node)   node: null when not met as a node
//   bool element(const Element&, const Expression* node, bool index)  index: a reduction's index
//   bool decision_var(const DecisionVar&, const Expression* node)
//   bool subscript(const Subscript&, const Expression* node)
//   bool array_length(const ArrayLength&, const Expression& node)
//   bool operation(const Expression&)   unary, binary, commutative and reduction nodes
//   bool condition(const ConditionalExpr&)
// and optionally
//   void element_after(const Element&)  once the element's set has been walked (when it was entered)
//   static constexpr bool kEveryOccurrence = true
// A visitor derives from EnterAll, which records nothing and enters everything, and hides the hooks it
// needs.
//
// A visitor that does not ask for every occurrence walks a node shared by several parents once (any
// node with parts: an operator, a condition, a subscript, an element, a decision variable, an array
// length): its records are sets, so a second walk of the same node would add nothing, and sharing
// (e = e ** e, c = c & c, s = q[s, s]) can make the number of paths exponential in the number of
// nodes. The records keep the order of first visits, which skipping later visits leaves unchanged.
#include <cstdint>
#include <type_traits>
#include <unordered_set>
#include <variant>
#include <vector>

#include "model/expression/expression.hpp"
#include "model/expression/reduction.hpp"

namespace quenlith::model {

struct EnterAll {
    void number(const Expression&) {}
    void placeholder(const Placeholder&, const Expression*) {}
    bool element(const Element&, const Expression*, bool) { return true; }
    bool decision_var(const DecisionVar&, const Expression*) { return true; }
    bool subscript(const Subscript&, const Expression*) { return true; }
    bool array_length(const ArrayLength&, const Expression&) { return true; }
    bool operation(const Expression&) { return true; }
    bool condition(const ConditionalExpr&) { return true; }
};

namespace walk_detail {

struct Item {
    enum Tag : std::uint8_t { Expr, Cond, Elem, IndexElem, ElemAfter, Holder, Var, Sub, Bound } tag;
    const void* p;
};

template <class V>
constexpr bool every_occurrence() {
    if constexpr (requires { V::kEveryOccurrence; }) return V::kEveryOccurrence;
    else return false;
}

template <class V>
class Walk {
public:
    explicit Walk(V& v) : v_(v) {}

    void expression(const Expression& e) { run({Item::Expr, &e}); }
    void condition(const ConditionalExpr& c) { run({Item::Cond, &c}); }
    void element(const Element& e) { run({Item::Elem, &e}); }
    void subscript(const Subscript& s) { run({Item::Sub, &s}); }
    void decision_var(const DecisionVar& d) { run({Item::Var, &d}); }

private:
    void run(Item first) {
        stack_.push_back(first);
        while (!stack_.empty()) {
            Item it = stack_.back();
            stack_.pop_back();
            switch (it.tag) {
            case Item::Expr: visit_expr(*static_cast<const Expression*>(it.p)); break;
            case Item::Cond: visit_cond(*static_cast<const ConditionalExpr*>(it.p)); break;
            case Item::Elem: visit_element(*static_cast<const Element*>(it.p), nullptr, false); break;
            case Item::IndexElem: visit_element(*static_cast<const Element*>(it.p), nullptr, true); break;
            case Item::ElemAfter:
                if constexpr (requires(const Element& e) { v_.element_after(e); })
                    v_.element_after(*static_cast<const Element*>(it.p));
                break;
            case Item::Holder: v_.placeholder(*static_cast<const Placeholder*>(it.p), nullptr); break;
            case Item::Var: visit_var(*static_cast<const DecisionVar*>(it.p), nullptr); break;
            case Item::Sub: visit_subscript(*static_cast<const Subscript*>(it.p), nullptr); break;
            case Item::Bound: visit_bound(*static_cast<const DecisionVarBound*>(it.p)); break;
            }
        }
    }

    // Parts are pushed last-first so that they are taken in their natural order.
    void push(Item::Tag t, const void* p) { stack_.push_back(Item{t, p}); }

    // Whether a shared node with parts was walked before (only for visitors whose records are sets). A
    // subtree holding a NaN literal is walked again: it is unequal to itself, so a set records it anew.
    template <class Handle>
    bool walked_before(const Handle& h) {
        if constexpr (every_occurrence<V>()) {
            return false;
        } else {
            if constexpr (std::is_same_v<Handle, Expression>) {
                if (h.variant() <= Expression::Placeholder) return false;  // no parts
            }
            if (h.node().refs < 2 || walked_.insert(&h.node()).second) return false;
            h.hash();  // known from here on: whether the subtree holds a NaN
            return !h.node().holds_nan;
        }
    }

    void visit_expr(const Expression& e) {
        if (walked_before(e)) return;
        switch (e.variant()) {
        case Expression::NumberLit: v_.number(e); break;
        case Expression::Placeholder: v_.placeholder(e.get<Placeholder>(), &e); break;
        case Expression::Element: visit_element(e.get<Element>(), &e, false); break;
        case Expression::DecisionVar: visit_var(e.get<DecisionVar>(), &e); break;
        case Expression::Subscript: visit_subscript(e.get<Subscript>(), &e); break;
        case Expression::ArrayLength: {
            const ArrayLength& a = e.get<ArrayLength>();
            if (!v_.array_length(a, e)) break;
            std::visit([this](const auto& target) { push_array(target); }, a.array);
            break;
        }
        case Expression::UnaryOp:
            if (v_.operation(e)) push(Item::Expr, &e.get<UnaryOp>().operand);
            break;
        case Expression::BinaryOp:
            if (v_.operation(e)) {
                const BinaryOp& b = e.get<BinaryOp>();
                push(Item::Expr, &b.right);
                push(Item::Expr, &b.left);
            }
            break;
        case Expression::CommutativeOp:
            if (v_.operation(e)) {
                const TermList& terms = e.get<CommutativeOp>().terms;
                for (std::size_t i = terms.size(); i-- > 0;) push(Item::Expr, &terms[i]);
            }
            break;
        case Expression::ReductionOp:
            if (v_.operation(e)) {
                const ReductionOp& r = e.get<ReductionOp>();
                push(Item::Expr, &r.operand);
                if (r.condition) push(Item::Cond, &*r.condition);
                push(Item::IndexElem, &r.index.get());
            }
            break;
        }
    }

    void push_array(const Box<Placeholder>& p) { push(Item::Holder, &p.get()); }
    void push_array(const Box<Element>& e) { push(Item::Elem, &e.get()); }
    void push_array(const Box<Subscript>& s) { push(Item::Sub, &s.get()); }

    void visit_cond(const ConditionalExpr& c) {
        if (walked_before(c) || !v_.condition(c)) return;
        if (const CompareOp* cmp = c.get_if<CompareOp>()) {
            push(Item::Expr, &cmp->right);
            push(Item::Expr, &cmp->left);
        } else {
            const auto& terms = c.get<LogicalOp>().terms;
            for (std::size_t i = terms.size(); i-- > 0;) push(Item::Cond, &terms[i]);
        }
    }

    void visit_element(const Element& el, const Expression* node, bool index) {
        if (!v_.element(el, node, index)) return;
        if constexpr (requires(const Element& e) { v_.element_after(e); }) push(Item::ElemAfter, &el);
        std::visit([this](const auto& set) { push_set(set); }, el.belong_to);
    }

    void push_set(const Range& r) {
        push(Item::Expr, &r.end);
        push(Item::Expr, &r.start);
    }
    void push_set(const Box<Placeholder>& p) { push(Item::Holder, &p.get()); }
    void push_set(const Box<Element>& e) { push(Item::Elem, &e.get()); }
    void push_set(const Box<Subscript>& s) { push(Item::Sub, &s.get()); }

    void visit_subscript(const Subscript& s, const Expression* node) {
        if (!v_.subscript(s, node)) return;
        for (std::size_t i = s.subscripts.size(); i-- > 0;) push(Item::Expr, &s.subscripts[i]);
        std::visit([this](const auto& variable) { push_variable(variable); }, s.variable);
    }

    void push_variable(const Box<Placeholder>& p) { push(Item::Holder, &p.get()); }
    void push_variable(const Box<Element>& e) { push(Item::Elem, &e.get()); }
    void push_variable(const Box<DecisionVar>& d) { push(Item::Var, &d.get()); }
    void push_variable(const Box<Subscript>& s) { push(Item::Sub, &s.get()); }

    void visit_var(const DecisionVar& d, const Expression* node) {
        if (!v_.decision_var(d, node)) return;
        push(Item::Bound, &d.lower_bound);
        push(Item::Bound, &d.upper_bound);
        for (std::size_t i = d.shape.size(); i-- > 0;) push(Item::Expr, &d.shape[i]);
    }

    void visit_bound(const DecisionVarBound& b) {
        if (const Expression* e = std::get_if<Expression>(&b)) push(Item::Expr, e);
        else if (const auto* p = std::get_if<Box<Placeholder>>(&b)) push(Item::Holder, &p->get());
        else push(Item::Sub, &std::get<Box<Subscript>>(b).get());
    }

    V& v_;
    std::vector<Item> stack_;
    std::unordered_set<const void*> walked_;
};

}  // namespace walk_detail

// The walk's entries. The visitor is filled in place; the walks never fail.
template <class V>
void walk_expression(V& v, const Expression& e) { walk_detail::Walk<V>(v).expression(e); }
template <class V>
void walk_condition(V& v, const ConditionalExpr& c) { walk_detail::Walk<V>(v).condition(c); }
template <class V>
void walk_element(V& v, const Element& e) { walk_detail::Walk<V>(v).element(e); }
template <class V>
void walk_subscript(V& v, const Subscript& s) { walk_detail::Walk<V>(v).subscript(s); }
// A forall item (or a reduction's index item): its Element, then its condition if it has one.
template <class V>
void walk_index_item(V& v, const IndexItem& item) {
    walk_detail::Walk<V>(v).element(*item.element);
    if (item.condition) walk_detail::Walk<V>(v).condition(*item.condition);
}

}  // namespace quenlith::model
