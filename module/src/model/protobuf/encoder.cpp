#include "model/protobuf/encoder.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "model/expression/arithmetic.hpp"
#include "model/expression/flatten.hpp"
#include "model/protobuf/wire_writer.hpp"

namespace quenlith::model::protobuf {

namespace {

using Id = NodeTable::Id;

// The ids of the records already encoded into the current table, by address (and job). Records are
// immutable and stay alive for the whole call, so an address stands for one content.
class Memo {
public:
    const Id* find(std::uintptr_t key) const {
        if (slots_.empty()) return nullptr;
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i].key == 0) return nullptr;
            if (slots_[i].key == key) return &slots_[i].id;
        }
    }
    void insert(std::uintptr_t key, Id id) {
        if (2 * (size_ + 1) > slots_.size()) grow();
        place(slots_, key, id);
        ++size_;
    }
    // Forgets everything; keeps the room when it is small (as the node table does).
    void clear() {
        if (size_ == 0) return;
        if (slots_.size() > kKeptSlots) {
            slots_ = std::vector<Slot>();
        } else {
            std::fill(slots_.begin(), slots_.end(), Slot{});
        }
        size_ = 0;
    }

private:
    struct Slot {
        std::uintptr_t key = 0;
        Id id = 0;
    };
    static constexpr std::size_t kKeptSlots = 1024;
    static std::uint64_t mix(std::uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        return k ^ (k >> 33);
    }
    static void place(std::vector<Slot>& slots, std::uintptr_t key, Id id) {
        std::size_t mask = slots.size() - 1;
        std::size_t i = mix(key) & mask;
        while (slots[i].key != 0 && slots[i].key != key) i = (i + 1) & mask;
        slots[i] = Slot{key, id};
    }
    void grow() {
        std::vector<Slot> slots(slots_.empty() ? 64 : 2 * slots_.size());
        for (const Slot& s : slots_)
            if (s.key != 0) place(slots, s.key, s.id);
        slots_ = std::move(slots);
    }
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

// What a frame of the encoder stands for. Records held in boxes (an element's set, a subscript's
// variable, a bound) are encoded from the record itself. A Terms frame hands out the terms of a sum,
// product, minimum or maximum one at a time, so a list of 10^5 terms does not become 10^5 frames at
// once.
enum class Job : std::uint8_t { Expr, Cond, Placeholder, Element, DecisionVar, Subscript, Terms };

struct Frame {
    Job job;
    // Whether another parent may hold the same record: only those are looked up and remembered, since
    // a record with a single owner is met once per visit of that owner.
    bool shared = false;
    bool expanded = false;
    // The rewritten sum or product has one term, which is encoded in the node's place.
    bool alias = false;
    const void* ptr;
    std::size_t base = 0;             // where the children's ids start in the results
    const TermList* terms = nullptr;  // a rewritten term list; null: the node's own terms
};

// Lists up to this long are expanded at once.
constexpr std::size_t kShortList = 16;

// Where a Terms frame is in its list.
struct TermCursor {
    TermList::const_iterator next, end;
};

Error no_wire_form_error() {
    return value_error("an element whose set is a subscripted decision variable cannot be serialized");
}

// Whether a term counts as carrying a user LaTeX text for the flat form of sums and products: a number
// literal and a subscript never do.
bool term_has_latex(const Expression& e) {
    auto v = e.variant();
    if (v == Expression::NumberLit || v == Expression::Subscript) return false;
    return has_latex(e);
}

bool needs_rewrite(const CommutativeOp& op) {
    if (op.kind != CommutativeOpKind::Add && op.kind != CommutativeOpKind::Mul) return false;
    for (const Expression& t : op.terms)
        if (term_has_latex(t)) return true;
    return false;
}

std::uint64_t unary_kind(UnaryOpKind k) {
    switch (k) {
    case UnaryOpKind::Abs: return unary_op::abs;
    case UnaryOpKind::Ceil: return unary_op::ceil;
    case UnaryOpKind::Floor: return unary_op::floor;
    case UnaryOpKind::Ln: return unary_op::ln;
    case UnaryOpKind::Log10: return unary_op::log10;
    case UnaryOpKind::Log2: return unary_op::log2;
    }
    return 0;
}

