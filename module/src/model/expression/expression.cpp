#include "model/expression/expression.hpp"

#include "model/expression/node_release.hpp"

#include <stdexcept>
#include <type_traits>

namespace quenlith::model {

// ---- iterative destruction ------------------------------------------------------------------------
//
// Destroying a node destroys its children; a naive destructor recurses once per level and a tree of
// 100,000 nested nodes would overflow the C++ stack. Instead, a node whose last owner went first
// looks at its children: when it owns none alone (the usual case of a new sum or product over
// operands that live on), it goes with its plain destructor. Otherwise every child it owns alone is
// taken out of its handle on the spot (see node_release.hpp) and released within its parent, a few
// levels deep at most; beyond that it waits in a per-thread queue, which only the outermost release
// drains.

namespace detail {

struct PendingRelease {
    std::vector<const ExprNode*> exprs;  // without owners, not released yet
    std::vector<const CondNode*> conds;
    bool draining = false;
};

namespace {

// Dying nodes released within one another before the rest wait in the queue: enough for a sum's
// products, their subscripts and the subscripts' literal indices; a few small stack frames.
constexpr unsigned kDirectDepth = 4;

// Calls the visitor on every child handle a record owns directly: expressions (boxed records
// included), an optional condition, and a term list.
template <class Visitor>
struct EachChild {
    Visitor& v;
    template <class T>
    void box(Box<T>& b) { v.handle(b.node()); }
    void bound(DecisionVarBound& b) {
        if (auto* e = std::get_if<kBoundExpression>(&b)) v.handle(*e);
        else if (auto* s = std::get_if<kBoundSubscript>(&b)) box(*s);
    }
    void operator()(NumericValue&) {}
    void operator()(Placeholder&) {}
    void operator()(ArrayLength& a) {
        if (auto* e = std::get_if<kArrayElement>(&a.array)) box(*e);
        else if (auto* s = std::get_if<kArraySubscript>(&a.array)) box(*s);
    }
    void operator()(Element& e) {
        switch (e.belong_to.index()) {
        case kBelongToRange: {
            Range& range = std::get<kBelongToRange>(e.belong_to);
            v.handle(range.start);
            v.handle(range.end);
            break;
        }
        case kBelongToElement: box(std::get<kBelongToElement>(e.belong_to)); break;
        case kBelongToSubscript: box(std::get<kBelongToSubscript>(e.belong_to)); break;
        default: break;
        }
    }
    void operator()(UnaryOp& u) { v.handle(u.operand); }
    void operator()(BinaryOp& b) {
        v.handle(b.left);
        v.handle(b.right);
    }
    void operator()(CommutativeOp& c) { v.terms(c.terms); }
    void operator()(ReductionOp& red) {
        box(red.index);
        v.handle(red.operand);
        if (red.condition) v.handle(*red.condition);
    }
    void operator()(Subscript& s) {
        switch (s.variable.index()) {
        case kSubscriptedPlaceholder: box(std::get<kSubscriptedPlaceholder>(s.variable)); break;
        case kSubscriptedElement: box(std::get<kSubscriptedElement>(s.variable)); break;
        case kSubscriptedDecisionVar: box(std::get<kSubscriptedDecisionVar>(s.variable)); break;
        case kSubscriptedSubscript: box(std::get<kSubscriptedSubscript>(s.variable)); break;
        default: break;
        }
        for (auto& e : s.subscripts) v.handle(e);
    }
    void operator()(DecisionVar& d) {
        for (auto& e : d.shape) v.handle(e);
        bound(d.lower_bound);
        bound(d.upper_bound);
    }
    void operator()(CompareOp& c) {
        v.handle(c.left);
        v.handle(c.right);
    }
    void operator()(LogicalOp& l) {
        for (auto& t : l.terms) v.handle(t);
    }
};

// Whether the record owns any child alone (looks only).
struct OwnsAlone {
    bool found = false;
    void handle(const Expression& e) { found = found || (!e.empty() && e.ptr().use_count() == 1); }
    void handle(const ConditionalExpr& c) { found = found || (!c.empty() && c.node().refs == 1); }
    void terms(const TermList& t) { found = found || t.owns_a_term_alone(); }
};

template <class Record>
[[gnu::always_inline]] inline void free_block(ExprNodeOf<Record>* n) {
    const bool own = n->own_memory;
    n->~ExprNodeOf<Record>();
    release_block(n, sizeof(ExprNodeOf<Record>), own);
}

// The children the record owns alone first (taken out of their handles), then the record and the
// block.
template <class Record>
[[gnu::always_inline]] inline void free_node(const ExprNode* c, NodeRelease& r) {
    auto* n = static_cast<ExprNodeOf<Record>*>(const_cast<ExprNode*>(c));
    EachChild<NodeRelease>{r}(n->record);
    free_block(n);
}

// The release by the last owner: with the plain destructor when no child goes with the node.
template <class Record>
void release_record(const ExprNode* c) {
    auto* n = static_cast<ExprNodeOf<Record>*>(const_cast<ExprNode*>(c));
    OwnsAlone alone;
    EachChild<OwnsAlone>{alone}(n->record);
    if (!alone.found) return free_block(n);
    NodeRelease::release_walk(n);
}

}  // namespace

PendingRelease& NodeRelease::queue() {
    if (!pending_) {
        static thread_local PendingRelease p;
        pending_ = &p;
    }
    return *pending_;
}

void NodeRelease::dead(const ExprNode* n) {
    switch (n->tag) {
    // Childless: released at once at any depth.
    case Expression::NumberLit: return free_block(static_cast<ExprNodeOf<NumericValue>*>(const_cast<ExprNode*>(n)));
    case Expression::Placeholder: return free_block(static_cast<ExprNodeOf<Placeholder>*>(const_cast<ExprNode*>(n)));
    default: break;
    }
    if (depth_ < kDirectDepth) {
        ++depth_;
        release_now(n);
        --depth_;
    } else {
        queue().exprs.push_back(n);
    }
}

void NodeRelease::dead(const CondNode* n) {
    if (depth_ < kDirectDepth) {
        ++depth_;
        release_now(n);
        --depth_;
    } else {
        queue().conds.push_back(n);
    }
}

void NodeRelease::release_now(const ExprNode* n) {
    switch (n->tag) {
    case Expression::NumberLit: return free_node<NumericValue>(n, *this);
    case Expression::Placeholder: return free_node<Placeholder>(n, *this);
    case Expression::Element: return free_node<Element>(n, *this);
    case Expression::DecisionVar: return free_node<DecisionVar>(n, *this);
    case Expression::Subscript: return free_node<Subscript>(n, *this);
    case Expression::ArrayLength: return free_node<ArrayLength>(n, *this);
    case Expression::UnaryOp: return free_node<UnaryOp>(n, *this);
    case Expression::BinaryOp: return free_node<BinaryOp>(n, *this);
    case Expression::CommutativeOp: return free_node<CommutativeOp>(n, *this);
    case Expression::ReductionOp: return free_node<ReductionOp>(n, *this);
    }
}

void NodeRelease::release_now(const CondNode* c) {
    auto* n = const_cast<CondNode*>(c);
    std::visit(EachChild<NodeRelease>{*this}, n->v);
    const bool own = n->own_memory;
    n->~CondNode();
    release_block(n, sizeof(CondNode), own);
}

// Releases what waits in the queue, unless an outer release is already doing so.
void NodeRelease::drain() {
    PendingRelease& p = *pending_;
    if (p.draining) return;
    p.draining = true;
    while (!p.exprs.empty() || !p.conds.empty()) {
        if (!p.exprs.empty()) {
            const ExprNode* n = p.exprs.back();
            p.exprs.pop_back();
            release_now(n);
        } else {
            const CondNode* n = p.conds.back();
            p.conds.pop_back();
            release_now(n);
        }
    }
    p.draining = false;
}

void NodeRelease::release_walk(const ExprNode* n) {
    NodeRelease r;
    r.release_now(n);
    if (r.pending_) r.drain();
}

void NodeRelease::release(const ExprNode* n) {
    switch (n->tag) {
    case Expression::NumberLit: return release_record<NumericValue>(n);
    case Expression::Placeholder: return release_record<Placeholder>(n);
    case Expression::Element: return release_record<Element>(n);
    case Expression::DecisionVar: return release_record<DecisionVar>(n);
    case Expression::Subscript: return release_record<Subscript>(n);
    case Expression::ArrayLength: return release_record<ArrayLength>(n);
    case Expression::UnaryOp: return release_record<UnaryOp>(n);
    case Expression::BinaryOp: return release_record<BinaryOp>(n);
    case Expression::CommutativeOp: return release_record<CommutativeOp>(n);
    case Expression::ReductionOp: return release_record<ReductionOp>(n);
    }
}

void NodeRelease::release(const CondNode* n) {
    NodeRelease r;
    r.release_now(n);
    if (r.pending_) r.drain();
}

}  // namespace detail

void throw_wrong_record() { throw std::logic_error("an expression node read as a record it does not hold"); }

void ExprNode::destroy(const ExprNode* n) { detail::NodeRelease::release(n); }
void CondNode::destroy(const CondNode* n) { detail::NodeRelease::release(n); }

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
