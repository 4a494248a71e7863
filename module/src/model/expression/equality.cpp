#include "model/expression/equality.hpp"

#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "model/expression/reduction.hpp"

namespace quenlith::model {

// ==== equality ======================================================================================
//
// A conjunction over pairs of values. The pairs still to compare wait in a first-in, first-out queue;
// the order in which pairs are taken does not change the answer, only how soon a difference is found.
// Taking them in the order they were found lets the walk ask for a pair's memory some steps before it
// reaches the pair: two long sums built apart are long runs of small subtrees scattered over the heap,
// and waiting on each node in turn would make memory latency, not comparing, the whole cost.
// No recursion, so trees of any depth are fine. Two handles to the same node are still compared
// structurally: a NaN literal is unequal to itself.

namespace {

// A record that a node holds is compared together with its node; only child nodes and records boxed
// elsewhere (an element's set, a subscripted variable, ...) wait in the queue.
// Terms: the rest of two long term lists, taken a window at a time (see EqWalk::terms).
enum class EqKind : std::uint8_t { Expr, Cond, Element, DecisionVar, Subscript, Terms };

struct EqPair {
    EqKind kind;
    const void* a;
    const void* b;
};

// Room for a power-of-two number of T: the first kInline in place, so that comparing small values
// allocates nothing; more on the heap.
template <class T, std::size_t kInline>
class PowerOfTwoBuffer {
public:
    PowerOfTwoBuffer() = default;
    PowerOfTwoBuffer(const PowerOfTwoBuffer&) = delete;
    PowerOfTwoBuffer& operator=(const PowerOfTwoBuffer&) = delete;
    std::size_t capacity() const { return cap_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    // Twice the room, the new room value-initialised (cleared, for plain records); the old items are
    // passed to keep(old, old capacity) to be taken over.
    template <class Keep>
    void grow(Keep&& keep) {
        std::unique_ptr<T[]> bigger(new T[cap_ * 2]());
        std::unique_ptr<T[]> old = std::move(heap_);
        T* old_data = data_;
        const std::size_t old_cap = cap_;
        heap_ = std::move(bigger);
        data_ = heap_.get();
        cap_ = old_cap * 2;
        keep(old_data, old_cap);
    }

private:
    T inline_[kInline];  // as T's default constructor leaves it (no zeroing for plain pairs)
    std::unique_ptr<T[]> heap_;
    T* data_ = inline_;
    std::size_t cap_ = kInline;
};

// A ring buffer of pairs.
class PairQueue {
public:
    bool empty() const { return size_ == 0; }
    void push(const EqPair& p) {
        if (size_ == buf_.capacity()) grow();
        buf_[(head_ + size_) & (buf_.capacity() - 1)] = p;
        ++size_;
    }
    EqPair pop() {
        EqPair p = buf_[head_];
        head_ = (head_ + 1) & (buf_.capacity() - 1);
        --size_;
        return p;
    }
    // The pair `ahead` places behind the front, or null when the queue is shorter.
    const EqPair* peek(std::size_t ahead) const {
        return ahead < size_ ? &buf_[(head_ + ahead) & (buf_.capacity() - 1)] : nullptr;
    }

private:
    void grow() {
        buf_.grow([&](const EqPair* old, std::size_t cap) {
            for (std::size_t i = 0; i < size_; ++i) buf_[i] = old[(head_ + i) & (cap - 1)];
        });
        head_ = 0;
    }
    PowerOfTwoBuffer<EqPair, 16> buf_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

std::size_t pair_hash(const void* a, const void* b) {
    const std::uint64_t h = reinterpret_cast<std::uintptr_t>(a) * 0x9e3779b97f4a7c15ULL ^
                            reinterpret_cast<std::uintptr_t>(b) * 0xc2b2ae3d27d4eb4fULL;
    return static_cast<std::size_t>(h >> 32);
}

// A set of pairs of pointers (open addressing, at most half full).
class PairSet {
public:
    // Whether the pair was new.
    bool insert(const void* a, const void* b) {
        if (!cleared_) {
            // The room in place is cleared on first use: most comparisons never get here.
            for (std::size_t i = 0; i < slots_.capacity(); ++i) slots_[i] = {};
            cleared_ = true;
        }
        if ((used_ + 1) * 2 > slots_.capacity()) grow();
        for (std::size_t i = slot_of(a, b);; i = (i + 1) & (slots_.capacity() - 1)) {
            Slot& s = slots_[i];
            if (!s.a) {
                s = {a, b};
                ++used_;
                return true;
            }
            if (s.a == a && s.b == b) return false;
        }
    }

private:
    struct Slot {
        const void* a;  // null: empty
        const void* b;
    };
    std::size_t slot_of(const void* a, const void* b) const { return pair_hash(a, b) & (slots_.capacity() - 1); }
    void grow() {
        slots_.grow([&](const Slot* old, std::size_t cap) {
            used_ = 0;
            for (std::size_t i = 0; i < cap; ++i)
                if (old[i].a) insert(old[i].a, old[i].b);
        });
    }
    PowerOfTwoBuffer<Slot, 16> slots_;  // grown room comes cleared
    std::size_t used_ = 0;
    bool cleared_ = false;
};

// How far ahead of the front the walk asks for a queued pair's nodes (or boxed records). Asking also
// for what they keep out of line (a subscript's indices) a few places later was measured to gain
// nothing: reading a node to find that memory costs what it saves.
constexpr std::size_t kFar = 8;

// The prefetch helpers are forced inline: the compiler takes a function whose only effect is a prefetch
// for one without effects and drops its calls.
[[gnu::always_inline]] inline void prefetch(const void* p) { __builtin_prefetch(p); }
// A node's header (tag, count, hash) and the start of its record.
[[gnu::always_inline]] inline void prefetch_node(const ExprNode& n) { prefetch(&n); }
[[gnu::always_inline]] inline void prefetch_node(const CondNode& n) { prefetch(&n); }

class EqWalk {
public:
    // Queued as their nodes: a handle lives in its parent, which may have left the cache by the time
    // the pair comes up.
    void expr(const Expression& a, const Expression& b) { q_.push({EqKind::Expr, &a.node(), &b.node()}); }
    void cond(const ConditionalExpr& a, const ConditionalExpr& b) { q_.push({EqKind::Cond, &a.node(), &b.node()}); }