std::uint64_t commutative_kind(CommutativeOpKind k) {
    switch (k) {
    case CommutativeOpKind::Add: return commutative_op::add;
    case CommutativeOpKind::Mul: return commutative_op::mul;
    case CommutativeOpKind::Min: return commutative_op::min;
    case CommutativeOpKind::Max: return commutative_op::max;
    }
    return 0;
}

// The set-bound type of a subscript used as an element's set or an array length's target; none for a
// subscripted decision variable, which the format cannot hold there.
std::optional<std::uint64_t> subscript_target_type(const Subscript& s) {
    switch (s.variable.index()) {
    case kSubscriptedPlaceholder: return bound::set_subscripted_placeholder;
    case kSubscriptedElement: return bound::set_subscripted_element;
    default: return std::nullopt;
    }
}

class EncoderState {
public:
    explicit EncoderState(NodeTable& table) : table_(table) {}

    // Forgets the records of the last table, for a new one.
    void reset() {
        memo_.clear();
        rewritten_.clear();
    }

    Result<Id> encode(Job job, const void* ptr) {
        stack_.clear();
        results_.clear();
        cursors_.clear();
        Frame root{.job = job, .shared = true, .ptr = ptr};
        if (!resolve(root)) stack_.push_back(root);
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            if (top.job == Job::Terms) {
                TermCursor& c = cursors_.back();
                if (c.next == c.end) {
                    cursors_.pop_back();
                    stack_.pop_back();
                    continue;
                }
                const Expression& t = *c.next;
                ++c.next;
                Frame term{.job = Job::Expr, .shared = t.ptr().use_count() > 1, .ptr = &t.node()};
                if (!resolve(term)) stack_.push_back(term);
                continue;
            }
            if (!top.expanded) {
                if (resolve(top)) {
                    stack_.pop_back();
                    continue;
                }
                top.expanded = true;
                top.base = results_.size();
                children_.clear();
                if (auto error = expand(top)) return *error;
                if (!children_.empty()) {
                    for (auto it = children_.rbegin(); it != children_.rend(); ++it) stack_.push_back(*it);
                    continue;
                }
                // Every child had its id at once: the node is finished now.
            }
            Frame done = stack_.back();
            stack_.pop_back();
            complete(done);
        }
        return results_.back();
    }

