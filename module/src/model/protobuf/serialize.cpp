#include "model/protobuf/serialize.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "model/expression/arithmetic.hpp"
#include "model/expression/builders.hpp"
#include "model/expression/depth_guard.hpp"
#include "model/expression/equality.hpp"
#include "model/protobuf/plain_array.hpp"
#include "model/protobuf/wire_writer.hpp"
#include "model/random_id.hpp"

namespace quenlith::model::protobuf {

namespace {

using Id = std::uint64_t;

// A hash of a node message (64-bit FNV-1a: node messages are a few bytes long).
std::uint64_t hash_bytes(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h ^ (h >> 29);
}

// One node table: the distinct node messages in the order they were first added, kept back to back
// as the bytes of the enclosing message's repeated node field (key, length, message), so the table is
// written out with one copy.
//
// Two nodes are the same entry when their messages are equal, which is exactly message equality:
// fields are written in one fixed order, defaults are left out, and present messages are always
// written. Every child's id is in its parent's message, so equal messages have equal children, and a
// node with children is looked for only among the few entries filed under its newest child. Children
// are added just before their parents, so those entries sit near the end of the table where memory is
// warm; a table-wide hash index would cost a cache miss per node. Small integer literals are found by
// their value. Other leaves, and nodes whose newest child already has many parents filed, are found
// through a hash of their bytes, behind a small cache of the latest such nodes (the same placeholder
// comes back again and again).
class NodeTable {
public:
    // Starts a new, empty table whose entries are the repeated field `field`. The room of the last
    // table is kept when it was small, so a problem's thousands of small tables cost no allocations;
    // what a big table left is let go, so starting over never costs more than that table did.
    void reset(std::uint32_t field) {
        field_ = field;
        nodes_.clear();
        entries_.clear();
        if (hashed_ != 0) {
            if (slots_.size() > kKeptSlots) {
                slots_ = std::vector<Slot>();
            } else {
                std::fill(slots_.begin(), slots_.end(), Slot{});
            }
            std::fill(std::begin(recent_), std::end(recent_), Slot{});
            hashed_ = 0;
        }
        if (integer_pages_.size() > 1) {
            integer_pages_.clear();
        } else if (!integer_pages_.empty() && integer_pages_[0]) {
            std::fill_n(integer_pages_[0].get(), kIntegerPage, 0u);
        }
    }

    // The id of the node whose message holds `body` as the oneof member `member`; its children have
    // the given ids. The node is added when it is new.
    Id intern(std::uint32_t member, std::string_view body, const Id* children, std::size_t count) {
        std::string_view message = stage(member, body);
        if (count == 0) return intern_hashed(message);
        Id newest = children[0];
        for (std::size_t i = 1; i < count; ++i) newest = std::max(newest, children[i]);
        std::uint32_t filed = 0;
        for (std::uint32_t p = nodes_[newest].parents; p != 0; p = nodes_[p - 1].next, ++filed)
            if (node(p - 1) == message) return p - 1;
        if (filed == kMaxFiled) return intern_hashed(message);
        Id id = add();
        nodes_[id].next = nodes_[newest].parents;
        nodes_[newest].parents = static_cast<std::uint32_t>(id + 1);
        return id;
    }

    // The id of an integer literal's node: looked up by its value when that is small, as model
    // indices are (a direct index, warm in memory for runs of indices), else by hash. The two never
    // mix: whether a value is small does not change during a run.
    Id intern_integer(std::int64_t value, std::uint32_t member, std::string_view body) {
        if (value < 0 || value >= kDirectIntegers) return intern(member, body, nullptr, 0);
        std::uint32_t& known = integer_slot(static_cast<std::size_t>(value));
        if (known != 0) return known - 1;
        stage(member, body);
        Id id = add();
        known = static_cast<std::uint32_t>(id + 1);
        return id;
    }

    // The bytes of the node field: one entry per node, in id order.
    ByteBuffer& entries() { return entries_; }

private:
    struct Node {
        std::uint32_t begin;    // where the message starts, within entries_
        std::uint32_t length;   // the message's length
        std::uint32_t parents;  // the newest entry filed under this node, plus one; 0: none
        std::uint32_t next;     // the next older entry filed under the same child, plus one
    };
    struct Slot {
        std::uint32_t hash = 0;  // the low half of the message's hash
        std::uint32_t id = 0;    // 0: empty, else id + 1
    };
    // Beyond this many parents filed under one child, further parents are hashed instead: the search
    // among a child's parents stays short whatever the model.
    static constexpr std::uint32_t kMaxFiled = 8;
    static constexpr std::size_t kRecent = 64;
    static constexpr std::size_t kKeptSlots = 1024;
    // The direct index covers 0 to 2^20 - 1, in pages made when a value in them first comes, so a lone
    // big constant costs one page.
    static constexpr std::int64_t kDirectIntegers = 1 << 20;
    static constexpr std::size_t kIntegerPage = 256;