    bool exprs(std::span<const Expression> a, std::span<const Expression> b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) expr(a[i], b[i]);
        return true;
    }
    // A long list is not queued whole: its terms enter the queue a window at a time, the rest of the
    // list waiting behind them. The queue then holds the few levels of a few windows of terms, which
    // lie close together in memory (a term's nodes are usually made together), instead of one level of
    // the whole list spread over all of it.
    bool terms(const TermList& a, const TermList& b) {
        if (a.size() != b.size()) return false;
        if (a.size() <= kWindow) {
            auto j = b.begin();
            for (const auto& t : a) expr(t, *j++);
        } else {
            cursors_.push_front({a.begin(), b.begin(), a.end()});
            window(cursors_.front());
        }
        return true;
    }
    static bool placeholder(const Placeholder& a, const Placeholder& b) {
        return &a == &b || (a.name == b.name && a.ndim == b.ndim);
    }

    bool run() {
        while (!q_.empty()) {
            if (const EqPair* far = q_.peek(kFar)) prefetch_pair(*far);
            if (!step(q_.pop())) return false;
        }
        return true;
    }

    // ---- the records: their own fields compared at once, their children queued -------------------

    bool unary(const UnaryOp& a, const UnaryOp& b) {
        if (a.kind != b.kind) return false;
        expr(a.operand, b.operand);
        return true;
    }
    bool binary(const BinaryOp& a, const BinaryOp& b) {
        if (a.kind != b.kind) return false;
        expr(a.left, b.left);
        expr(a.right, b.right);
        return true;
    }
    bool commutative(const CommutativeOp& a, const CommutativeOp& b) {
        return a.kind == b.kind && terms(a.terms, b.terms);
    }
    bool reduction(const ReductionOp& a, const ReductionOp& b) {
        if (a.kind != b.kind) return false;
        if (a.condition.has_value() != b.condition.has_value()) return false;
        if (!element(*a.index, *b.index)) return false;
        if (a.condition) cond(*a.condition, *b.condition);
        expr(a.operand, b.operand);
        return true;
    }
    bool compare(const CompareOp& a, const CompareOp& b) {
        if (a.kind != b.kind) return false;
        expr(a.left, b.left);
        expr(a.right, b.right);
        return true;
    }
    bool logical(const LogicalOp& a, const LogicalOp& b) {
        if (a.kind != b.kind || a.terms.size() != b.terms.size()) return false;
        for (std::size_t i = 0; i < a.terms.size(); ++i) cond(a.terms[i], b.terms[i]);
        return true;
    }
    bool range(const Range& a, const Range& b) {
        expr(a.start, b.start);
        expr(a.end, b.end);
        return true;
    }

