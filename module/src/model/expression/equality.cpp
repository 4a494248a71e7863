#include "model/expression/equality.hpp"

#include <cmath>
#include <cstring>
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
        for (std::size_t i = a.size(); i-- > 0;) expr(a[i], b[i]);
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
        if (na.v.index() != nb.v.index()) return false;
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
        if (na.v.index() != nb.v.index()) return false;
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
            if (!placeholder(std::get<kSubscriptedPlaceholder>(a.variable), std::get<kSubscriptedPlaceholder>(b.variable))) return false;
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

// ==== hashing =======================================================================================
//
// A value's hash is the stream of writes fixed for its type, fed into one hasher. A child node enters
// its parent's stream as its own (cached) hash, so a node is hashed once however often it is shared,
// and the hash of a new sum costs one pass over its terms, not over their subtrees. Children are
// hashed before their parents with an explicit post-order stack; the records between two nodes
// (element sets, subscripted variables, bounds) are expanded with an explicit stack too.

namespace {

std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

class Hasher {
public:
    void u64(std::uint64_t x) { h_ = mix(h_ ^ x); }
    // The text's bytes followed by one byte 0xFF (a byte that UTF-8 text never holds).
    void text(const std::string& s) {
        const char* p = s.data();
        std::size_t n = s.size();
        while (n >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            u64(w);
            p += 8;
            n -= 8;
        }
        unsigned char last[8] = {};
        std::memcpy(last, p, n);
        last[n] = 0xFF;
        std::uint64_t w;
        std::memcpy(&w, last, 8);
        u64(w);
    }
    std::uint64_t value() const { return mix(h_); }

private:
    std::uint64_t h_ = 0x51a7c0de5eed1234ULL;
};

enum class HKind : std::uint8_t { U64, Text, Expr, Cond, Placeholder, Element, DecisionVar, Subscript, ArrayLength };

struct HItem {
    HKind kind;
    std::uint64_t x;
    const void* p;
    // Not written to the hasher; only whether it holds a NaN literal counts (decision-variable bounds,
    // which the equality compares but the hash leaves out).
    bool nan_only = false;
};

// The items of a value in stream order.
class Items {
public:
    explicit Items(std::vector<HItem>& out, bool nan_only = false) : out_(out), nan_only_(nan_only) {}
    void u64(std::uint64_t x) { push(HKind::U64, x, nullptr); }
    void text(const std::string& s) { push(HKind::Text, 0, &s); }
    void expr(const Expression& e) { push(HKind::Expr, 0, &e); }
    void cond(const ConditionalExpr& c) { push(HKind::Cond, 0, &c); }
    void placeholder(const Placeholder& p) { push(HKind::Placeholder, 0, &p); }
    void element(const Element& e) { push(HKind::Element, 0, &e); }
    void decision_var(const DecisionVar& v) { push(HKind::DecisionVar, 0, &v); }
    void subscript(const Subscript& s) { push(HKind::Subscript, 0, &s); }
    void array_length(const ArrayLength& a) { push(HKind::ArrayLength, 0, &a); }
    void exprs(const std::vector<Expression>& v) {
        u64(v.size());
        for (const auto& e : v) expr(e);
    }

    void node(const ExprNode& n) {
        u64(n.v.index());
        switch (n.v.index()) {
        case Expression::NumberLit: u64(hash_numeric_value(std::get<NumericValue>(n.v))); break;
        case Expression::Placeholder: placeholder(std::get<Placeholder>(n.v)); break;
        case Expression::Element: element(std::get<Element>(n.v)); break;
        case Expression::DecisionVar: decision_var(std::get<DecisionVar>(n.v)); break;
        case Expression::Subscript: subscript(std::get<Subscript>(n.v)); break;
        case Expression::ArrayLength: array_length(std::get<ArrayLength>(n.v)); break;
        case Expression::UnaryOp: expr(std::get<UnaryOp>(n.v).operand); break;
        case Expression::BinaryOp: {
            const auto& b = std::get<BinaryOp>(n.v);
            expr(b.left);
            expr(b.right);
            break;
        }
        case Expression::CommutativeOp:
            for (const auto& t : std::get<CommutativeOp>(n.v).terms) expr(t);
            break;
        case Expression::ReductionOp: {
            const auto& r = std::get<ReductionOp>(n.v);
            element(r.index);
            u64(r.condition ? 1 : 0);
            if (r.condition) {
                u64(r.condition->variant());
                cond(*r.condition);
            }
            expr(r.operand);
            break;
        }
        }
    }