    std::string_view node(Id id) const {
        const Node& n = nodes_[id];
        return entries_.view().substr(n.begin, n.length);
    }

    std::uint32_t& integer_slot(std::size_t value) {
        std::size_t page = value / kIntegerPage;
        if (page >= integer_pages_.size()) integer_pages_.resize(page + 1);
        std::unique_ptr<std::uint32_t[]>& p = integer_pages_[page];
        if (!p) p = std::make_unique<std::uint32_t[]>(kIntegerPage);
        return p[value % kIntegerPage];
    }

    // Writes the entry of the node message after the table's bytes, not yet part of the table, and
    // gives the message.
    std::string_view stage(std::uint32_t member, std::string_view body) {
        std::size_t length = protozero::length_of_varint(field_key(member, WireType::Length)) +
                             protozero::length_of_varint(body.size()) + body.size();
        // Ids and positions are kept in 32 bits: no reader takes a message of 2 GiB or more anyway.
        if (entries_.size() + length + kMaxVarintField > UINT32_MAX || nodes_.size() >= UINT32_MAX - 1)
            throw std::bad_alloc();
        char* start = entries_.room(length + kMaxVarintField);
        char* p = start;
        p += protozero::add_varint_to_buffer(p, field_key(field_, WireType::Length));
        p += protozero::add_varint_to_buffer(p, length);
        char* message = p;
        p += protozero::add_varint_to_buffer(p, field_key(member, WireType::Length));
        p += protozero::add_varint_to_buffer(p, body.size());
        if (!body.empty()) std::memcpy(p, body.data(), body.size());
        staged_begin_ = entries_.size() + static_cast<std::size_t>(message - start);
        staged_length_ = length;
        staged_size_ = static_cast<std::size_t>(message - start) + length;
        return {message, length};
    }

    // Adds the staged node.
    Id add() {
        Id id = nodes_.size();
        Node& n = nodes_.push_zero();
        n.begin = static_cast<std::uint32_t>(staged_begin_);
        n.length = static_cast<std::uint32_t>(staged_length_);
        entries_.commit(staged_size_);
        return id;
    }

    Id intern_hashed(std::string_view message) {
        std::uint64_t h = hash_bytes(message);
        auto tag = static_cast<std::uint32_t>(h);
        Slot& recent = recent_[(h >> 32) % kRecent];
        if (recent.id != 0 && recent.hash == tag && node(recent.id - 1) == message) return recent.id - 1;
        if (2 * (hashed_ + 1) > slots_.size()) grow();
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.id == 0) {
                slot = Slot{tag, static_cast<std::uint32_t>(add() + 1)};
                ++hashed_;
                recent = slot;
                return slot.id - 1;
            }
            if (slot.hash == tag && node(slot.id - 1) == message) {
                recent = slot;
                return slot.id - 1;
            }
        }
    }

    void grow() {
        std::vector<Slot> slots(slots_.empty() ? 64 : 2 * slots_.size());
        std::size_t mask = slots.size() - 1;
        for (const Slot& old : slots_) {
            if (old.id == 0) continue;
            std::size_t i = old.hash & mask;
            while (slots[i].id != 0) i = (i + 1) & mask;
            slots[i] = old;
        }
        slots_ = std::move(slots);
    }

    std::uint32_t field_ = 0;
    ByteBuffer entries_;
    // The staged entry: where its message starts, the message's length, the entry's length.
    std::size_t staged_begin_ = 0, staged_length_ = 0, staged_size_ = 0;
    PlainArray<Node> nodes_;
    std::vector<Slot> slots_;
    std::size_t hashed_ = 0;
    Slot recent_[kRecent] = {};
    // By value: the id of the integer literal plus one; 0: none yet.
    std::vector<std::unique_ptr<std::uint32_t[]>> integer_pages_;
};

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

// Whether a term counts as carrying a user LaTeX text for the rewrite of sums and products: a number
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

