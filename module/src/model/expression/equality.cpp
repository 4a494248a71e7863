#include "model/expression/equality.hpp"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/expression/reduction.hpp"

namespace quenlith::model {

// ==== equality ======================================================================================
//
// A conjunction over pairs of values, walked with an explicit stack of pairs still to compare. The
// order in which pairs are taken does not change the answer, only how soon a difference is found.
// Two handles to the same node are still compared structurally: a NaN literal is unequal to itself.

namespace {

enum class EqKind : std::uint8_t { Expr, Cond, Element, DecisionVar, Subscript, ArrayLength };

struct EqPair {
    EqKind kind;
    const void* a;
    const void* b;
};

class EqWalk {
public:
    void expr(const Expression& a, const Expression& b) { st_.push_back({EqKind::Expr, &a, &b}); }
    void cond(const ConditionalExpr& a, const ConditionalExpr& b) { st_.push_back({EqKind::Cond, &a, &b}); }
    void element(const Element& a, const Element& b) { st_.push_back({EqKind::Element, &a, &b}); }
    void decision_var(const DecisionVar& a, const DecisionVar& b) { st_.push_back({EqKind::DecisionVar, &a, &b}); }
    void subscript(const Subscript& a, const Subscript& b) { st_.push_back({EqKind::Subscript, &a, &b}); }
    void array_length(const ArrayLength& a, const ArrayLength& b) { st_.push_back({EqKind::ArrayLength, &a, &b}); }

    bool exprs(const std::vector<Expression>& a, const std::vector<Expression>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = a.size(); i-- > 0;) expr(a[i], b[i]);
        return true;
    }
    bool terms(const TermList& a, const TermList& b) {
        if (a.size() != b.size()) return false;
        // Stepping through both lists (not indexing them) and reversing the pushed pairs: the first
        // terms are compared first, as with the vectors above.
        const std::size_t base = st_.size();
        auto j = b.begin();
        for (const auto& t : a) expr(t, *j++);
        std::reverse(st_.begin() + static_cast<std::ptrdiff_t>(base), st_.end());
        return true;
    }
    static bool placeholder(const Placeholder& a, const Placeholder& b) { return a.name == b.name && a.ndim == b.ndim; }

    bool run() {
        while (!st_.empty()) {
            EqPair p = st_.back();
            st_.pop_back();
            if (!step(p)) return false;
        }
        return true;
    }

private:
    bool step(const EqPair& p) {
        switch (p.kind) {
        case EqKind::Expr: return step_expr(*static_cast<const Expression*>(p.a), *static_cast<const Expression*>(p.b));
        case EqKind::Cond:
            return step_cond(*static_cast<const ConditionalExpr*>(p.a), *static_cast<const ConditionalExpr*>(p.b));
        case EqKind::Element: return step_element(*static_cast<const Element*>(p.a), *static_cast<const Element*>(p.b));
        case EqKind::DecisionVar:
            return step_decision_var(*static_cast<const DecisionVar*>(p.a), *static_cast<const DecisionVar*>(p.b));
        case EqKind::Subscript:
            return step_subscript(*static_cast<const Subscript*>(p.a), *static_cast<const Subscript*>(p.b));
        case EqKind::ArrayLength:
            return step_array_length(*static_cast<const ArrayLength*>(p.a), *static_cast<const ArrayLength*>(p.b));
        }
        return false;
    }

