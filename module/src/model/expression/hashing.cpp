#include "model/expression/hashing.hpp"

#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quenlith::model {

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
    void exprs(std::span<const Expression> v) {
        u64(v.size());
        for (const auto& e : v) expr(e);
    }

    void node(const ExprNode& n) {
        u64(n.index());
        switch (n.index()) {
        case Expression::NumberLit: u64(hash_numeric_value(n.get<NumericValue>())); break;
        case Expression::Placeholder: placeholder(n.get<Placeholder>()); break;
        case Expression::Element: element(n.get<Element>()); break;
        case Expression::DecisionVar: decision_var(n.get<DecisionVar>()); break;
        case Expression::Subscript: subscript(n.get<Subscript>()); break;
        case Expression::ArrayLength: array_length(n.get<ArrayLength>()); break;
        case Expression::UnaryOp: expr(n.get<UnaryOp>().operand); break;
        case Expression::BinaryOp: {
            const auto& b = n.get<BinaryOp>();
            expr(b.left);
            expr(b.right);
            break;
        }
        case Expression::CommutativeOp:
            for (const auto& t : n.get<CommutativeOp>().terms) expr(t);
            break;
        case Expression::ReductionOp: {
            const auto& r = n.get<ReductionOp>();
            element(*r.index);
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
        if (const auto* c = n.get_if<CompareOp>()) {
            expr(c->left);
            expr(c->right);
        } else {
            for (const auto& t : n.get<LogicalOp>().terms) {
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
            case kBelongToPlaceholder: placeholder(*std::get<kBelongToPlaceholder>(e.belong_to)); break;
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
            case kSubscriptedPlaceholder: placeholder(*std::get<kSubscriptedPlaceholder>(s.variable)); break;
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
            case kArrayPlaceholder: placeholder(*std::get<kArrayPlaceholder>(a.array)); break;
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

struct NodeRef {
    const ExprNode* e;
    const CondNode* c;
    bool hashed() const { return e ? e->hashed : c->hashed; }
};

bool is_leaf(HKind k) { return k == HKind::U64 || k == HKind::Text || k == HKind::Expr || k == HKind::Cond; }

// The leaves of a value's items (numbers, texts, child nodes) in stream order, the records between
// nodes expanded with an explicit stack. Its buffers are kept from one value to the next: hashing a
// tree allocates nothing per node.
class Leaves {
public:
    const std::vector<HItem>& of(const std::vector<HItem>& items) {
        // An operator node's items are leaves already.
        bool all_leaves = true;
        for (const HItem& it : items) all_leaves = all_leaves && is_leaf(it.kind);
        if (all_leaves) return items;
        leaves_.clear();
        st_.assign(items.rbegin(), items.rend());
        while (!st_.empty()) {
            HItem it = st_.back();
            st_.pop_back();
            if (is_leaf(it.kind)) {
                leaves_.push_back(it);
                continue;
            }
            tmp_.clear();
            Items(tmp_, it.nan_only).expand(it);
            st_.insert(st_.end(), tmp_.rbegin(), tmp_.rend());
        }
        return leaves_;
    }

private:
    std::vector<HItem> leaves_, st_, tmp_;
};

// Writes the leaves into the hasher, child nodes by their cached hashes; returns whether a child node
// holds a NaN literal.
bool feed(const std::vector<HItem>& leaves, Hasher& h) {
    bool nan = false;
    for (const HItem& it : leaves) {
        switch (it.kind) {
        case HKind::U64:
            if (!it.nan_only) h.u64(it.x);
            break;
        case HKind::Text:
            if (!it.nan_only) h.text(*static_cast<const std::string*>(it.p));
            break;
        case HKind::Expr: {
            const ExprNode& n = static_cast<const Expression*>(it.p)->node();
            if (!it.nan_only) h.u64(n.cached_hash);
            nan |= n.holds_nan;
            break;
        }
        default: {
            const CondNode& n = static_cast<const ConditionalExpr*>(it.p)->node();
            if (!it.nan_only) h.u64(n.cached_hash);
            nan |= n.holds_nan;
            break;
        }
        }
    }
    return nan;
}

// Adds the child nodes among the leaves that have no hash yet.
void gather_unhashed(const std::vector<HItem>& leaves, std::vector<NodeRef>& out) {
    for (const HItem& it : leaves) {
        if (it.kind == HKind::Expr) {
            const ExprNode& n = static_cast<const Expression*>(it.p)->node();
            if (!n.hashed) out.push_back({&n, nullptr});
        } else if (it.kind == HKind::Cond) {
            const CondNode& n = static_cast<const ConditionalExpr*>(it.p)->node();
            if (!n.hashed) out.push_back({nullptr, &n});
        }
    }
}

// Hashes every node reachable from the nodes on the stack that has no hash yet, children before
// parents: a node whose children are all hashed is hashed and leaves the stack, any other puts its
// unhashed children above itself.
// Hashes a node whose child nodes all have their hash, from its leaves.
void settle(const NodeRef& n, const std::vector<HItem>& leaves) {
    Hasher h;
    bool nan = feed(leaves, h);
    const std::uint64_t v = h.value();
    if (n.e) {
        if (const auto* lit = n.e->get_if<NumericValue>()) nan = lit->is_float() && std::isnan(lit->f);
        n.e->cached_hash = v;
        n.e->holds_nan = nan;
        n.e->hashed = true;
    } else {
        n.c->cached_hash = v;
        n.c->holds_nan = nan;
        n.c->hashed = true;
    }
}

void ensure_hashed(std::vector<NodeRef>& st, Leaves& leaves, std::vector<HItem>& items,
                   std::vector<HItem>& scratch) {
    while (!st.empty()) {
        const NodeRef n = st.back();
        if (n.hashed()) {
            st.pop_back();
            continue;
        }
        items.clear();
        Items it(items);
        if (n.e) it.node(*n.e);
        else it.node(*n.c);
        const std::vector<HItem>& ls = leaves.of(items);
        const std::size_t below = st.size();
        for (const HItem& l : ls) {
            if (l.kind == HKind::Expr) {
                const ExprNode& c = static_cast<const Expression*>(l.p)->node();
                if (c.hashed) continue;
                if (c.index() == Expression::NumberLit) {
                    // No children: hashed on the spot, which spares the parent a second visit.
                    scratch.clear();
                    Items(scratch).node(c);
                    settle({&c, nullptr}, scratch);
                } else {
                    st.push_back({&c, nullptr});
                }
            } else if (l.kind == HKind::Cond) {
                const CondNode& c = static_cast<const ConditionalExpr*>(l.p)->node();
                if (!c.hashed) st.push_back({nullptr, &c});
            }
        }
        if (st.size() != below) continue;
        settle(n, ls);
        st.pop_back();
    }
}

}  // namespace

// The buffers of one hashing walk, kept from one node to the next.
struct NodeHasher::Buffers {
    std::vector<NodeRef> st;
    Leaves leaves;
    std::vector<HItem> items, scratch;
    void ensure(NodeRef root) {
        st.push_back(root);
        ensure_hashed(st, leaves, items, scratch);
    }
};

NodeHasher::NodeHasher() = default;
NodeHasher::~NodeHasher() = default;

void NodeHasher::ensure(const ExprNode& n) {
    if (n.hashed) return;
    if (!b_) b_ = std::make_unique<Buffers>();
    b_->ensure({&n, nullptr});
}

void NodeHasher::ensure(const CondNode& n) {
    if (n.hashed) return;
    if (!b_) b_ = std::make_unique<Buffers>();
    b_->ensure({nullptr, &n});
}

namespace {

// The hash of a value that is not a node (or of a node, not cached), its child nodes hashed first.
std::uint64_t hash_items(const std::vector<HItem>& items) {
    Leaves leaves;
    std::vector<NodeRef> unhashed;
    gather_unhashed(leaves.of(items), unhashed);
    std::vector<HItem> node_items, scratch;
    if (!unhashed.empty()) ensure_hashed(unhashed, leaves, node_items, scratch);
    Hasher h;
    feed(leaves.of(items), h);
    return h.value();
}

template <class F>
std::uint64_t hash_record(F&& f) {
    std::vector<HItem> v;
    Items it(v);
    f(it);
    return hash_items(v);
}

std::vector<HItem> items_of(const NodeRef& n) {
    std::vector<HItem> v;
    Items it(v);
    if (n.e) it.node(*n.e);
    else it.node(*n.c);
    return v;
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
    NodeHasher().ensure(*node_);
    return node_->cached_hash;
}

std::uint64_t ConditionalExpr::hash() const {
    NodeHasher().ensure(*node_);
    return node_->cached_hash;
}

}  // namespace quenlith::model
