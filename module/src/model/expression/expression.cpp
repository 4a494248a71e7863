#include "model/expression/expression.hpp"

#include <type_traits>

namespace quenlith::model {

// ---- TermList -------------------------------------------------------------------------------------

namespace {
std::size_t literal_flag(const Expression& e) { return !e.empty() && e.is_number() ? 1 : 0; }
}  // namespace

TermList::TermList(std::vector<Expression> v)
    : buf_(std::make_shared<std::vector<Expression>>(std::move(v))) {
    size_ = buf_->size();
    for (const auto& e : *buf_) literals_ += literal_flag(e);
}

std::vector<Expression> TermList::to_vector() const {
    std::vector<Expression> out;
    out.reserve(size());
    if (buf_) out.assign(buf_->begin(), buf_->begin() + static_cast<std::ptrdiff_t>(size_));
    if (tail_) out.push_back(*tail_);
    return out;
}

void TermList::make_unique_prefix() {
    if (!buf_) {
        buf_ = std::make_shared<std::vector<Expression>>();
        return;
    }
    if (buf_.use_count() == 1) {
        buf_->resize(size_);
        return;
    }
    auto fresh = std::make_shared<std::vector<Expression>>();
    fresh->reserve(size_ + 1);
    fresh->assign(buf_->begin(), buf_->begin() + static_cast<std::ptrdiff_t>(size_));
    buf_ = std::move(fresh);
}

void TermList::append_to_buffer(Expression e) {
    if (!(buf_ && buf_->size() == size_)) make_unique_prefix();
    // This list's prefix ends the buffer: extend in place. Other lists sharing the buffer keep
    // seeing only their own (shorter) prefix.
    buf_->push_back(std::move(e));
    ++size_;
}

void TermList::flatten() {
    make_unique_prefix();
    if (tail_) {
        buf_->push_back(std::move(*tail_));
        tail_.reset();
        ++size_;
    }
}

void TermList::push_back(Expression e) {
    literals_ += literal_flag(e);
    // The new term goes into the slot and the former last term into the buffer: the term that was
    // appended last is the one most likely to be replaced, taken out or inserted before next.
    if (tail_) append_to_buffer(std::move(*tail_));
    tail_ = std::move(e);
}

void TermList::insert(std::size_t pos, Expression e) {
    const std::size_t n = size();
    if (pos == n) {
        push_back(std::move(e));
        return;
    }
    literals_ += literal_flag(e);
    if (pos + 1 == n) {
        // Just before the last term: with the last term in the slot this is an append.
        if (!tail_) {
            Expression last = (*buf_)[size_ - 1];
            make_unique_prefix();
            buf_->pop_back();
            --size_;
            tail_ = std::move(last);
        }
        append_to_buffer(std::move(e));
        return;
    }
    flatten();
    buf_->insert(buf_->begin() + static_cast<std::ptrdiff_t>(pos), std::move(e));
    ++size_;
}

void TermList::erase(std::size_t pos) {
    if (pos + 1 == size()) {
        pop_back();
        return;
    }
    literals_ -= literal_flag((*this)[pos]);
    flatten();
    buf_->erase(buf_->begin() + static_cast<std::ptrdiff_t>(pos));
    --size_;
}

void TermList::set(std::size_t pos, Expression e) {
    literals_ += literal_flag(e);
    literals_ -= literal_flag((*this)[pos]);
    if (pos + 1 == size()) {
        // Replacing the last term never touches the shared buffer: it moves into the slot.
        if (!tail_) --size_;
        tail_ = std::move(e);
        return;
    }
    flatten();
    (*buf_)[pos] = std::move(e);
}

void TermList::pop_back() {
    literals_ -= literal_flag(back());
    if (tail_) {
        tail_.reset();
        return;
    }
    // The prefix just gets shorter; the buffer is left to the lists that still see that term.
    --size_;
    if (size_ == 0) buf_.reset();
}

void TermList::clear() {
    buf_.reset();
    size_ = 0;
    tail_.reset();
    literals_ = 0;
}

void TermList::release_into(std::vector<Expression>& out) {
    if (buf_ && buf_.use_count() == 1) {
        for (auto& e : *buf_) out.push_back(std::move(e));
    }
    if (tail_) out.push_back(std::move(*tail_));
    buf_.reset();
    tail_.reset();
    size_ = 0;
    literals_ = 0;
}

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
