#include "model/analysis/decision_var_collector.hpp"

#include <vector>

namespace quenlith::model {

bool DecisionVarCollector::empty() const {
    for (const auto& set : by_kind)
        if (!set.empty()) return false;
    return true;
}

void insert_decision_var(DecisionVarCollector& collector, const DecisionVar& v) {
    const auto k = static_cast<std::size_t>(v.kind);
    if (k >= collector.by_kind.size()) return;
    auto& set = collector.by_kind[k];
    DecisionVarCollector::Key key{v.shape.size(), v.name};
    if (set.find(key) == set.end()) set.emplace(std::move(key), v);
}

void collect_decision_vars(DecisionVarCollector& collector, const Expression& root) {
    // Only the order within each set matters, and the sets sort themselves; but the first of two
    // same-key variables stays, so the walk keeps the natural order (explicit stack, last child first).
    struct Item {
        const Expression* expr;
        const ConditionalExpr* cond;
        const Subscript* sub;
    };
    std::vector<Item> stack{{&root, nullptr, nullptr}};
    auto push_expr = [&](const Expression& e) { stack.push_back({&e, nullptr, nullptr}); };
    auto push_cond = [&](const ConditionalExpr& c) { stack.push_back({nullptr, &c, nullptr}); };
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        if (it.sub) {
            const Subscript& s = *it.sub;
            for (std::size_t i = s.subscripts.size(); i-- > 0;) push_expr(s.subscripts[i]);
            if (auto* dv = std::get_if<Box<DecisionVar>>(&s.variable)) insert_decision_var(collector, dv->get());
            else if (auto* inner = std::get_if<Box<Subscript>>(&s.variable)) stack.push_back({nullptr, nullptr, &inner->get()});
            continue;
        }
        if (it.cond) {
            if (auto* cmp = it.cond->get_if<CompareOp>()) {
                push_expr(cmp->right);
                push_expr(cmp->left);
            } else {
                const auto& terms = it.cond->get<LogicalOp>().terms;
                for (std::size_t i = terms.size(); i-- > 0;) push_cond(terms[i]);
            }
            continue;
        }
        const Expression& e = *it.expr;
        switch (e.variant()) {
        case Expression::DecisionVar: insert_decision_var(collector, e.get<DecisionVar>()); break;
        case Expression::Subscript: stack.push_back({nullptr, nullptr, &e.get<Subscript>()}); break;
        case Expression::UnaryOp: push_expr(e.get<UnaryOp>().operand); break;
        case Expression::BinaryOp:
            push_expr(e.get<BinaryOp>().right);
            push_expr(e.get<BinaryOp>().left);
            break;
        case Expression::CommutativeOp: {
            const TermList& terms = e.get<CommutativeOp>().terms;
            for (std::size_t i = terms.size(); i-- > 0;) push_expr(terms[i]);
            break;
        }
        case Expression::ReductionOp: {
            const auto& r = e.get<ReductionOp>();
            push_expr(r.operand);
            if (r.condition) push_cond(*r.condition);
            break;
        }
        default: break;  // literals, placeholders, Elements and array lengths hold no variable here
        }
    }
}

}  // namespace quenlith::model