    void node(const CondNode& n) {
        if (const auto* c = std::get_if<CompareOp>(&n.v)) {
            expr(c->left);
            expr(c->right);
        } else {
            for (const auto& t : std::get<LogicalOp>(n.v).terms) {
                u64(t.variant());
                cond(t);
            }
        }
    }

    // One level of a record that is not a node.
    void expand(const HItem& it) {
        switch (it.kind) {
        case HKind::Placeholder: {
            const auto& p = *static_cast<const Placeholder*>(it.p);
            text(p.name);
            u64(p.ndim);
            break;
        }
        case HKind::Element: {
            const auto& e = *static_cast<const Element*>(it.p);
            text(e.name);
            u64(e.ndim);
            u64(e.belong_to.index());
            switch (e.belong_to.index()) {
            case kBelongToRange:
                expr(std::get<kBelongToRange>(e.belong_to).start);
                expr(std::get<kBelongToRange>(e.belong_to).end);
                break;
            case kBelongToPlaceholder: placeholder(std::get<kBelongToPlaceholder>(e.belong_to)); break;
            case kBelongToElement: element(*std::get<kBelongToElement>(e.belong_to)); break;
            default: subscript(*std::get<kBelongToSubscript>(e.belong_to)); break;
            }
            break;
        }
        case HKind::DecisionVar: {
            const auto& v = *static_cast<const DecisionVar*>(it.p);
            text(v.name);
            exprs(v.shape);
            // The bounds stay out of the hash, but a NaN in them makes the variable unequal to itself:
            // without them a shared variable node would wrongly be taken as equal to itself.
            const bool outer = nan_only_;
            nan_only_ = true;
            bound(v.lower_bound);
            bound(v.upper_bound);
            nan_only_ = outer;
            break;
        }
        case HKind::Subscript: {
            const auto& s = *static_cast<const Subscript*>(it.p);
            u64(s.variable.index());
            switch (s.variable.index()) {
            case kSubscriptedPlaceholder: placeholder(std::get<kSubscriptedPlaceholder>(s.variable)); break;
            case kSubscriptedElement: element(*std::get<kSubscriptedElement>(s.variable)); break;
            case kSubscriptedDecisionVar: decision_var(*std::get<kSubscriptedDecisionVar>(s.variable)); break;
            default: subscript(*std::get<kSubscriptedSubscript>(s.variable)); break;
            }
            exprs(s.subscripts);
            u64(s.ndim);
            u64(s.latex ? 1 : 0);
            if (s.latex) text(*s.latex);
            break;
        }
        case HKind::ArrayLength: {
            const auto& a = *static_cast<const ArrayLength*>(it.p);
            u64(a.array.index());
            switch (a.array.index()) {
            case kArrayPlaceholder: placeholder(std::get<kArrayPlaceholder>(a.array)); break;
            case kArrayElement: element(*std::get<kArrayElement>(a.array)); break;
            default: subscript(*std::get<kArraySubscript>(a.array)); break;
            }
            u64(a.axis);
            break;
        }
        default: break;
        }
    }

private:
    void push(HKind kind, std::uint64_t x, const void* p) { out_.push_back({kind, x, p, nan_only_}); }
    void bound(const DecisionVarBound& b) {
        if (const auto* e = std::get_if<kBoundExpression>(&b)) expr(*e);
        else if (const auto* s = std::get_if<kBoundSubscript>(&b)) subscript(**s);
    }