    bool element(const Element& a, const Element& b) {
        if (a.name != b.name || a.ndim != b.ndim) return false;
        if (a.belong_to.index() != b.belong_to.index()) return false;
        switch (a.belong_to.index()) {
        case kBelongToRange: return range(std::get<kBelongToRange>(a.belong_to), std::get<kBelongToRange>(b.belong_to));
        case kBelongToPlaceholder: return placeholder(*std::get<kBelongToPlaceholder>(a.belong_to), *std::get<kBelongToPlaceholder>(b.belong_to));
        case kBelongToElement: boxed(EqKind::Element, *std::get<kBelongToElement>(a.belong_to), *std::get<kBelongToElement>(b.belong_to)); return true;
        default: boxed(EqKind::Subscript, *std::get<kBelongToSubscript>(a.belong_to), *std::get<kBelongToSubscript>(b.belong_to)); return true;
        }
    }

    bool decision_var(const DecisionVar& a, const DecisionVar& b) {
        if (a.kind != b.kind || a.name != b.name) return false;
        return exprs(a.shape, b.shape) && bound(a.lower_bound, b.lower_bound) && bound(a.upper_bound, b.upper_bound);
    }

    bool subscript(const Subscript& a, const Subscript& b) {
        if (a.variable.index() != b.variable.index()) return false;
        if (a.ndim != b.ndim || a.latex != b.latex) return false;
        switch (a.variable.index()) {
        case kSubscriptedPlaceholder:
            if (!placeholder(*std::get<kSubscriptedPlaceholder>(a.variable), *std::get<kSubscriptedPlaceholder>(b.variable))) return false;
            break;
        case kSubscriptedElement: boxed(EqKind::Element, *std::get<kSubscriptedElement>(a.variable), *std::get<kSubscriptedElement>(b.variable)); break;
        case kSubscriptedDecisionVar: boxed(EqKind::DecisionVar, *std::get<kSubscriptedDecisionVar>(a.variable), *std::get<kSubscriptedDecisionVar>(b.variable)); break;
        default: boxed(EqKind::Subscript, *std::get<kSubscriptedSubscript>(a.variable), *std::get<kSubscriptedSubscript>(b.variable)); break;
        }
        return exprs(a.subscripts, b.subscripts);
    }

