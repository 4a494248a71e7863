#pragma once
// The expression tree: immutable nodes shared by reference count. A "copy" of a subtree is a pointer
// copy, indistinguishable from a deep copy because nothing ever mutates a node once it is built.
// To change a node, copy its record out (cheap: children are pointers), change the copy and build a
// new node from it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "model/core/depth_guard.hpp"
#include "model/core/opt_text.hpp"
#include "model/core/result.hpp"
#include "model/expression/numeric_value.hpp"

namespace quenlith::model {

namespace detail {
template <class T, class... Ts>
constexpr std::size_t index_among() {
    std::size_t i = 0;
    static_cast<void>(((std::is_same_v<T, Ts> ? false : (++i, true)) && ...));
    return i;
}
template <class V, class T>
struct alternative_index_of;
template <class T, class... Ts>
struct alternative_index_of<std::variant<Ts...>, T> {
    static constexpr std::size_t value = index_among<T, Ts...>();
    static_assert(value < sizeof...(Ts), "not an alternative of this variant");
};
}  // namespace detail

// The position of the alternative T in the variant V, found by type: switches on a variant's index
// name their cases with these, so that reordering a variant cannot silently change what they mean.
template <class V, class T>
inline constexpr std::size_t alternative_index = detail::alternative_index_of<V, T>::value;

enum class DecisionVarKind : std::uint8_t { Binary = 0, Integer = 1, Continuous = 2, SemiInteger = 3, SemiContinuous = 4 };
enum class UnaryOpKind : std::uint8_t { Abs = 0, Ceil = 1, Floor = 2, Ln = 3, Log10 = 4, Log2 = 5 };
enum class BinaryOpKind : std::uint8_t { Pow = 0, Mod = 1 };
enum class CommutativeOpKind : std::uint8_t { Add = 0, Mul = 1, Min = 2, Max = 3 };
enum class ReductionOpKind : std::uint8_t { Sum = 0, Prod = 1 };
enum class ComparisonOpKind : std::uint8_t {
    Equal = 0, NotEqual = 1, LessThan = 2, LessThanEqual = 3, GreaterThan = 4, GreaterThanEqual = 5
};
enum class LogicalOpKind : std::uint8_t { And = 0, Or = 1, Xor = 2 };

struct ExprNode;
struct CondNode;

// An owning pointer to an object that counts its owners itself (a `refs` member starting at one): one
// allocation per object, no control block. The count is a plain integer: the model's objects are
// made, shared and released only by the thread that holds the interpreter lock (the model never
// starts threads of its own). The last owner releases the object with T::destroy.
template <class T>
class CountedPtr {
public:
    CountedPtr() = default;
    explicit CountedPtr(T* adopted) : p_(adopted) {}  // a new object, whose count starts at one
    CountedPtr(const CountedPtr& o) : p_(o.p_) {
        if (p_) ++p_->refs;
    }
    CountedPtr(CountedPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    CountedPtr& operator=(const CountedPtr& o) {
        CountedPtr(o).swap(*this);
        return *this;
    }
    CountedPtr& operator=(CountedPtr&& o) noexcept {
        CountedPtr(std::move(o)).swap(*this);
        return *this;
    }
    ~CountedPtr() { reset(); }
    void reset() {
        if (p_ && --p_->refs == 0) std::remove_const_t<T>::destroy(p_);
        p_ = nullptr;
    }
    void swap(CountedPtr& o) noexcept { std::swap(p_, o.p_); }
    // Gives up this owner's reference without counting it down: the caller now holds it.
    T* detach() noexcept { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    long use_count() const { return p_ ? static_cast<long>(p_->refs) : 0; }
    bool unique() const { return p_->refs == 1; }

private:
    T* p_ = nullptr;
};

// A handle to an immutable expression node. Never null once constructed from a record.
class Expression {
public:
    // Variant indices (checked against ExprVariant below); also the printer's precedence classes.
    enum Variant : std::uint8_t {
        NumberLit = 0, Placeholder = 1, Element = 2, DecisionVar = 3, Subscript = 4,
        ArrayLength = 5, UnaryOp = 6, BinaryOp = 7, CommutativeOp = 8, ReductionOp = 9
    };

    Expression() = default;  // empty handle; only as a placeholder before assignment
    explicit Expression(CountedPtr<const ExprNode> n) : node_(std::move(n)) {}
    // A node holding the record, moved in (or copied from an lvalue): no temporary in between.
    template <class Record>
    static Expression make(Record&& r);

    const ExprNode& node() const { return *node_; }
    const CountedPtr<const ExprNode>& ptr() const { return node_; }
    bool empty() const { return !node_; }
    Variant variant() const;
    template <class Record>
    const Record* get_if() const;
    template <class Record>
    const Record& get() const;
    bool is_number() const { return variant() == NumberLit; }
    // Structural hash, computed once per node and cached in it.
    std::uint64_t hash() const;
    // Empties the handle, handing its reference to the caller (the release walk of dead nodes).
    const ExprNode* detach_node() noexcept { return node_.detach(); }

private:
    CountedPtr<const ExprNode> node_;
};

// A handle to an immutable condition node (comparison or logical).
class ConditionalExpr {
public:
    enum Variant : std::uint8_t { Comparison = 0, Logical = 1 };
    ConditionalExpr() = default;
    explicit ConditionalExpr(CountedPtr<const CondNode> n) : node_(std::move(n)) {}
    template <class Record>
    static ConditionalExpr make(Record r);

    const CondNode& node() const { return *node_; }
    bool empty() const { return !node_; }
    Variant variant() const;
    template <class Record>
    const Record* get_if() const;
    template <class Record>
    const Record& get() const;
    std::uint64_t hash() const;
    const CondNode* detach_node() noexcept { return node_.detach(); }

private:
    CountedPtr<const CondNode> node_;
};

template <class Record>
struct ExprNodeOf;

// A record that is itself an expression (placeholder, element, subscript, decision variable) held
// by another record: a handle on the node holding it, with value semantics (copy = pointer copy).
// Boxing a record makes a node of it; a record that already lives in a node is shared, not copied.
template <class T>
class Box {
public:
    Box(T v) : node_(Expression::make(std::move(v))) {}
    // Shares the record of `node`, which must hold a T.
    explicit Box(Expression node) : node_(std::move(node)) { static_cast<void>(node_.get<T>()); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    const T& get() const { return static_cast<const ExprNodeOf<T>&>(node_.node()).record; }
    long use_count() const { return node_.ptr().use_count(); }
    const Expression& node() const { return node_; }
    // The node, for the iterative release of deep trees (which may move it out).
    Expression& node() { return node_; }

private:
    Expression node_;
};

namespace detail {

class NodeRelease;

// The count of owners of a piece of a term list; a plain integer, like the nodes' own counts.
struct TermShared {
    mutable std::uint32_t refs = 1;
    bool own_memory = false;  // made by the allocator named with use_node_memory
};

template <class T>
using TermRef = CountedPtr<T>;

// An append-only block of terms with a fixed capacity, shared by the lists and tree leaves that see
// a prefix of it. Items [0, size) never change once written and never move (the block never grows),
// so a reference into it stays valid while the block lives.
struct alignas(Expression) TermChunk : TermShared {
    std::uint32_t size = 0;  // a list of 2^32 terms would not fit in memory
    std::uint32_t capacity = 0;
    Expression* items() { return reinterpret_cast<Expression*>(this + 1); }
    const Expression* items() const { return reinterpret_cast<const Expression*>(this + 1); }
    static TermRef<TermChunk> create(std::size_t capacity);
    static void destroy(TermChunk* c);
};

// A node of a balanced (AVL) tree of chunk slices: a leaf sees items [offset, offset + size) of its
// chunk; an inner node is the concatenation of its two children. Immutable once built and shared
// between the versions of a list, so appending, concatenating, prepending and changing one term
// copy only a path of the tree.
struct TermRope : TermShared {
    struct Leaf {
        TermRef<TermChunk> chunk;
        std::size_t offset;
    };
    struct Inner {
        TermRef<TermRope> left, right;
    };
    std::uint8_t height = 0;  // 0 for a leaf
    std::size_t size = 0;
    union {  // a tree has as many inner nodes as leaves: one shape each keeps both at 32 bytes
        Leaf leaf;    // height 0
        Inner inner;  // height above 0
    };
    static TermRope* make_leaf(TermRef<TermChunk> chunk, std::size_t offset, std::size_t size);
    static TermRope* make_inner(TermRef<TermRope> left, TermRef<TermRope> right);
    static void destroy(TermRope* r);

private:
    TermRope() {}
    ~TermRope() {
        if (height == 0) leaf.~Leaf();
        else inner.~Inner();
    }
};

}  // namespace detail

// The terms of a sum, product, minimum or maximum: a persistent sequence, so that every version of a
// sum stays valid and cheap whatever is built from it. A list is, in order:
// - a balanced tree of immutable chunk slices (the bulk of a long list), shared between versions;
// - a prefix of a shared append-only chunk: appending to the list whose prefix ends the chunk fills
//   it in place (the loop s = s + c[k] * x[k] never copies); any other list copies at most one
//   chunk's worth of terms, and a full chunk moves into the tree as a leaf;
// - up to two terms in slots of the list's own. A sum keeps its constant last and adding a term
//   inserts just before it; with the last terms in the slots that is an append, the constant is
//   replaced in place, and a two-term sum needs no allocation at all.
// Concatenation joins the trees (O(log n)), so merging sums and building a sum from the left are
// as cheap as appending. The list also counts its number-literal terms, so that finding a sum's
// constant or its zero terms needs no scan in the usual case of at most one literal, kept last.
// A reference obtained from operator[] stays valid until this list is changed.
class TermList {
public:
    TermList() = default;
    TermList(std::vector<Expression> v);
    TermList(std::initializer_list<Expression> v) : TermList(std::vector<Expression>(v)) {}
    // This list empty: takes the terms, moved from where they are held, of which `literals` are
    // number literals (the caller counted them: no term is looked at again).
    void fill(std::span<Expression> moved_from, std::size_t literals);

    std::size_t size() const { return root_size() + chunk_len_ + slots_; }
    bool empty() const { return size() == 0; }
    const Expression& operator[](std::size_t i) const;
    const Expression& front() const { return (*this)[0]; }
    const Expression& back() const { return (*this)[size() - 1]; }
    std::vector<Expression> to_vector() const;
    // The number of terms that are number literals.
    std::size_t literal_count() const { return literals_; }

    void push_back(Expression e) {
        if (slots_ < 2) {
            literals_ += !e.empty() && e.is_number() ? 1 : 0;
            slot_[slots_++] = std::move(e);
        } else {
            push_back_past_slots(std::move(e));
        }
    }
    void insert(std::size_t pos, Expression e);
    void erase(std::size_t pos);
    void set(std::size_t pos, Expression e);
    void pop_back();
    void clear();
    // Appends all of other's terms, sharing them: O(log n) whatever the two sizes.
    void append(const TermList& other);

    class const_iterator {
    public:
        using value_type = Expression;
        using difference_type = std::ptrdiff_t;
        using reference = const Expression&;
        using pointer = const Expression*;
        using iterator_category = std::forward_iterator_tag;
        const_iterator() = default;
        const_iterator(const TermList* l, std::size_t i) : l_(l), i_(i) {}
        const Expression& operator*() const {
            // The run of contiguous terms around the position is cached: stepping through a list
            // looks the tree up once per leaf, not once per term.
            if (i_ - lo_ >= hi_ - lo_) l_->locate(i_, base_, lo_, hi_);
            return base_[i_ - lo_];
        }
        const Expression* operator->() const { return &**this; }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++i_; return t; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }
    private:
        const TermList* l_ = nullptr;
        std::size_t i_ = 0;
        mutable const Expression* base_ = nullptr;
        mutable std::size_t lo_ = 0, hi_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Hands every term this list owns alone (directly or through pieces no other list shares) to
    // the release walk, leaving pieces that release nothing more.
    // (Defined with the release walk, in node_release.hpp.)
    void release_terms(detail::NodeRelease& r);
    // Whether releasing this list would release any term (some piece or term has no other owner).
    bool owns_a_term_alone() const;

private:
    std::size_t root_size() const { return root_ ? root_->size : 0; }
    // The run of contiguous terms holding position i: base[i - lo] for i in [lo, hi).
    void locate(std::size_t i, const Expression*& base, std::size_t& lo, std::size_t& hi) const;
    void push_back_past_slots(Expression e);
    void append_to_chunk(Expression e);  // in place when this list's prefix ends the chunk
    void settle();  // moves the chunk prefix and the slots into the tree, for edits inside the list
    void release_pieces(detail::NodeRelease& r);  // the terms in the tree and the chunk

    detail::TermRef<detail::TermRope> root_;
    detail::TermRef<detail::TermChunk> chunk_;
    Expression slot_[2];
    // Counts kept small: a sum node is mostly its list. 2^32 literal terms would take more memory
    // than a machine has (8 bytes each at least).
    std::uint32_t literals_ = 0;
    std::uint8_t chunk_len_ = 0;  // the prefix of the chunk that belongs to this list (at most 32)
    std::uint8_t slots_ = 0;
};

// The indices of a subscript. Most subscripts have one: it is held in place, so that c[k] is one
// block; two or more live in an array of their own.
class IndexList {
public:
    IndexList() : one_() {}
    IndexList(std::vector<Expression> v) : IndexList(std::span<Expression>(v)) {}
    IndexList(std::initializer_list<Expression> v) : IndexList(std::vector<Expression>(v)) {}
    // The indices held elsewhere, moved from (one index is then kept without allocating).
    explicit IndexList(std::span<Expression> moved_from) {
        if (moved_from.size() <= 1) {
            new (&one_) Expression(moved_from.empty() ? Expression() : std::move(moved_from[0]));
            size_ = static_cast<std::uint32_t>(moved_from.size());
        } else {
            take_array(moved_from);
        }
    }
    IndexList(const IndexList& o);
    IndexList(IndexList&& o) noexcept : one_() { take(o); }
    IndexList& operator=(const IndexList& o);
    IndexList& operator=(IndexList&& o) noexcept {
        if (this != &o) {
            clear();
            take(o);
        }
        return *this;
    }
    // The usual list of one index is released and moved inline.
    ~IndexList() {
        if (size_ <= 1) one_.~Expression();
        else release_array();
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Expression* data() const { return size_ <= 1 ? &one_ : many_; }
    Expression* data() { return size_ <= 1 ? &one_ : many_; }
    const Expression* begin() const { return data(); }
    const Expression* end() const { return data() + size_; }
    Expression* begin() { return data(); }
    Expression* end() { return data() + size_; }
    const Expression& operator[](std::size_t i) const { return data()[i]; }
    const Expression& at(std::size_t i) const;
    std::vector<Expression> to_vector() const { return std::vector<Expression>(begin(), end()); }

private:
    // Releases the indices, leaving an empty list.
    void clear() noexcept {
        if (size_ <= 1) one_ = Expression();
        else clear_array();
        size_ = 0;
    }
    void take_array(std::span<Expression> moved_from);  // two or more: into an array of their own
    void clear_array() noexcept;
    // This list empty: takes o's indices, leaving o empty.
    // (This list's own handle is empty: it is replaced without being released.)
    void take(IndexList& o) noexcept {
        one_.~Expression();
        if (o.size_ <= 1) {
            new (&one_) Expression(std::move(o.one_));
        } else {
            many_ = o.many_;
            new (&o.one_) Expression();
        }
        size_ = o.size_;
        o.size_ = 0;
    }
    void release_array() noexcept;  // the indices of a list of two or more, and their array
    union {
        Expression one_;     // size 0 or 1 (empty handle for 0)
        Expression* many_;  // size 2 or more: an array of size_ indices
    };
    std::uint32_t size_ = 0;  // no array may have 2^32 dimensions (indices are checked far below)
};

// ---- records --------------------------------------------------------------------------------------

struct Placeholder {
    std::string name;
    OptText description;
    OptText latex;
    std::uint64_t ndim = 0;
};

struct Element;
struct Subscript;
struct DecisionVar;

// Half-open integer interval [start, end); also the record of the Python class Range.
struct Range {
    Expression start;
    Expression end;
};

// A record held by another record is boxed: copying the holder shares the record's node, so that a
// name is never copied once per reference (a set, bound or array often serves thousands of records).
// The set of an Element: Range | Placeholder | Element | Subscript (in this variant order).
using BelongTo = std::variant<Range, Box<Placeholder>, Box<Element>, Box<Subscript>>;
inline constexpr std::size_t kBelongToRange = alternative_index<BelongTo, Range>;
inline constexpr std::size_t kBelongToPlaceholder = alternative_index<BelongTo, Box<Placeholder>>;
inline constexpr std::size_t kBelongToElement = alternative_index<BelongTo, Box<Element>>;
inline constexpr std::size_t kBelongToSubscript = alternative_index<BelongTo, Box<Subscript>>;

struct Element {
    std::string name;
    BelongTo belong_to;
    OptText description;
    OptText latex;
    std::uint64_t ndim = 0;  // dimensionality of belong_to minus one (a Range counts as one)
};

// A decision variable's bound: Expression | Placeholder | Subscript (in this variant order).
using DecisionVarBound = std::variant<Expression, Box<Placeholder>, Box<Subscript>>;
inline constexpr std::size_t kBoundExpression = alternative_index<DecisionVarBound, Expression>;
inline constexpr std::size_t kBoundPlaceholder = alternative_index<DecisionVarBound, Box<Placeholder>>;
inline constexpr std::size_t kBoundSubscript = alternative_index<DecisionVarBound, Box<Subscript>>;

struct DecisionVar {
    std::string name;
    std::vector<Expression> shape;  // ndim = shape.size()
    DecisionVarBound lower_bound;
    DecisionVarBound upper_bound;
    OptText description;
    OptText latex;
    DecisionVarKind kind = DecisionVarKind::Binary;
    std::uint64_t ndim() const { return shape.size(); }
};

// What a Subscript subscripts: Placeholder | Element | Variable | Subscript (in this variant order).
// A stored Subscript never holds the Subscript variant: subscripting a subscript flattens. Each is
// boxed (subscripts are many: c[k] shares the placeholder's node instead of copying its record).
using SubscriptedVariable = std::variant<Box<Placeholder>, Box<Element>, Box<DecisionVar>, Box<Subscript>>;
inline constexpr std::size_t kSubscriptedPlaceholder = alternative_index<SubscriptedVariable, Box<Placeholder>>;
inline constexpr std::size_t kSubscriptedElement = alternative_index<SubscriptedVariable, Box<Element>>;
inline constexpr std::size_t kSubscriptedDecisionVar = alternative_index<SubscriptedVariable, Box<DecisionVar>>;
inline constexpr std::size_t kSubscriptedSubscript = alternative_index<SubscriptedVariable, Box<Subscript>>;

struct Subscript {
    SubscriptedVariable variable;
    IndexList subscripts;
    OptText latex;
    std::uint64_t ndim = 0;  // dimensions left
};

// The array of an ArrayLength: Placeholder | Element | Subscript (in this variant order).
using ArrayLengthTarget = std::variant<Box<Placeholder>, Box<Element>, Box<Subscript>>;
inline constexpr std::size_t kArrayPlaceholder = alternative_index<ArrayLengthTarget, Box<Placeholder>>;
inline constexpr std::size_t kArrayElement = alternative_index<ArrayLengthTarget, Box<Element>>;
inline constexpr std::size_t kArraySubscript = alternative_index<ArrayLengthTarget, Box<Subscript>>;

struct ArrayLength {
    ArrayLengthTarget array;
    OptText description;
    OptText latex;
    std::uint64_t axis = 0;
};

struct UnaryOp {
    Expression operand;
    OptText latex;
    UnaryOpKind kind = UnaryOpKind::Abs;
};

struct BinaryOp {
    Expression left;   // the base of a power, the dividend of a modulo
    Expression right;  // the exponent of a power, the divisor of a modulo
    OptText latex;
    BinaryOpKind kind = BinaryOpKind::Pow;
};

struct CommutativeOp {
    CommutativeOp() = default;
    CommutativeOp(TermList t, OptText l, CommutativeOpKind k) : terms(std::move(t)), kind(k), latex(std::move(l)) {}

    // The kind sits in the list's tail padding: a two-term sum or product node is 64 bytes.
    [[no_unique_address]] TermList terms;
    CommutativeOpKind kind = CommutativeOpKind::Add;
    OptText latex;
};
static_assert(sizeof(CommutativeOp) <= 48);

struct ReductionOp {
    Box<Element> index;
    std::optional<ConditionalExpr> condition;
    Expression operand;
    OptText latex;
    ReductionOpKind kind = ReductionOpKind::Sum;
};

struct CompareOp {
    Expression left;
    Expression right;
    OptText latex;
    ComparisonOpKind kind = ComparisonOpKind::Equal;
};

struct LogicalOp {
    std::vector<ConditionalExpr> terms;
    OptText latex;
    LogicalOpKind kind = LogicalOpKind::And;
};

// A decision variable subscripted with at least one slice: one fresh scalar Element per slice. It is
// no expression until its sum or prod is taken.
struct DummyIndexedVar {
    DecisionVar decision_var;
    std::vector<Expression> subscripts;
    std::vector<Element> elements;
};

// ---- nodes ----------------------------------------------------------------------------------------

// The records an expression node may hold, in the order of Expression::Variant (a list of types: a
// node holds exactly one of them, sized by it).
using ExprVariant = std::variant<NumericValue, Placeholder, Element, DecisionVar, Subscript, ArrayLength,
                                 UnaryOp, BinaryOp, CommutativeOp, ReductionOp>;
using CondVariant = std::variant<CompareOp, LogicalOp>;

// The handles' Variant enums name the positions of these variants.
static_assert(alternative_index<ExprVariant, NumericValue> == Expression::NumberLit);
static_assert(alternative_index<ExprVariant, Placeholder> == Expression::Placeholder);
static_assert(alternative_index<ExprVariant, Element> == Expression::Element);
static_assert(alternative_index<ExprVariant, DecisionVar> == Expression::DecisionVar);
static_assert(alternative_index<ExprVariant, Subscript> == Expression::Subscript);
static_assert(alternative_index<ExprVariant, ArrayLength> == Expression::ArrayLength);
static_assert(alternative_index<ExprVariant, UnaryOp> == Expression::UnaryOp);
static_assert(alternative_index<ExprVariant, BinaryOp> == Expression::BinaryOp);
static_assert(alternative_index<ExprVariant, CommutativeOp> == Expression::CommutativeOp);
static_assert(alternative_index<ExprVariant, ReductionOp> == Expression::ReductionOp);
static_assert(std::variant_size_v<ExprVariant> == Expression::ReductionOp + 1);
static_assert(alternative_index<CondVariant, CompareOp> == ConditionalExpr::Comparison);
static_assert(alternative_index<CondVariant, LogicalOp> == ConditionalExpr::Logical);
static_assert(std::variant_size_v<CondVariant> == ConditionalExpr::Logical + 1);

namespace detail {
// Where nodes live. By default, operator new; an embedding may name an allocator of its own once, at
// start-up (one suited to many small blocks: no header per block). Each node remembers which of the
// two made it, so a node made before the change is still released by the right one.
struct NodeMemory {
    void* (*allocate)(std::size_t) = nullptr;
    void (*release)(void*, std::size_t) = nullptr;  // with the size the block was asked with
};
inline NodeMemory node_memory;
}  // namespace detail

// Makes nodes live in memory from these two functions from now on (allocate returns null when out of
// memory; release is told the size that allocate was asked for). Only the first call counts: nodes
// made by one allocator are released by it. Not thread-safe: call it before any other thread makes
// nodes.
inline void use_node_memory(void* (*allocate)(std::size_t), void (*release)(void*, std::size_t)) {
    if (detail::node_memory.allocate == nullptr) detail::node_memory = {allocate, release};
}

namespace detail {
// A block for a node or a piece of a term list; `own` tells which allocator made it.
inline void* allocate_block(std::size_t size, bool& own) {
    const NodeMemory m = node_memory;
    own = m.allocate != nullptr;
    void* p = own ? m.allocate(size) : ::operator new(size);
    if (!p) throw std::bad_alloc();
    return p;
}
inline void release_block(void* p, std::size_t size, bool own) {
    if (own) node_memory.release(p, size);
    else ::operator delete(p);
}
}  // namespace detail

template <class Record>
struct ExprNodeOf;

// A node is this header followed by exactly one record, allocated as one block sized by that record.
// The record is reached through the accessors (index, get_if, get, visit), never directly.
struct ExprNode {
    mutable std::uint32_t refs = 1;  // owners (CountedPtr)
    const Expression::Variant tag;   // which record follows
    mutable bool hashed : 1 = false;
    // Known once hashed: whether the subtree holds a NaN literal. A node without one is structurally
    // equal to itself, so equality may stop at a shared node (shared subtrees are common: every copy
    // is a pointer copy).
    mutable bool holds_nan : 1 = false;
    // Whether the subtree holds a decision variable: 0 not known yet, 1 no, 2 yes. Cached because
    // powers and modulo ask it of their operands, which would make building a deep tree quadratic.
    mutable std::uint8_t decision_var_state : 2 = 0;
    const bool own_memory : 1;  // made by the allocator named with use_node_memory
    // The rest of the byte, set too: with every bit of it given, making a node stores the header
    // whole instead of reading back the block's old contents first (a cache miss on recycled memory).
    std::uint8_t unused_bits_ : 3 = 0;
    mutable std::uint64_t cached_hash = 0;

    ExprNode(const ExprNode&) = delete;
    ExprNode& operator=(const ExprNode&) = delete;

    // A new node holding Record(args...), its count at one.
    template <class Record, class... Args>
    static ExprNodeOf<Record>* create(Args&&... args);
    // By the last owner: releases deep subtrees iteratively, never by deep recursion.
    static void destroy(const ExprNode* n);

    // Which record the node holds (the positions of Expression::Variant).
    Expression::Variant index() const { return tag; }
    template <class Record>
    const Record* get_if() const;
    template <class Record>
    const Record& get() const;
    // f(record), with the record's own type.
    template <class F>
    decltype(auto) visit(F&& f) const;

protected:
    ExprNode(Expression::Variant t, bool own) : tag(t), own_memory(own) {}
    ~ExprNode() = default;
};
static_assert(sizeof(ExprNode) == 16);

template <class Record>
struct ExprNodeOf final : ExprNode {
    Record record;
    template <class... Args>
    ExprNodeOf(bool own, Args&&... args)
        : ExprNode(static_cast<Expression::Variant>(alternative_index<ExprVariant, Record>), own),
          record(std::forward<Args>(args)...) {}
};

struct CondNode {
    mutable std::uint64_t cached_hash = 0;
    mutable bool hashed = false;
    mutable bool holds_nan = false;  // known once hashed
    const bool own_memory;           // made by the allocator named with use_node_memory
    mutable std::uint32_t refs = 1;  // owners (CountedPtr)

    CondNode(CondVariant x, bool own) : own_memory(own), v(std::move(x)) {}
    CondNode(const CondNode&) = delete;
    CondNode& operator=(const CondNode&) = delete;
    // By the last owner: releases deep subtrees iteratively, never by deep recursion.
    static void destroy(const CondNode* n);

    ConditionalExpr::Variant index() const { return static_cast<ConditionalExpr::Variant>(v.index()); }
    template <class Record>
    const Record* get_if() const { return std::get_if<Record>(&v); }
    template <class Record>
    const Record& get() const { return std::get<Record>(v); }
    template <class F>
    decltype(auto) visit(F&& f) const { return std::visit(std::forward<F>(f), v); }

private:
    friend class detail::NodeRelease;
    ~CondNode() = default;
    CondVariant v;
};

[[noreturn]] void throw_wrong_record();

template <class Record, class... Args>
ExprNodeOf<Record>* ExprNode::create(Args&&... args) {
    bool own = false;
    void* p = detail::allocate_block(sizeof(ExprNodeOf<Record>), own);
    try {
        return new (p) ExprNodeOf<Record>(own, std::forward<Args>(args)...);
    } catch (...) {
        detail::release_block(p, sizeof(ExprNodeOf<Record>), own);
        throw;
    }
}

template <class Record>
const Record* ExprNode::get_if() const {
    if (tag != alternative_index<ExprVariant, Record>) return nullptr;
    return &static_cast<const ExprNodeOf<Record>*>(this)->record;
}

template <class Record>
const Record& ExprNode::get() const {
    if (tag != alternative_index<ExprVariant, Record>) throw_wrong_record();
    return static_cast<const ExprNodeOf<Record>*>(this)->record;
}

template <class F>
decltype(auto) ExprNode::visit(F&& f) const {
    switch (tag) {
    case Expression::NumberLit: return f(static_cast<const ExprNodeOf<NumericValue>*>(this)->record);
    case Expression::Placeholder: return f(static_cast<const ExprNodeOf<model::Placeholder>*>(this)->record);
    case Expression::Element: return f(static_cast<const ExprNodeOf<model::Element>*>(this)->record);
    case Expression::DecisionVar: return f(static_cast<const ExprNodeOf<model::DecisionVar>*>(this)->record);
    case Expression::Subscript: return f(static_cast<const ExprNodeOf<model::Subscript>*>(this)->record);
    case Expression::ArrayLength: return f(static_cast<const ExprNodeOf<model::ArrayLength>*>(this)->record);
    case Expression::UnaryOp: return f(static_cast<const ExprNodeOf<model::UnaryOp>*>(this)->record);
    case Expression::BinaryOp: return f(static_cast<const ExprNodeOf<model::BinaryOp>*>(this)->record);
    case Expression::CommutativeOp: return f(static_cast<const ExprNodeOf<model::CommutativeOp>*>(this)->record);
    default: return f(static_cast<const ExprNodeOf<model::ReductionOp>*>(this)->record);
    }
}

template <class Record>
Expression Expression::make(Record&& r) {
    return Expression(
        CountedPtr<const ExprNode>(ExprNode::create<std::remove_cvref_t<Record>>(std::forward<Record>(r))));
}
inline Expression::Variant Expression::variant() const { return node_->index(); }
template <class Record>
const Record* Expression::get_if() const { return node_->get_if<Record>(); }
template <class Record>
const Record& Expression::get() const { return node_->get<Record>(); }

template <class Record>
ConditionalExpr ConditionalExpr::make(Record r) {
    bool own = false;
    void* p = detail::allocate_block(sizeof(CondNode), own);
    try {
        auto* n = new (p) CondNode(CondVariant(std::in_place_type<Record>, std::move(r)), own);
        return ConditionalExpr(CountedPtr<const CondNode>(n));
    } catch (...) {
        detail::release_block(p, sizeof(CondNode), own);
        throw;
    }
}
inline ConditionalExpr::Variant ConditionalExpr::variant() const { return node_->index(); }
template <class Record>
const Record* ConditionalExpr::get_if() const { return node_->get_if<Record>(); }
template <class Record>
const Record& ConditionalExpr::get() const { return node_->get<Record>(); }

// Convenience constructors.
// Small integer literals are shared nodes made once: `x + 1` and `2 * x` allocate no literal.
Expression integer_lit(std::int64_t v);
inline Expression number_lit(NumericValue v) { return v.is_integer() ? integer_lit(v.i) : Expression::make(v); }
inline Expression float_lit(double v) { return Expression::make(NumericValue::floating(v)); }

// The record's user LaTeX text (none for number literals; subscripts do carry one).
const OptText& expression_latex(const Expression& e);
// A copy of the node with its user LaTeX text replaced (a number literal is returned unchanged).
Expression with_latex(const Expression& e, OptText latex);
ConditionalExpr with_latex(const ConditionalExpr& c, OptText latex);

// "Binary", "Integer", "Continuous", "SemiInteger" or "SemiContinuous".
const char* decision_var_kind_name(DecisionVarKind k);
// The kind's class name as messages and representations give it: "BinaryVar", "IntegerVar", ...
std::string decision_var_class_name(DecisionVarKind k);

// Dimensionality helpers used across the operand classes.
std::uint64_t belong_to_ndim(const BelongTo& b);
inline std::uint64_t subscripted_variable_ndim(const SubscriptedVariable& v) {
    switch (v.index()) {
    case kSubscriptedPlaceholder: return std::get<kSubscriptedPlaceholder>(v)->ndim;
    case kSubscriptedElement: return std::get<kSubscriptedElement>(v)->ndim;
    case kSubscriptedDecisionVar: return std::get<kSubscriptedDecisionVar>(v)->ndim();
    default: return std::get<kSubscriptedSubscript>(v)->ndim;
    }
}

}  // namespace quenlith::model