// A sum whose terms carry LaTeX texts is written flat: literals summed into one trailing literal,
// nested sums opened, zero literals dropped.
Result<CommutativeOp> rewrite_sum(const CommutativeOp& op) {
    DepthGuard guard;
    if (guard.exceeded()) return recursion_error();
    CommutativeOp out;
    out.kind = CommutativeOpKind::Add;
    for (const Expression& t : op.terms) {
        if (const NumericValue* v = t.get_if<NumericValue>()) {
            add_constant_term(out, *v);
        } else if (const CommutativeOp* inner = t.get_if<CommutativeOp>();
                   inner && inner->kind == CommutativeOpKind::Add) {
            auto rewritten = rewrite_sum(*inner);
            if (!rewritten.ok()) return rewritten.error();
            for (const Expression& u : rewritten.value().terms) push_term(out, u);
        } else {
            push_term(out, t);
        }
    }
    remove_zero_terms(out);
    return out;
}

// A product whose terms carry LaTeX texts is written flat: nested products opened with their
// coefficient moved to the front, and a power followed by a power of an equal base merged once.
Result<CommutativeOp> rewrite_product(const CommutativeOp& op) {
    DepthGuard guard;
    if (guard.exceeded()) return recursion_error();
    CommutativeOp out;
    out.kind = CommutativeOpKind::Mul;
    const TermList& terms = op.terms;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const Expression& t = terms[i];
        if (const CommutativeOp* inner = t.get_if<CommutativeOp>(); inner && inner->kind == CommutativeOpKind::Mul) {
            auto rewritten = rewrite_product(*inner);
            if (!rewritten.ok()) return rewritten.error();
            TermList inner_terms = std::move(rewritten).value().terms;
            // A product without terms (only a decoder makes one) adds nothing.
            if (inner_terms.empty()) continue;
            if (auto coefficient = take_coefficient(inner_terms)) apply_coefficient(out, *coefficient);
            for (const Expression& u : inner_terms) out.terms.push_back(u);
            continue;
        }
        const BinaryOp* pow = t.get_if<BinaryOp>();
        if (pow && pow->kind == BinaryOpKind::Pow && i + 1 < terms.size()) {
            const BinaryOp* next = terms[i + 1].get_if<BinaryOp>();
            if (next && next->kind == BinaryOpKind::Pow && eq_expression(pow->left, next->left)) {
                out.terms.push_back(Expression::make(new_pow_op(pow->left, add(pow->right, next->right))));
                ++i;  // the next power is consumed; the merged one is not merged again
                continue;
            }
        }
        out.terms.push_back(t);
    }
    return out;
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

class Encoder {
public:
    explicit Encoder(NodeTable& table) : table_(table) {}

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
            auto rewritten = op.kind == CommutativeOpKind::Add ? rewrite_sum(op) : rewrite_product(op);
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

// The state of one call: a node table and its encoder, reused table after table. A problem with
// thousands of constraints writes thousands of small tables, and fresh tables cost more to set up
// than to fill.
class MessageWriter {
public:
    Result<EncodedMessage> expr(Job job, const void* root) {
        start(expr::expr_nodes);
        auto root_id = encoder_.encode(job, root);
        if (!root_id.ok()) return root_id.error();
        EncodedMessage out;
        WireWriter w = out.writer();
        w.string_if_set(expr::id, new_uuid_v4());
        w.varint_if_set(expr::root_id, root_id.value());
        out.append(table_.entries());
        return out;
    }

    Result<EncodedMessage> forall(const ForallList& forall) {
        start(forall_list::expr_nodes);
        EncodedMessage out;
        for (const IndexItem& entry : forall) {
            auto element_id = encoder_.encode(Job::Element, &entry.element.get());
            if (!element_id.ok()) return element_id.error();
            item_.clear();
            WireWriter w(item_);
            w.varint_if_set(index::element_id, element_id.value());
            if (entry.condition) {
                auto condition_id = encoder_.encode(Job::Cond, &entry.condition->node());
                if (!condition_id.ok()) return condition_id.error();
                w.varint(index::condition_id, condition_id.value());  // present even when 0
            }
            out.writer().bytes(forall_list::indices, item_.view());
        }
        out.append(table_.entries());
        return out;
    }

    Result<EncodedMessage> constraint(const Constraint& c) {
        auto left = expr(Job::Expr, &c.left.node());
        if (!left.ok()) return left.error();
        auto right = expr(Job::Expr, &c.right.node());
        if (!right.ok()) return right.error();
        auto all = forall(c.forall);
        if (!all.ok()) return all.error();
        EncodedMessage out;
        WireWriter w = out.writer();
        w.string_if_set(constraint::id, new_uuid_v4());
        w.string_if_set(constraint::name, c.name);
        w.varint(constraint::sense, static_cast<std::uint64_t>(c.sense) + constraint::sense_offset);
        out.append_message(constraint::left, std::move(left).value());
        out.append_message(constraint::right, std::move(right).value());
        out.append_message(constraint::forall_list, std::move(all).value());  // present also when the list is empty
        return out;
    }

