#include "model/expression/expression.hpp"

#include <stdexcept>
#include <type_traits>

namespace quenlith::model {

// ---- iterative destruction ------------------------------------------------------------------------
//
// Destroying a node destroys its children; a naive destructor recurses once per level and a tree of
// 100,000 nested nodes would overflow the C++ stack. Instead, a node hands the children it owns alone
// to a per-thread queue, and only the outermost destructor drains that queue.

namespace {

struct Pending {
    std::vector<Expression> exprs;
    std::vector<ConditionalExpr> conds;
    bool draining = false;
};

Pending& pending() {
    static thread_local Pending p;
    return p;
}

void take(Expression& e, Pending& p) {
    if (!e.empty() && e.ptr().use_count() == 1) p.exprs.push_back(std::move(e));
}

void take_cond(std::optional<ConditionalExpr>& c, Pending& p) {
    if (c && !c->empty()) p.conds.push_back(std::move(*c));
}

template <class F>
void drain(Pending& p, F&& release_self) {
    if (p.draining) {
        release_self();
        return;
    }
    p.draining = true;
    release_self();
    while (!p.exprs.empty() || !p.conds.empty()) {
        if (!p.exprs.empty()) {
            Expression e = std::move(p.exprs.back());
            p.exprs.pop_back();
            // e is destroyed here; its own destructor only queues its children.
        } else {
            ConditionalExpr c = std::move(p.conds.back());
            p.conds.pop_back();
        }
    }
    p.draining = false;
}

// Calls the visitor on every child a record owns directly: expressions (boxed records included), an
// optional condition, and a term list.
template <class Visitor>
struct EachChild {
    Visitor& vis;
    template <class T>
    void box(Box<T>& b) { vis.expr(b.node()); }
    void element(Element& e) {
        switch (e.belong_to.index()) {
        case kBelongToRange: {
            Range& r = std::get<kBelongToRange>(e.belong_to);
            vis.expr(r.start);
            vis.expr(r.end);
            break;
        }
        case kBelongToElement: box(std::get<kBelongToElement>(e.belong_to)); break;
        case kBelongToSubscript: box(std::get<kBelongToSubscript>(e.belong_to)); break;
        default: break;
        }
    }
    void bound(DecisionVarBound& b) {
        if (auto* e = std::get_if<kBoundExpression>(&b)) vis.expr(*e);
        else if (auto* s = std::get_if<kBoundSubscript>(&b)) box(*s);
    }
    void operator()(NumericValue&) {}
    void operator()(Placeholder&) {}
    void operator()(ArrayLength& r) {
        if (auto* e = std::get_if<kArrayElement>(&r.array)) box(*e);
        else if (auto* s = std::get_if<kArraySubscript>(&r.array)) box(*s);
    }
    void operator()(Element& r) { element(r); }
    void operator()(UnaryOp& r) { vis.expr(r.operand); }
    void operator()(BinaryOp& r) {
        vis.expr(r.left);
        vis.expr(r.right);
    }
    void operator()(CommutativeOp& r) { vis.terms(r.terms); }
    void operator()(ReductionOp& r) {
        box(r.index);
        vis.expr(r.operand);
        vis.cond(r.condition);
    }
    void operator()(Subscript& r) {
        switch (r.variable.index()) {
        case kSubscriptedPlaceholder: box(std::get<kSubscriptedPlaceholder>(r.variable)); break;
        case kSubscriptedElement: box(std::get<kSubscriptedElement>(r.variable)); break;
        case kSubscriptedDecisionVar: box(std::get<kSubscriptedDecisionVar>(r.variable)); break;
        case kSubscriptedSubscript: box(std::get<kSubscriptedSubscript>(r.variable)); break;
        default: break;
        }
        for (auto& e : r.subscripts) vis.expr(e);
    }
    void operator()(DecisionVar& r) {
        for (auto& e : r.shape) vis.expr(e);
        bound(r.lower_bound);
        bound(r.upper_bound);
    }
};

// Hands the children that this node owns alone to the queue.
struct Queue {
    Pending& p;
    void expr(Expression& e) { take(e, p); }
    void cond(std::optional<ConditionalExpr>& c) { take_cond(c, p); }
    void terms(TermList& t) { t.release_into(p.exprs); }
};

// Whether releasing the node releases any child that has children of its own: when not (the usual
// case of a new sum over operands that live on, or of a subscript over its own literal index), the
// node goes without touching the per-thread queue; a childless node it owns alone goes with it, one
// level deep.
struct ReleasesAny {
    bool found = false;
    static bool childless(const Expression& e) {
        return e.variant() == Expression::NumberLit || e.variant() == Expression::Placeholder;
    }
    void expr(const Expression& e) { found = found || (!e.empty() && e.ptr().use_count() == 1 && !childless(e)); }
    void cond(const std::optional<ConditionalExpr>& c) { found = found || (c && !c->empty()); }
    void terms(const TermList& t) { found = found || t.owns_a_term_alone(); }
};

}  // namespace

void throw_wrong_record() { throw std::logic_error("an expression node read as a record it does not hold"); }

namespace {

// Releases a node whose last owner went: its children first (queued, see above), then the record
// and the block.
template <class Record>
void release(ExprNodeOf<Record>* n) {
    auto free_block = [n] {
        const bool own = n->own_memory;
        n->~ExprNodeOf<Record>();
        detail::release_block(n, sizeof(ExprNodeOf<Record>), own);
    };
    ReleasesAny any;
    EachChild<ReleasesAny>{any}(n->record);
    if (!any.found) {
        free_block();
        return;
    }
    Pending& p = pending();
    Queue queue{p};
    drain(p, [&] {
        EachChild<Queue>{queue}(n->record);
        free_block();
    });
}

}  // namespace

void ExprNode::destroy(const ExprNode* c) {
    ExprNode* n = const_cast<ExprNode*>(c);
    switch (n->tag) {
    case Expression::NumberLit: return release(static_cast<ExprNodeOf<NumericValue>*>(n));
    case Expression::Placeholder: return release(static_cast<ExprNodeOf<Placeholder>*>(n));
    case Expression::Element: return release(static_cast<ExprNodeOf<Element>*>(n));
    case Expression::DecisionVar: return release(static_cast<ExprNodeOf<DecisionVar>*>(n));
    case Expression::Subscript: return release(static_cast<ExprNodeOf<Subscript>*>(n));
    case Expression::ArrayLength: return release(static_cast<ExprNodeOf<ArrayLength>*>(n));
    case Expression::UnaryOp: return release(static_cast<ExprNodeOf<UnaryOp>*>(n));
    case Expression::BinaryOp: return release(static_cast<ExprNodeOf<BinaryOp>*>(n));
    case Expression::CommutativeOp: return release(static_cast<ExprNodeOf<CommutativeOp>*>(n));
    case Expression::ReductionOp: return release(static_cast<ExprNodeOf<ReductionOp>*>(n));
    }
}

Expression integer_lit(std::int64_t v) {
    // Made once and never released: they may be used until the very end of the process.
    constexpr std::int64_t kLow = -16, kHigh = 256;
    static const Expression* const shared = [] {
        auto* table = new Expression[kHigh - kLow + 1];
        for (std::int64_t k = kLow; k <= kHigh; ++k) table[k - kLow] = Expression::make(NumericValue::integer(k));
        return table;
    }();
    if (v >= kLow && v <= kHigh) return shared[v - kLow];
    return Expression::make(NumericValue::integer(v));
}

void CondNode::destroy(const CondNode* c) {
    auto* n = const_cast<CondNode*>(c);
    const bool own = n->own_memory;
    n->~CondNode();
    detail::release_block(n, sizeof(CondNode), own);
}

CondNode::~CondNode() {
    Pending& p = pending();
    drain(p, [&] {
        if (auto* c = std::get_if<CompareOp>(&v)) {
            take(c->left, p);
            take(c->right, p);
        } else if (auto* l = std::get_if<LogicalOp>(&v)) {
            for (auto& t : l->terms) {
                if (!t.empty()) p.conds.push_back(std::move(t));
            }
        }
    });
}

// ---- small helpers --------------------------------------------------------------------------------

namespace {
const OptText kNoLatex;

template <class F>
decltype(auto) with_record(const Expression& e, F&& f) {
    return e.node().visit(std::forward<F>(f));
}
}  // namespace

const OptText& expression_latex(const Expression& e) {
    return with_record(e, [](const auto& r) -> const OptText& {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, NumericValue>) {
            return kNoLatex;
        } else {
            return r.latex;
        }
    });
}