    bool step_expr(const Expression& a, const Expression& b) {
        const ExprNode& na = a.node();
        const ExprNode& nb = b.node();
        if (&na == &nb) {
            // A shared subtree equals itself unless a NaN literal hides in it; hashing (once per node)
            // tells. Without this, trees that share subtrees (e = e ** e) would take exponential time.
            a.hash();
            if (!na.holds_nan) return true;
        }
        // Equal values hash alike, so two known hashes that differ settle the question at once.
        if (na.hashed && nb.hashed && na.cached_hash != nb.cached_hash) return false;
        if (na.index() != nb.index()) return false;
        if (a.variant() >= Expression::UnaryOp && (a.ptr().use_count() > 1 || b.ptr().use_count() > 1)) {
            // Shared operator nodes may be reached by many paths (e = e ** e doubles the paths at each
            // step): a pair of them is compared once, which keeps the walk linear in the nodes.
            if (!seen_.insert({&na, &nb}).second) return true;
        }
        switch (a.variant()) {
        case Expression::NumberLit: return eq_numeric_value(a.get<NumericValue>(), b.get<NumericValue>());
        case Expression::Placeholder: return placeholder(a.get<Placeholder>(), b.get<Placeholder>());
        case Expression::Element: element(a.get<Element>(), b.get<Element>()); return true;
        case Expression::DecisionVar: decision_var(a.get<DecisionVar>(), b.get<DecisionVar>()); return true;
        case Expression::Subscript: subscript(a.get<Subscript>(), b.get<Subscript>()); return true;
        case Expression::ArrayLength: array_length(a.get<ArrayLength>(), b.get<ArrayLength>()); return true;
        case Expression::UnaryOp: return unary(a.get<UnaryOp>(), b.get<UnaryOp>());
        case Expression::BinaryOp: return binary(a.get<BinaryOp>(), b.get<BinaryOp>());
        case Expression::CommutativeOp: return commutative(a.get<CommutativeOp>(), b.get<CommutativeOp>());
        case Expression::ReductionOp: return reduction(a.get<ReductionOp>(), b.get<ReductionOp>());
        }
        return false;
    }

public:
    bool unary(const UnaryOp& a, const UnaryOp& b) {
        if (a.kind != b.kind) return false;
        expr(a.operand, b.operand);
        return true;
    }
    bool binary(const BinaryOp& a, const BinaryOp& b) {
        if (a.kind != b.kind) return false;
        expr(a.right, b.right);
        expr(a.left, b.left);
        return true;
    }
    bool commutative(const CommutativeOp& a, const CommutativeOp& b) {
        return a.kind == b.kind && terms(a.terms, b.terms);
    }
    bool reduction(const ReductionOp& a, const ReductionOp& b) {
        if (a.kind != b.kind) return false;
        if (a.condition.has_value() != b.condition.has_value()) return false;
        expr(a.operand, b.operand);
        if (a.condition) cond(*a.condition, *b.condition);
        element(a.index, b.index);
        return true;
    }
    bool compare(const CompareOp& a, const CompareOp& b) {
        if (a.kind != b.kind) return false;
        expr(a.right, b.right);
        expr(a.left, b.left);
        return true;
    }
    bool logical(const LogicalOp& a, const LogicalOp& b) {
        if (a.kind != b.kind || a.terms.size() != b.terms.size()) return false;
        for (std::size_t i = a.terms.size(); i-- > 0;) cond(a.terms[i], b.terms[i]);
        return true;
    }
    bool range(const Range& a, const Range& b) {
        expr(a.end, b.end);
        expr(a.start, b.start);
        return true;
    }

private:
    bool step_cond(const ConditionalExpr& a, const ConditionalExpr& b) {
        const CondNode& na = a.node();
        const CondNode& nb = b.node();
        if (&na == &nb) {
            a.hash();
            if (!na.holds_nan) return true;
        }
        if (na.hashed && nb.hashed && na.cached_hash != nb.cached_hash) return false;
        if (na.index() != nb.index()) return false;
        if (const CompareOp* ca = a.get_if<CompareOp>()) return compare(*ca, b.get<CompareOp>());
        return logical(a.get<LogicalOp>(), b.get<LogicalOp>());
    }

    bool step_element(const Element& a, const Element& b) {
        if (a.name != b.name || a.ndim != b.ndim) return false;
        if (a.belong_to.index() != b.belong_to.index()) return false;
        switch (a.belong_to.index()) {
        case kBelongToRange: return range(std::get<kBelongToRange>(a.belong_to), std::get<kBelongToRange>(b.belong_to));
        case kBelongToPlaceholder: return placeholder(std::get<kBelongToPlaceholder>(a.belong_to), std::get<kBelongToPlaceholder>(b.belong_to));
        case kBelongToElement: element(*std::get<kBelongToElement>(a.belong_to), *std::get<kBelongToElement>(b.belong_to)); return true;
        default: subscript(*std::get<kBelongToSubscript>(a.belong_to), *std::get<kBelongToSubscript>(b.belong_to)); return true;
        }
    }

    bool bound(const DecisionVarBound& a, const DecisionVarBound& b) {
        if (a.index() != b.index()) return false;
        switch (a.index()) {
        case kBoundExpression: expr(std::get<kBoundExpression>(a), std::get<kBoundExpression>(b)); return true;
        case kBoundPlaceholder: return placeholder(std::get<kBoundPlaceholder>(a), std::get<kBoundPlaceholder>(b));
        default: subscript(*std::get<kBoundSubscript>(a), *std::get<kBoundSubscript>(b)); return true;
        }
    }