    std::vector<HItem>& out_;
    bool nan_only_;
};

// Walks items in stream order. With a hasher, writes them (child nodes by their cached hashes);
// without, gathers the child nodes that have no hash yet.
struct NodeRef {
    const ExprNode* e;
    const CondNode* c;
    bool hashed() const { return e ? e->hashed : c->hashed; }
};

// In feed mode, returns whether a child node holds a NaN literal.
bool walk(std::vector<HItem> items, Hasher* h, std::vector<NodeRef>* unhashed) {
    std::vector<HItem> st(items.rbegin(), items.rend());
    std::vector<HItem> tmp;
    bool nan = false;
    while (!st.empty()) {
        HItem it = st.back();
        st.pop_back();
        switch (it.kind) {
        case HKind::U64:
            if (h && !it.nan_only) h->u64(it.x);
            break;
        case HKind::Text:
            if (h && !it.nan_only) h->text(*static_cast<const std::string*>(it.p));
            break;
        case HKind::Expr: {
            const ExprNode& n = static_cast<const Expression*>(it.p)->node();
            if (h) {
                if (!it.nan_only) h->u64(n.cached_hash);
                nan |= n.holds_nan;
            } else if (!n.hashed) {
                unhashed->push_back({&n, nullptr});
            }
            break;
        }
        case HKind::Cond: {
            const CondNode& n = static_cast<const ConditionalExpr*>(it.p)->node();
            if (h) {
                if (!it.nan_only) h->u64(n.cached_hash);
                nan |= n.holds_nan;
            } else if (!n.hashed) {
                unhashed->push_back({nullptr, &n});
            }
            break;
        }
        default: {
            tmp.clear();
            Items(tmp, it.nan_only).expand(it);
            st.insert(st.end(), tmp.rbegin(), tmp.rend());
            break;
        }
        }
    }
    return nan;
}

std::vector<HItem> items_of(const NodeRef& n) {
    std::vector<HItem> v;
    Items it(v);
    if (n.e) it.node(*n.e);
    else it.node(*n.c);
    return v;
}

std::uint64_t stream(std::vector<HItem> items, bool* nan = nullptr) {
    Hasher h;
    bool child_nan = walk(std::move(items), &h, nullptr);
    if (nan) *nan = child_nan;
    return h.value();
}

// Hashes every node reachable from the roots that has no hash yet, children before parents.
void ensure_hashed(std::vector<NodeRef> st) {
    std::vector<NodeRef> children;
    while (!st.empty()) {
        NodeRef n = st.back();
        if (n.hashed()) {
            st.pop_back();
            continue;
        }
        children.clear();
        walk(items_of(n), nullptr, &children);
        if (!children.empty()) {
            st.insert(st.end(), children.begin(), children.end());
            continue;
        }
        bool nan = false;
        std::uint64_t v = stream(items_of(n), &nan);
        if (n.e) {
            if (const auto* lit = std::get_if<NumericValue>(&n.e->v)) nan = lit->is_float() && std::isnan(lit->f);
            n.e->cached_hash = v;
            n.e->holds_nan = nan;
            n.e->hashed = true;
        } else {
            n.c->cached_hash = v;
            n.c->holds_nan = nan;
            n.c->hashed = true;
        }
        st.pop_back();
    }
}

std::uint64_t hash_items(std::vector<HItem> items) {
    std::vector<NodeRef> unhashed;
    walk(items, nullptr, &unhashed);
    if (!unhashed.empty()) ensure_hashed(std::move(unhashed));
    return stream(std::move(items));
}

template <class F>
std::uint64_t hash_record(F&& f) {
    std::vector<HItem> v;
    Items it(v);
    f(it);
    return hash_items(std::move(v));
}

}  // namespace

std::uint64_t compute_hash(const ExprNode& n) { return hash_items(items_of({&n, nullptr})); }
std::uint64_t compute_hash(const CondNode& n) { return hash_items(items_of({nullptr, &n})); }

std::uint64_t hash_placeholder(const Placeholder& p) {
    return hash_record([&](Items& it) { it.placeholder(p); });
}
std::uint64_t hash_element(const Element& e) {
    return hash_record([&](Items& it) { it.element(e); });
}
std::uint64_t hash_decision_var(const DecisionVar& v) {
    return hash_record([&](Items& it) { it.decision_var(v); });
}
std::uint64_t hash_subscript(const Subscript& s) {
    return hash_record([&](Items& it) { it.subscript(s); });
}
std::uint64_t hash_array_length(const ArrayLength& a) {
    return hash_record([&](Items& it) { it.array_length(a); });
}

std::uint64_t Expression::hash() const {
    if (!node_->hashed) ensure_hashed({{node_.get(), nullptr}});
    return node_->cached_hash;
}

std::uint64_t ConditionalExpr::hash() const {
    if (!node_->hashed) ensure_hashed({{nullptr, node_.get()}});
    return node_->cached_hash;
}

}  // namespace quenlith::model