    bool array_length(const ArrayLength& a, const ArrayLength& b) {
        if (a.array.index() != b.array.index() || a.axis != b.axis) return false;
        switch (a.array.index()) {
        case kArrayPlaceholder: return placeholder(*std::get<kArrayPlaceholder>(a.array), *std::get<kArrayPlaceholder>(b.array));
        case kArrayElement: boxed(EqKind::Element, *std::get<kArrayElement>(a.array), *std::get<kArrayElement>(b.array)); return true;
        default: boxed(EqKind::Subscript, *std::get<kArraySubscript>(a.array), *std::get<kArraySubscript>(b.array)); return true;
        }
    }

private:
    bool bound(const DecisionVarBound& a, const DecisionVarBound& b) {
        if (a.index() != b.index()) return false;
        switch (a.index()) {
        case kBoundExpression: expr(std::get<kBoundExpression>(a), std::get<kBoundExpression>(b)); return true;
        case kBoundPlaceholder: return placeholder(*std::get<kBoundPlaceholder>(a), *std::get<kBoundPlaceholder>(b));
        default: boxed(EqKind::Subscript, *std::get<kBoundSubscript>(a), *std::get<kBoundSubscript>(b)); return true;
        }
    }

    // A boxed record is shared by many nodes (every x[k] shows the record of x): a pair of them met
    // again is not queued again. The walk is a conjunction, so a pair already queued needs no second
    // look: if it differs, the walk fails there. The memory is a small table that forgets (a pair it
    // forgot is merely compared again).
    template <class Record>
    void boxed(EqKind kind, const Record& a, const Record& b) {
        const std::size_t i = pair_hash(&a, &b) % kMet;
        Met& slot = met_[i];
        if ((met_used_ >> i & 1) && slot.a == &a && slot.b == &b && slot.kind == kind) return;
        met_used_ |= std::uint32_t{1} << i;
        slot = {kind, &a, &b};
        q_.push({kind, &a, &b});
    }

    bool step(const EqPair& p) {
        switch (p.kind) {
        case EqKind::Expr: return step_expr(*static_cast<const ExprNode*>(p.a), *static_cast<const ExprNode*>(p.b));
        case EqKind::Cond: return step_cond(*static_cast<const CondNode*>(p.a), *static_cast<const CondNode*>(p.b));
        case EqKind::Element: return element(*static_cast<const Element*>(p.a), *static_cast<const Element*>(p.b));
        case EqKind::DecisionVar:
            return decision_var(*static_cast<const DecisionVar*>(p.a), *static_cast<const DecisionVar*>(p.b));
        case EqKind::Subscript: return subscript(*static_cast<const Subscript*>(p.a), *static_cast<const Subscript*>(p.b));
        case EqKind::Terms: window(*static_cast<TermCursor*>(const_cast<void*>(p.a))); return true;
        }
        return false;
    }

    [[gnu::always_inline]] inline static void prefetch_pair(const EqPair& p) {
        switch (p.kind) {
        case EqKind::Expr:
            prefetch_node(*static_cast<const ExprNode*>(p.a));
            prefetch_node(*static_cast<const ExprNode*>(p.b));
            break;
        case EqKind::Cond:
            prefetch_node(*static_cast<const CondNode*>(p.a));
            prefetch_node(*static_cast<const CondNode*>(p.b));
            break;
        case EqKind::Terms: break;
        default:
            prefetch(p.a);
            prefetch(p.b);
            break;
        }
    }

    // Stepping through both lists, not indexing them: a step looks the list's tree up once per leaf.
    struct TermCursor {
        TermList::const_iterator a, b, end;
    };
    static constexpr std::size_t kWindow = 32;

    void window(TermCursor& c) {
        for (std::size_t n = 0; n < kWindow && c.a != c.end; ++n, ++c.a, ++c.b) expr(*c.a, *c.b);
        if (c.a != c.end) q_.push({EqKind::Terms, &c, nullptr});
    }

    // A shared node may be reached on many paths (e = e ** e, p[s, s] and alternating and/or double
    // them at every level): a pair of which either node is shared and has children is compared once,
    // which keeps the walk linear in the nodes. A pair of unshared nodes is reached on one path only.
    static bool remembered(const ExprNode& a, const ExprNode& b) {
        return a.index() != Expression::NumberLit && a.index() != Expression::Placeholder &&
               (a.refs > 1 || b.refs > 1);
    }
    static bool remembered(const CondNode& a, const CondNode& b) { return a.refs > 1 || b.refs > 1; }

