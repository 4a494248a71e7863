#include "model/analysis/operand_collector.hpp"

#include "model/expression/equality.hpp"

namespace quenlith::model {

namespace {

// A pre-order walk on an explicit stack; children are pushed last-first so that they are met in their
// natural order. An Element is pushed twice: its set first, then its own record (the check compares
// an Element after everything its set holds).
class Walker {
public:
    // With a collector the walk checks; without one it only records by name into `known`.
    Walker(OperandsByName& known, OperandCollector* check) : known_(known), check_(check) {}

    void run(const Expression& root) {
        push(Item::Expr, &root);
        while (!stack_.empty()) {
            Item it = stack_.back();
            stack_.pop_back();
            switch (it.tag) {
            case Item::Expr: visit_expr(*static_cast<const Expression*>(it.p)); break;
            case Item::Cond: visit_cond(*static_cast<const ConditionalExpr*>(it.p)); break;
            case Item::Elem: visit_element(*static_cast<const Element*>(it.p)); break;
            case Item::ElemRecord: record_element(*static_cast<const Element*>(it.p)); break;
            case Item::Sub: visit_subscript(*static_cast<const Subscript*>(it.p)); break;
            case Item::Var: visit_var(*static_cast<const DecisionVar*>(it.p)); break;
            case Item::Holder: record_placeholder(*static_cast<const Placeholder*>(it.p)); break;
            case Item::Bound: visit_bound(*static_cast<const DecisionVarBound*>(it.p)); break;
            }
        }
    }

private:
    struct Item {
        enum Tag : std::uint8_t { Expr, Cond, Elem, ElemRecord, Sub, Var, Holder, Bound } tag;
        const void* p;
    };
    void push(Item::Tag t, const void* p) { stack_.push_back(Item{t, p}); }

    void visit_expr(const Expression& e) {
        switch (e.variant()) {
        case Expression::NumberLit: break;
        case Expression::Placeholder: record_placeholder(e.get<Placeholder>()); break;
        case Expression::Element: visit_element(e.get<Element>()); break;
        case Expression::DecisionVar: visit_var(e.get<DecisionVar>()); break;
        case Expression::Subscript: visit_subscript(e.get<Subscript>()); break;
        case Expression::ArrayLength: {
            const ArrayLengthTarget& a = e.get<ArrayLength>().array;
            if (auto* p = std::get_if<Placeholder>(&a)) record_placeholder(*p);
            else if (auto* el = std::get_if<Box<Element>>(&a)) visit_element(el->get());
            else visit_subscript(std::get<Box<Subscript>>(a).get());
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
            const TermList& terms = e.get<CommutativeOp>().terms;
            for (std::size_t i = terms.size(); i-- > 0;) push(Item::Expr, &terms[i]);
            break;
        }
        case Expression::ReductionOp: {
            const auto& r = e.get<ReductionOp>();
            push(Item::Expr, &r.operand);
            if (r.condition) push(Item::Cond, &*r.condition);
            push(Item::Elem, &r.index);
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
        if (check_) push(Item::ElemRecord, &el);
        const BelongTo& set = el.belong_to;
        if (auto* r = std::get_if<Range>(&set)) {
            push(Item::Expr, &r->end);
            push(Item::Expr, &r->start);
        } else if (auto* p = std::get_if<Placeholder>(&set)) {
            push(Item::Holder, p);
        } else if (auto* inner = std::get_if<Box<Element>>(&set)) {
            push(Item::Elem, &inner->get());
        } else {
            push(Item::Sub, &std::get<Box<Subscript>>(set).get());
        }
    }

    void visit_subscript(const Subscript& s) {
        for (std::size_t i = s.subscripts.size(); i-- > 0;) push(Item::Expr, &s.subscripts[i]);
        const SubscriptedVariable& v = s.variable;
        if (auto* p = std::get_if<Placeholder>(&v)) push(Item::Holder, p);
        else if (auto* el = std::get_if<Box<Element>>(&v)) push(Item::Elem, &el->get());
        else if (auto* dv = std::get_if<Box<DecisionVar>>(&v)) push(Item::Var, &dv->get());
        else push(Item::Sub, &std::get<Box<Subscript>>(v).get());
    }

    // Recorded (or compared) first; then its shape, its upper bound and its lower bound.
    void visit_var(const DecisionVar& v) {
        record_var(v);
        push(Item::Bound, &v.lower_bound);
        push(Item::Bound, &v.upper_bound);
        for (std::size_t i = v.shape.size(); i-- > 0;) push(Item::Expr, &v.shape[i]);
    }

    void visit_bound(const DecisionVarBound& b) {
        if (auto* e = std::get_if<Expression>(&b)) push(Item::Expr, e);
        else if (auto* p = std::get_if<Placeholder>(&b)) push(Item::Holder, p);
        else push(Item::Sub, &std::get<Box<Subscript>>(b).get());
    }

    void clash(const std::string& name) {
        if (check_->duplicated_set.insert(name).second) check_->duplicated_names.push_back(name);
    }

    void record_placeholder(const Placeholder& p) {
        auto [it, inserted] = known_.try_emplace(p.name, p);
        if (inserted || !check_) return;
        const auto* old = std::get_if<Placeholder>(&it->second);
        if (!old || !eq_placeholder(*old, p)) clash(p.name);
    }

    void record_var(const DecisionVar& v) {
        auto [it, inserted] = known_.try_emplace(v.name, v);
        if (inserted || !check_) return;
        const auto* old = std::get_if<DecisionVar>(&it->second);
        if (!old || !eq_decision_var(*old, v)) clash(v.name);
    }

    void record_element(const Element& el) {
        auto [it, inserted] = check_->elements.try_emplace(el.name, el);
        if (!inserted && !eq_element(it->second, el)) clash(el.name);
    }

    OperandsByName& known_;
    OperandCollector* check_;
    std::vector<Item> stack_;
};

}  // namespace

void collect_operands_by_name(OperandsByName& known, const Expression& e) { Walker(known, nullptr).run(e); }

OperandCollector new_operand_collector(OperandsByName known) {
    OperandCollector c;
    c.operands = std::move(known);
    return c;
}

void collect_operands(OperandCollector& collector, const Expression& e) {
    Walker(collector.operands, &collector).run(e);
}

std::optional<std::vector<std::string>> find_duplicated_names(OperandsByName known, const Expression& e) {
    OperandCollector c = new_operand_collector(std::move(known));
    collect_operands(c, e);
    if (c.duplicated_names.empty()) return std::nullopt;
    return std::move(c.duplicated_names);
}

}  // namespace quenlith::model