    bool step_decision_var(const DecisionVar& a, const DecisionVar& b) {
        if (a.kind != b.kind || a.name != b.name) return false;
        return exprs(a.shape, b.shape) && bound(a.lower_bound, b.lower_bound) && bound(a.upper_bound, b.upper_bound);
    }

    bool step_subscript(const Subscript& a, const Subscript& b) {
        if (a.variable.index() != b.variable.index()) return false;
        if (a.ndim != b.ndim || a.latex != b.latex) return false;
        switch (a.variable.index()) {
        case kSubscriptedPlaceholder:
            if (!placeholder(*std::get<kSubscriptedPlaceholder>(a.variable), *std::get<kSubscriptedPlaceholder>(b.variable))) return false;
            break;
        case kSubscriptedElement: element(*std::get<kSubscriptedElement>(a.variable), *std::get<kSubscriptedElement>(b.variable)); break;
        case kSubscriptedDecisionVar: decision_var(*std::get<kSubscriptedDecisionVar>(a.variable), *std::get<kSubscriptedDecisionVar>(b.variable)); break;
        default: subscript(*std::get<kSubscriptedSubscript>(a.variable), *std::get<kSubscriptedSubscript>(b.variable)); break;
        }
        return exprs(a.subscripts, b.subscripts);
    }

    bool step_array_length(const ArrayLength& a, const ArrayLength& b) {
        if (a.array.index() != b.array.index() || a.axis != b.axis) return false;
        switch (a.array.index()) {
        case kArrayPlaceholder: return placeholder(std::get<kArrayPlaceholder>(a.array), std::get<kArrayPlaceholder>(b.array));
        case kArrayElement: element(*std::get<kArrayElement>(a.array), *std::get<kArrayElement>(b.array)); return true;
        default: subscript(*std::get<kArraySubscript>(a.array), *std::get<kArraySubscript>(b.array)); return true;
        }
    }

    struct PairHash {
        std::size_t operator()(const std::pair<const void*, const void*>& p) const {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    std::vector<EqPair> st_;
    std::unordered_set<std::pair<const void*, const void*>, PairHash> seen_;
};

}  // namespace

bool eq_expression(const Expression& a, const Expression& b) {
    EqWalk w;
    w.expr(a, b);
    return w.run();
}
bool eq_condition(const ConditionalExpr& a, const ConditionalExpr& b) {
    EqWalk w;
    w.cond(a, b);
    return w.run();
}
bool eq_placeholder(const Placeholder& a, const Placeholder& b) { return EqWalk::placeholder(a, b); }
bool eq_element(const Element& a, const Element& b) {
    EqWalk w;
    w.element(a, b);
    return w.run();
}
bool eq_decision_var(const DecisionVar& a, const DecisionVar& b) {
    EqWalk w;
    w.decision_var(a, b);
    return w.run();
}
bool eq_subscript(const Subscript& a, const Subscript& b) {
    EqWalk w;
    w.subscript(a, b);
    return w.run();
}
bool eq_array_length(const ArrayLength& a, const ArrayLength& b) {
    EqWalk w;
    w.array_length(a, b);
    return w.run();
}
bool eq_range(const Range& a, const Range& b) {
    EqWalk w;
    return w.range(a, b) && w.run();
}
bool eq_unary_op(const UnaryOp& a, const UnaryOp& b) {
    EqWalk w;
    return w.unary(a, b) && w.run();
}
bool eq_binary_op(const BinaryOp& a, const BinaryOp& b) {
    EqWalk w;
    return w.binary(a, b) && w.run();
}
bool eq_commutative_op(const CommutativeOp& a, const CommutativeOp& b) {
    EqWalk w;
    return w.commutative(a, b) && w.run();
}
bool eq_reduction_op(const ReductionOp& a, const ReductionOp& b) {
    EqWalk w;
    return w.reduction(a, b) && w.run();
}
bool eq_compare_op(const CompareOp& a, const CompareOp& b) {
    EqWalk w;
    return w.compare(a, b) && w.run();
}
bool eq_logical_op(const LogicalOp& a, const LogicalOp& b) {
    EqWalk w;
    return w.logical(a, b) && w.run();
}
bool eq_forall_list(const std::vector<IndexItem>& a, const std::vector<IndexItem>& b) {
    if (a.size() != b.size()) return false;
    EqWalk w;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i].condition.has_value() != b[i].condition.has_value()) return false;
        if (a[i].condition) w.cond(*a[i].condition, *b[i].condition);
        w.element(a[i].element, b[i].element);
    }
    return w.run();
}

}  // namespace quenlith::model