private:
    static std::uintptr_t memo_key(const Frame& f) {
        // Records are 8-byte aligned; the job tells apart a node and a record stored at its start.
        return reinterpret_cast<std::uintptr_t>(f.ptr) | static_cast<std::uintptr_t>(f.job);
    }

    static bool is_leaf(const Frame& f) {
        if (f.job == Job::Placeholder) return true;
        if (f.job != Job::Expr) return false;
        Expression::Variant v = static_cast<const ExprNode*>(f.ptr)->index();
        return v == Expression::NumberLit || v == Expression::Placeholder;
    }

    // Gives the frame its id at once, when it needs no frames below it: a record remembered from
    // before, or a leaf. Leaves are most of the nodes, and a frame costs more than the leaf itself.
    bool resolve(const Frame& f) {
        if (f.shared) {
            if (const Id* known = memo_.find(memo_key(f))) {
                results_.push_back(*known);
                return true;
            }
        }
        if (!is_leaf(f)) return false;
        Frame leaf = f;
        leaf.base = results_.size();
        complete(leaf);
        return true;
    }

    // Interns the node of a frame whose children's ids are the results from its base on, and leaves
    // its id in their place.
    void complete(const Frame& f) {
        Id id;
        if (f.alias) {
            id = results_.back();
        } else {
            const Id* children = results_.data() + f.base;
            std::uint32_t member = finish(f, children);
            const NumericValue* literal =
                f.job == Job::Expr ? static_cast<const ExprNode*>(f.ptr)->get_if<NumericValue>() : nullptr;
            if (literal && literal->is_integer()) {
                id = table_.intern_integer(literal->i, member, body_.view());
            } else {
                id = table_.intern(member, body_.view(), children, results_.size() - f.base);
            }
        }
        results_.resize(f.base);
        results_.push_back(id);
        if (f.shared) memo_.insert(memo_key(f), id);
    }

    // A child whose id is known at once goes straight to the results, as long as no earlier sibling
    // waits for a frame: the children's ids stay in order.
    void child(Job job, const void* ptr, bool shared = false) {
        Frame f{.job = job, .shared = shared, .ptr = ptr};
        if (children_.empty() && resolve(f)) return;
        children_.push_back(f);
    }
    // A boxed record is remembered whatever its box's count: a box may show a record that lives in a
    // node (the variable of x[k] is the node x itself), so its count says nothing of how many
    // parents reach the record.
    template <class T>
    void child(Job job, const Box<T>& box) {
        child(job, &box.get(), true);
    }
    void child(const Expression& e) { child(Job::Expr, &e.node(), e.ptr().use_count() > 1); }
    // A short list's terms are children like any others; a long one is handed out by a cursor.
    void child_terms(const TermList& terms) {
        if (terms.size() <= kShortList) {
            for (const Expression& t : terms) child(t);
            return;
        }
        cursors_.push_back(TermCursor{terms.begin(), terms.end()});
        child(Job::Terms, &terms);
    }
    void child(const ConditionalExpr& c) { child(Job::Cond, &c.node(), true); }
    void child_bound(const DecisionVarBound& b) {
        switch (b.index()) {
        case kBoundExpression: child(std::get<kBoundExpression>(b)); break;
        case kBoundPlaceholder: child(Job::Placeholder, std::get<kBoundPlaceholder>(b)); break;
        case kBoundSubscript: child(Job::Subscript, std::get<kBoundSubscript>(b)); break;
        }
    }

    std::optional<Error> expand_element(const Element& el) {
        switch (el.belong_to.index()) {
        case kBelongToRange: {
            const Range& r = std::get<kBelongToRange>(el.belong_to);
            child(r.start);
            child(r.end);
            break;
        }
        case kBelongToPlaceholder: child(Job::Placeholder, std::get<kBelongToPlaceholder>(el.belong_to)); break;
        case kBelongToElement: child(Job::Element, std::get<kBelongToElement>(el.belong_to)); break;
        case kBelongToSubscript: {
            const auto& s = std::get<kBelongToSubscript>(el.belong_to);
            if (!subscript_target_type(s.get())) return no_wire_form_error();
            child(Job::Subscript, s);
            break;
        }
        }
        return std::nullopt;
    }

    void expand_decision_var(const DecisionVar& v) {
        for (const Expression& e : v.shape) child(e);
        if (v.kind != DecisionVarKind::Binary) {
            child_bound(v.lower_bound);
            child_bound(v.upper_bound);
        }
    }

    std::optional<Error> expand_subscript(const Subscript& s) {
        switch (s.variable.index()) {
        case kSubscriptedPlaceholder: child(Job::Placeholder, std::get<kSubscriptedPlaceholder>(s.variable)); break;
        case kSubscriptedElement: child(Job::Element, std::get<kSubscriptedElement>(s.variable)); break;
        case kSubscriptedDecisionVar:
            child(Job::DecisionVar, std::get<kSubscriptedDecisionVar>(s.variable));
            break;
        default: return Error{ErrorKind::Internal, "a stored subscript subscripts another subscript"};
        }
        for (const Expression& e : s.subscripts) child(e);
        return std::nullopt;
    }

    std::optional<Error> expand(Frame& f) {
        switch (f.job) {
        case Job::Placeholder: return std::nullopt;
        case Job::Element: return expand_element(*static_cast<const Element*>(f.ptr));
        case Job::DecisionVar: expand_decision_var(*static_cast<const DecisionVar*>(f.ptr)); return std::nullopt;
        case Job::Subscript: return expand_subscript(*static_cast<const Subscript*>(f.ptr));
        case Job::Cond: {
            const CondNode& n = *static_cast<const CondNode*>(f.ptr);
            if (const CompareOp* c = n.get_if<CompareOp>()) {
                child(c->left);
                child(c->right);
            } else {
                for (const ConditionalExpr& t : n.get<LogicalOp>().terms) child(t);
            }
            return std::nullopt;
        }
        case Job::Terms: return std::nullopt;  // handed out term by term by the loop
        case Job::Expr: break;
        }
        const ExprNode& n = *static_cast<const ExprNode*>(f.ptr);
        switch (static_cast<Expression::Variant>(n.index())) {
        case Expression::NumberLit:
        case Expression::Placeholder: return std::nullopt;
        case Expression::Element: return expand_element(n.get<Element>());
        case Expression::DecisionVar: expand_decision_var(n.get<DecisionVar>()); return std::nullopt;
        case Expression::Subscript: return expand_subscript(n.get<Subscript>());
        case Expression::ArrayLength: {
            const ArrayLengthTarget& a = n.get<ArrayLength>().array;
            switch (a.index()) {
            case kArrayPlaceholder: child(Job::Placeholder, std::get<kArrayPlaceholder>(a)); break;
            case kArrayElement: child(Job::Element, std::get<kArrayElement>(a)); break;
            case kArraySubscript: {
                const auto& s = std::get<kArraySubscript>(a);
                if (!subscript_target_type(s.get())) return no_wire_form_error();
                child(Job::Subscript, s);
                break;
            }
            }
            return std::nullopt;
        }
        case Expression::UnaryOp: child(n.get<UnaryOp>().operand); return std::nullopt;
        case Expression::BinaryOp: {
            const BinaryOp& b = n.get<BinaryOp>();
            child(b.left);
            child(b.right);
            return std::nullopt;
        }
        case Expression::CommutativeOp: {
            const CommutativeOp& op = n.get<CommutativeOp>();
            if (!needs_rewrite(op)) {
                child_terms(op.terms);
                return std::nullopt;
            }
            auto rewritten = op.kind == CommutativeOpKind::Add ? flatten_sum(op) : flatten_product(op);
            if (!rewritten.ok()) return rewritten.error();
            const TermList& terms = rewritten_.emplace_back(std::move(rewritten).value().terms);
            if (terms.size() == 1) {
                f.alias = true;
            } else {
                f.terms = &terms;
            }
            child_terms(terms);
            return std::nullopt;
        }
        case Expression::ReductionOp: {
            const ReductionOp& r = n.get<ReductionOp>();
            child(Job::Element, r.index);
            if (r.condition) child(*r.condition);
            child(r.operand);
            return std::nullopt;
        }
        }
        return std::nullopt;
    }

    // The body of a finished frame's node message, from its children's ids, into body_; gives the
    // member of the node's oneof that holds it.
    std::uint32_t finish(const Frame& f, const Id* ids) {
        body_.clear();
        WireWriter w(body_);
        std::uint32_t member = 0;
        switch (f.job) {
        case Job::Placeholder: member = write_placeholder(w, *static_cast<const Placeholder*>(f.ptr)); break;
        case Job::Element: member = write_element(w, *static_cast<const Element*>(f.ptr), ids); break;
        case Job::DecisionVar: member = write_decision_var(w, *static_cast<const DecisionVar*>(f.ptr), ids); break;
        case Job::Subscript: member = write_subscript(w, *static_cast<const Subscript*>(f.ptr), ids); break;
        case Job::Cond: member = write_condition(w, *static_cast<const CondNode*>(f.ptr), ids); break;
        case Job::Expr: member = write_expression(w, f, ids); break;
        case Job::Terms: break;  // never finished: it has no node of its own
        }
        return member;
    }

    static std::uint32_t write_placeholder(WireWriter& w, const Placeholder& p) {
        w.string_if_set(placeholder::name, p.name);
        w.varint_if_set(placeholder::ndim, p.ndim);
        return expr_node::placeholder;
    }

    std::uint32_t write_element(WireWriter& w, const Element& el, const Id* ids) {
        w.string_if_set(element::name, el.name);
        w.varint_if_set(element::ndim, el.ndim);
        ByteBuffer& inner = scratch_;
        inner.clear();
        WireWriter iw(inner);
        std::uint32_t field = element::bound;
        switch (el.belong_to.index()) {
        case kBelongToRange:
            iw.varint_if_set(range::start_id, ids[0]);
            iw.varint_if_set(range::end_id, ids[1]);
            field = element::range;
            break;
        case kBelongToPlaceholder: iw.varint(bound::type, bound::set_placeholder); break;
        case kBelongToElement: iw.varint(bound::type, bound::set_element); break;
        case kBelongToSubscript:
            iw.varint(bound::type, *subscript_target_type(std::get<kBelongToSubscript>(el.belong_to).get()));
            break;
        }
        if (field == element::bound) iw.varint_if_set(bound::bound_id, ids[0]);
        w.bytes(field, inner.view());
        return expr_node::element;
    }

    std::uint32_t write_decision_var(WireWriter& w, const DecisionVar& v, const Id* ids) {
        w.varint(decision_var::type, static_cast<std::uint64_t>(v.kind) + decision_var::type_offset);
        w.string_if_set(decision_var::name, v.name);
        std::size_t n = v.shape.size();
        w.packed(decision_var::shape_ids, ids, n);
        if (v.kind != DecisionVarKind::Binary) {
            write_var_bound(w, decision_var::lower_bound, v.lower_bound, ids[n]);
            write_var_bound(w, decision_var::upper_bound, v.upper_bound, ids[n + 1]);
        }
        return expr_node::decision_var;
    }

    void write_var_bound(WireWriter& w, std::uint32_t field, const DecisionVarBound& b, Id id) {
        ByteBuffer& inner = scratch_;
        inner.clear();
        WireWriter iw(inner);
        std::uint64_t type = bound::var_expression;
        if (b.index() == kBoundPlaceholder) type = bound::var_placeholder;
        if (b.index() == kBoundSubscript) type = bound::var_subscript;
        iw.varint(bound::type, type);
        iw.varint_if_set(bound::bound_id, id);
        w.bytes(field, inner.view());
    }

    std::uint32_t write_subscript(WireWriter& w, const Subscript& s, const Id* ids) {
        std::uint64_t type = subscript::type_placeholder;
        if (s.variable.index() == kSubscriptedElement) type = subscript::type_element;
        if (s.variable.index() == kSubscriptedDecisionVar) type = subscript::type_decision_var;
        w.varint_if_set(subscript::ndim, s.ndim);
        w.varint(subscript::type, type);
        w.varint_if_set(subscript::variable_id, ids[0]);
        w.packed(subscript::subscript_ids, ids + 1, s.subscripts.size());
        return expr_node::subscript;
    }

    std::uint32_t write_condition(WireWriter& w, const CondNode& n, const Id* ids) {
        if (const CompareOp* c = n.get_if<CompareOp>()) {
            w.varint(binary_op::kind, static_cast<std::uint64_t>(c->kind) + binary_op::comparison_offset);
            w.varint_if_set(binary_op::left_id, ids[0]);
            w.varint_if_set(binary_op::right_id, ids[1]);
            return expr_node::binary_op;
        }
        const LogicalOp& l = n.get<LogicalOp>();
        w.varint(commutative_op::kind, static_cast<std::uint64_t>(l.kind) + commutative_op::logical_offset);
        w.packed(commutative_op::term_ids, ids, l.terms.size());
        return expr_node::commutative_op;
    }

    std::uint32_t write_expression(WireWriter& w, const Frame& f, const Id* ids) {
        const ExprNode& n = *static_cast<const ExprNode*>(f.ptr);
        switch (static_cast<Expression::Variant>(n.index())) {
        case Expression::NumberLit: {
            const NumericValue& v = n.get<NumericValue>();
            if (v.is_integer()) {
                w.varint(number_lit::type, number_lit::type_integer);
                w.varint_if_set(number_lit::value, static_cast<std::uint64_t>(v.i));
            } else {
                w.varint(number_lit::type, number_lit::type_float);
                w.varint_if_set(number_lit::value, std::bit_cast<std::uint64_t>(v.f));
            }
            return expr_node::number_lit;
        }
        case Expression::Placeholder: return write_placeholder(w, n.get<Placeholder>());
        case Expression::Element: return write_element(w, n.get<Element>(), ids);
        case Expression::DecisionVar: return write_decision_var(w, n.get<DecisionVar>(), ids);
        case Expression::Subscript: return write_subscript(w, n.get<Subscript>(), ids);
        case Expression::ArrayLength: {
            const ArrayLength& a = n.get<ArrayLength>();
            std::uint64_t type = array_length::type_placeholder;
            if (a.array.index() == kArrayElement) type = array_length::type_element;
            if (a.array.index() == kArraySubscript) type = *subscript_target_type(std::get<kArraySubscript>(a.array).get());
            w.varint(array_length::type, type);
            w.varint_if_set(array_length::array_id, ids[0]);
            w.varint_if_set(array_length::axis, a.axis);
            return expr_node::array_length;
        }
        case Expression::UnaryOp: {
            w.varint(unary_op::kind, unary_kind(n.get<UnaryOp>().kind));
            w.varint_if_set(unary_op::operand_id, ids[0]);
            return expr_node::unary_op;
        }
        case Expression::BinaryOp: {
            const BinaryOp& b = n.get<BinaryOp>();
            w.varint(binary_op::kind, b.kind == BinaryOpKind::Pow ? binary_op::pow : binary_op::mod);
            w.varint_if_set(binary_op::left_id, ids[0]);
            w.varint_if_set(binary_op::right_id, ids[1]);
            return expr_node::binary_op;
        }
        case Expression::CommutativeOp: {
            const CommutativeOp& op = n.get<CommutativeOp>();
            std::size_t count = f.terms ? f.terms->size() : op.terms.size();
            w.varint(commutative_op::kind, commutative_kind(op.kind));
            w.packed(commutative_op::term_ids, ids, count);
            return expr_node::commutative_op;
        }
        case Expression::ReductionOp: {
            const ReductionOp& r = n.get<ReductionOp>();
            w.varint(reduction_op::kind, r.kind == ReductionOpKind::Sum ? reduction_op::sum : reduction_op::prod);
            ByteBuffer& inner = scratch_;
            inner.clear();
            WireWriter iw(inner);
            iw.varint_if_set(index::element_id, ids[0]);
            if (r.condition) iw.varint(index::condition_id, ids[1]);
            w.bytes(reduction_op::index, inner.view());
            w.varint_if_set(reduction_op::operand_id, ids[r.condition ? 2 : 1]);
            return expr_node::reduction_op;
        }
        }
        return 0;
    }

    NodeTable& table_;
    Memo memo_;
    std::vector<Frame> stack_;
    std::vector<Id> results_;   // the ids of finished children, waiting for their parents
    std::vector<Frame> children_;
    // Rewritten term lists, kept while their table is written: the memo refers to their nodes by address.
    std::deque<TermList> rewritten_;
    std::vector<TermCursor> cursors_;  // one per Terms frame on the stack, in the same order
    ByteBuffer body_, scratch_;
};

}  // namespace

struct Encoder::State : EncoderState {
    using EncoderState::EncoderState;
};

Encoder::Encoder(NodeTable& table) : state_(std::make_unique<State>(table)) {}
Encoder::~Encoder() = default;

void Encoder::reset() { state_->reset(); }

Result<NodeTable::Id> Encoder::encode(const ExprNode& node) { return state_->encode(Job::Expr, &node); }
Result<NodeTable::Id> Encoder::encode(const CondNode& node) { return state_->encode(Job::Cond, &node); }
Result<NodeTable::Id> Encoder::encode(const Element& element) { return state_->encode(Job::Element, &element); }

}  // namespace quenlith::model::protobuf
