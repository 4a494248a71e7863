#include "model/expression/expression.hpp"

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
    std::vector<std::shared_ptr<const void>> boxes;
    bool draining = false;
};

Pending& pending() {
    static thread_local Pending p;
    return p;
}

void take(Expression& e, Pending& p) {
    if (!e.empty() && e.ptr().use_count() == 1) p.exprs.push_back(std::move(e));
}

void take_vec(std::vector<Expression>& v, Pending& p) {
    for (auto& e : v) take(e, p);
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
    while (!p.exprs.empty() || !p.conds.empty() || !p.boxes.empty()) {
        if (!p.exprs.empty()) {
            Expression e = std::move(p.exprs.back());
            p.exprs.pop_back();
            // e is destroyed here; its own destructor only queues its children.
        } else if (!p.boxes.empty()) {
            std::shared_ptr<const void> b = std::move(p.boxes.back());
            p.boxes.pop_back();
        } else {
            ConditionalExpr c = std::move(p.conds.back());
            p.conds.pop_back();
        }
    }
    p.draining = false;
}

// The bounds of an element's range; boxed sets queue themselves (Box's destructor).
void take_element(Element& e, Pending& p) {
    if (auto* r = std::get_if<Range>(&e.belong_to)) {
        take(r->start, p);
        take(r->end, p);
    }
}

void take_bound(DecisionVarBound& b, Pending& p) {
    if (auto* e = std::get_if<Expression>(&b)) take(*e, p);
}

void release_children(ExprVariant& v, Pending& p) {
    std::visit(
        [&](auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, Element>) {
                take_element(r, p);
            } else if constexpr (std::is_same_v<T, UnaryOp>) {
                take(r.operand, p);
            } else if constexpr (std::is_same_v<T, BinaryOp>) {
                take(r.left, p);
                take(r.right, p);
            } else if constexpr (std::is_same_v<T, CommutativeOp>) {
                r.terms.release_into(p.exprs);
            } else if constexpr (std::is_same_v<T, ReductionOp>) {
                take_element(r.index, p);
                take(r.operand, p);
                take_cond(r.condition, p);
            } else if constexpr (std::is_same_v<T, Subscript>) {
                take_vec(r.subscripts, p);
            } else if constexpr (std::is_same_v<T, DecisionVar>) {
                take_vec(r.shape, p);
                take_bound(r.lower_bound, p);
                take_bound(r.upper_bound, p);
            }
        },
        v);
}

}  // namespace

void detail::release_shared(std::shared_ptr<const void> b) {
    Pending& p = pending();
    drain(p, [&] { p.boxes.push_back(std::move(b)); });
}

ExprNode::~ExprNode() {
    Pending& p = pending();
    drain(p, [&] { release_children(v, p); });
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
    return std::visit(std::forward<F>(f), e.node().v);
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
    return std::visit(
        [&](const auto& r) -> ConditionalExpr {
            auto copy = r;
            copy.latex = std::move(latex);
            return ConditionalExpr::make(std::move(copy));
        },
        c.node().v);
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
    case kSubscriptedPlaceholder: return std::get<kSubscriptedPlaceholder>(v).ndim;
    case kSubscriptedElement: return std::get<kSubscriptedElement>(v)->ndim;
    case kSubscriptedDecisionVar: return std::get<kSubscriptedDecisionVar>(v)->ndim();
    default: return std::get<kSubscriptedSubscript>(v)->ndim;
    }
}

std::uint64_t belong_to_ndim(const BelongTo& b) {
    switch (b.index()) {
    case kBelongToRange: return 1;
    case kBelongToPlaceholder: return std::get<kBelongToPlaceholder>(b).ndim;
    case kBelongToElement: return std::get<kBelongToElement>(b)->ndim;
    default: return std::get<kBelongToSubscript>(b)->ndim;
    }
}

}  // namespace quenlith::model