Expression with_latex(const Expression& e, OptText latex) {
    return with_record(e, [&](const auto& r) -> Expression {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, NumericValue>) {
            return e;
        } else {
            T copy = r;
            copy.latex = std::move(latex);
            return Expression::make(std::move(copy));
        }
    });
}

ConditionalExpr with_latex(const ConditionalExpr& c, OptText latex) {
    return c.node().visit([&](const auto& r) -> ConditionalExpr {
        auto copy = r;
        copy.latex = std::move(latex);
        return ConditionalExpr::make(std::move(copy));
    });
}

const char* decision_var_kind_name(DecisionVarKind k) {
    switch (k) {
    case DecisionVarKind::Binary: return "Binary";
    case DecisionVarKind::Integer: return "Integer";
    case DecisionVarKind::Continuous: return "Continuous";
    case DecisionVarKind::SemiInteger: return "SemiInteger";
    case DecisionVarKind::SemiContinuous: return "SemiContinuous";
    }
    return "Binary";
}

std::string decision_var_class_name(DecisionVarKind k) { return std::string(decision_var_kind_name(k)) + "Var"; }

std::uint64_t subscripted_variable_ndim(const SubscriptedVariable& v) {
    switch (v.index()) {
    case kSubscriptedPlaceholder: return std::get<kSubscriptedPlaceholder>(v)->ndim;
    case kSubscriptedElement: return std::get<kSubscriptedElement>(v)->ndim;
    case kSubscriptedDecisionVar: return std::get<kSubscriptedDecisionVar>(v)->ndim();
    default: return std::get<kSubscriptedSubscript>(v)->ndim;
    }
}

std::uint64_t belong_to_ndim(const BelongTo& b) {
    switch (b.index()) {
    case kBelongToRange: return 1;
    case kBelongToPlaceholder: return std::get<kBelongToPlaceholder>(b)->ndim;
    case kBelongToElement: return std::get<kBelongToElement>(b)->ndim;
    default: return std::get<kBelongToSubscript>(b)->ndim;
    }
}

}  // namespace quenlith::model