    Result<EncodedMessage> penalty(const CustomPenaltyTerm& t) {
        auto term = expr(Job::Expr, &t.expression.node());
        if (!term.ok()) return term.error();
        auto all = forall(t.forall);
        if (!all.ok()) return all.error();
        EncodedMessage out;
        WireWriter w = out.writer();
        w.string_if_set(custom_penalty_term::id, new_uuid_v4());
        w.string_if_set(custom_penalty_term::name, t.name);
        out.append_message(custom_penalty_term::term, std::move(term).value());
        out.append_message(custom_penalty_term::forall_list, std::move(all).value());
        return out;
    }

    Result<EncodedMessage> problem(const Problem& p) {
        auto objective = expr(Job::Expr, &p.objective.node());
        if (!objective.ok()) return objective.error();
        EncodedMessage out;
        WireWriter w = out.writer();
        w.string_if_set(problem::id, new_uuid_v4());
        w.string_if_set(problem::name, p.name);
        w.varint(problem::sense, p.sense == ProblemSense::Minimize ? problem::sense_minimize : problem::sense_maximize);
        out.append_message(problem::objective_function, std::move(objective).value());
        // The maps are ordered by name, so equal problems give equal bytes apart from their ids.
        for (const auto& [name, c] : p.constraints) {
            auto message = constraint(c);
            if (!message.ok()) return message.error();
            append_map_entry(out, problem::constraints, name, std::move(message).value());
        }
        for (const auto& [name, t] : p.custom_penalty_terms) {
            auto message = penalty(t);
            if (!message.ok()) return message.error();
            append_map_entry(out, problem::custom_penalty_terms, name, std::move(message).value());
        }
        return out;
    }

private:
    void start(std::uint32_t field) {
        table_.reset(field);
        encoder_.reset();
    }

    // One map entry: the key (left out when empty) and the value message (never all defaults here:
    // it always carries an id).
    static void append_map_entry(EncodedMessage& out, std::uint32_t field, const std::string& key,
                                 EncodedMessage value) {
        EncodedMessage entry;
        entry.writer().string_if_set(map_entry::key, key);
        entry.append_message(map_entry::value<>, std::move(value));
        out.append_message(field, std::move(entry));
    }

    NodeTable table_;
    Encoder encoder_{table_};
    ByteBuffer item_;
};

}  // namespace

Result<EncodedMessage> build_expr_message(const Expression& e) { return MessageWriter().expr(Job::Expr, &e.node()); }

Result<EncodedMessage> build_condition_expr_message(const ConditionalExpr& c) {
    return MessageWriter().expr(Job::Cond, &c.node());
}

Result<EncodedMessage> build_forall_message(const ForallList& forall) { return MessageWriter().forall(forall); }

Result<EncodedMessage> build_constraint_message(const Constraint& c) { return MessageWriter().constraint(c); }

Result<EncodedMessage> build_penalty_message(const CustomPenaltyTerm& t) { return MessageWriter().penalty(t); }

Result<EncodedMessage> build_problem_message(const Problem& p) { return MessageWriter().problem(p); }

EncodedMessage wrap_in_header(std::uint32_t body_field, EncodedMessage body) {
    EncodedMessage out;
    WireWriter w = out.writer();
    w.string_if_set(header::id, new_uuid_v4());
    w.varint(header::version, kSchemaVersion);
    out.append_message(body_field, std::move(body));
    return out;
}

}  // namespace quenlith::model::protobuf

namespace quenlith::model::protobuf {

namespace {
Result<EncodedMessage> in_header(std::uint32_t field, Result<EncodedMessage> body) {
    if (!body.ok()) return body.error();
    return wrap_in_header(field, std::move(body).value());
}
}  // namespace

Result<EncodedMessage> serialize_expression(const Expression& e) {
    return in_header(header::expr, build_expr_message(e));
}

Result<EncodedMessage> serialize_condition(const ConditionalExpr& c) {
    return in_header(header::expr, build_condition_expr_message(c));
}

Result<EncodedMessage> serialize_problem(const Problem& p) {
    return in_header(header::problem, build_problem_message(p));
}

Result<EncodedMessage> serialize_constraint(const Constraint& c) {
    return in_header(header::constraint, build_constraint_message(c));
}

Result<EncodedMessage> serialize_custom_penalty_term(const CustomPenaltyTerm& t) {
    return in_header(header::custom_penalty_term, build_penalty_message(t));
}

}  // namespace quenlith::model::protobuf