    bool step_expr(const ExprNode& a, const ExprNode& b) {
        // A node equals itself unless a NaN literal hides in it. A shared node may be compared with
        // itself again and again (on many paths of this walk, by later calls): its hash, made once per
        // node, tells. An unshared one is reached on one path only and is compared with itself like any
        // pair, which costs less than hashing it.
        if (&a == &b) {
            if (a.refs > 1) hasher_.ensure(a);
            if (a.hashed) return !a.holds_nan;
        }
        // Equal values hash alike, so two known hashes that differ settle the question at once.
        if (a.hashed && b.hashed && a.cached_hash != b.cached_hash) return false;
        const Expression::Variant v = a.index();
        if (v != b.index()) return false;
        if (remembered(a, b) && !seen_.insert(&a, &b)) return true;
        switch (v) {
        case Expression::NumberLit: return eq_numeric_value(a.get<NumericValue>(), b.get<NumericValue>());
        case Expression::Placeholder: return placeholder(a.get<Placeholder>(), b.get<Placeholder>());
        case Expression::Element: return element(a.get<Element>(), b.get<Element>());
        case Expression::DecisionVar: return decision_var(a.get<DecisionVar>(), b.get<DecisionVar>());
        case Expression::Subscript: return subscript(a.get<Subscript>(), b.get<Subscript>());
        case Expression::ArrayLength: return array_length(a.get<ArrayLength>(), b.get<ArrayLength>());
        case Expression::UnaryOp: return unary(a.get<UnaryOp>(), b.get<UnaryOp>());
        case Expression::BinaryOp: return binary(a.get<BinaryOp>(), b.get<BinaryOp>());
        case Expression::CommutativeOp: return commutative(a.get<CommutativeOp>(), b.get<CommutativeOp>());
        case Expression::ReductionOp: return reduction(a.get<ReductionOp>(), b.get<ReductionOp>());
        }
        return false;
    }

    bool step_cond(const CondNode& a, const CondNode& b) {
        if (&a == &b) {
            if (a.refs > 1) hasher_.ensure(a);
            if (a.hashed) return !a.holds_nan;
        }
        if (a.hashed && b.hashed && a.cached_hash != b.cached_hash) return false;
        if (a.index() != b.index()) return false;
        if (remembered(a, b) && !seen_.insert(&a, &b)) return true;
        if (const CompareOp* ca = a.get_if<CompareOp>()) return compare(*ca, b.get<CompareOp>());
        return logical(a.get<LogicalOp>(), b.get<LogicalOp>());
    }

    struct Met {  // left uninitialised: met_used_ tells which entries hold a pair
        EqKind kind;
        const void* a;
        const void* b;
    };
    static constexpr std::size_t kMet = 16;
    static_assert(kMet <= 32, "met_used_ has a bit per entry");

    PairQueue q_;
    std::forward_list<TermCursor> cursors_;  // never moved while the walk runs
    Met met_[kMet];
    std::uint32_t met_used_ = 0;  // which entries of met_ hold a pair (the table is not cleared)
    PairSet seen_;
    NodeHasher hasher_;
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
    return w.element(a, b) && w.run();
}
bool eq_decision_var(const DecisionVar& a, const DecisionVar& b) {
    EqWalk w;
    return w.decision_var(a, b) && w.run();
}
bool eq_subscript(const Subscript& a, const Subscript& b) {
    EqWalk w;
    return w.subscript(a, b) && w.run();
}
bool eq_array_length(const ArrayLength& a, const ArrayLength& b) {
    EqWalk w;
    return w.array_length(a, b) && w.run();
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
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].condition.has_value() != b[i].condition.has_value()) return false;
        if (!w.element(*a[i].element, *b[i].element)) return false;
        if (a[i].condition) w.cond(*a[i].condition, *b[i].condition);
    }
    return w.run();
}

}  // namespace quenlith::model
