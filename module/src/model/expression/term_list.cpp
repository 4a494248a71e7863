#include <algorithm>
#include <new>
#include <utility>

#include "model/expression/expression.hpp"
#include "model/expression/node_release.hpp"

namespace quenlith::model {

namespace detail {

TermRef<TermChunk> TermChunk::create(std::size_t capacity) {
    bool own = false;
    void* mem = allocate_block(sizeof(TermChunk) + capacity * sizeof(Expression), own);
    auto* c = new (mem) TermChunk;
    c->own_memory = own;
    c->capacity = static_cast<std::uint32_t>(capacity);
    return TermRef<TermChunk>(c);
}

void TermChunk::destroy(TermChunk* c) {
    Expression* items = c->items();
    for (std::size_t i = 0; i < c->size; ++i) items[i].~Expression();
    const bool own = c->own_memory;
    const std::size_t bytes = sizeof(TermChunk) + c->capacity * sizeof(Expression);
    c->~TermChunk();
    release_block(c, bytes, own);
}

TermRope* TermRope::make_leaf(TermRef<TermChunk> chunk, std::size_t offset, std::size_t size) {
    bool own = false;
    auto* r = new (allocate_block(sizeof(TermRope), own)) TermRope;
    r->own_memory = own;
    r->size = size;
    new (&r->leaf) Leaf{std::move(chunk), offset};
    return r;
}

TermRope* TermRope::make_inner(TermRef<TermRope> left, TermRef<TermRope> right) {
    bool own = false;
    auto* t = new (allocate_block(sizeof(TermRope), own)) TermRope;
    t->own_memory = own;
    t->size = left->size + right->size;
    t->height = static_cast<std::uint8_t>(1 + std::max(left->height, right->height));
    new (&t->inner) Inner{std::move(left), std::move(right)};
    return t;
}

// The tree is balanced, so releasing it recurses only as deep as its height (logarithmic in size).
void TermRope::destroy(TermRope* r) {
    const bool own = r->own_memory;
    r->~TermRope();
    release_block(r, sizeof(TermRope), own);
}

}  // namespace detail

namespace {

using detail::TermChunk;
using detail::TermRope;
using ChunkRef = detail::TermRef<TermChunk>;
using RopeRef = detail::TermRef<TermRope>;

// The most terms a list's own chunk takes before it moves into the tree, and the largest leaf that
// two neighbouring small leaves are copied into. Small enough that copying one chunk on a branch
// costs little, large enough that the tree stays shallow and stepping through it stays fast.
constexpr std::size_t kChunk = 32;

std::size_t literal_flag(const Expression& e) { return !e.empty() && e.is_number() ? 1 : 0; }

void put(TermChunk& c, Expression e) {
    new (c.items() + c.size) Expression(std::move(e));
    ++c.size;
}

const Expression* leaf_items(const TermRope* t) { return t->leaf.chunk->items() + t->leaf.offset; }

RopeRef leaf(ChunkRef chunk, std::size_t offset, std::size_t size) {
    return RopeRef(TermRope::make_leaf(std::move(chunk), offset, size));
}

RopeRef inner(RopeRef l, RopeRef r) { return RopeRef(TermRope::make_inner(std::move(l), std::move(r))); }

// Two subtrees of about the same height side by side; two small leaves become one leaf, so that a
// list grown one term at a time from the front or through edits keeps its leaves full.
RopeRef pair(RopeRef a, RopeRef b) {
    if (a->height == 0 && b->height == 0 && a->size + b->size <= kChunk) {
        ChunkRef c = TermChunk::create(a->size + b->size);
        for (std::size_t i = 0; i < a->size; ++i) put(*c, leaf_items(a.get())[i]);
        for (std::size_t i = 0; i < b->size; ++i) put(*c, leaf_items(b.get())[i]);
        const std::size_t n = c->size;
        return leaf(std::move(c), 0, n);
    }
    return inner(std::move(a), std::move(b));
}

RopeRef rotate_left(const RopeRef& t) {
    const TermRope::Inner& r = t->inner.right->inner;
    return inner(inner(t->inner.left, r.left), r.right);
}
RopeRef rotate_right(const RopeRef& t) {
    const TermRope::Inner& l = t->inner.left->inner;
    return inner(l.left, inner(l.right, t->inner.right));
}

// Concatenation of AVL trees: descend the taller tree's near spine to the other tree's height, pair
// there, and rebalance on the way back up. Copies O(height difference) nodes.
RopeRef join_right(const RopeRef& a, const RopeRef& b) {  // a taller than b by two or more
    const RopeRef& l = a->inner.left;
    const RopeRef& c = a->inner.right;
    if (c->height <= b->height + 1) {
        RopeRef t = pair(c, b);
        if (t->height <= l->height + 1) return inner(l, std::move(t));
        return rotate_left(inner(l, rotate_right(t)));
    }
    RopeRef t = join_right(c, b);
    if (t->height <= l->height + 1) return inner(l, std::move(t));
    return rotate_left(inner(l, std::move(t)));
}

RopeRef join_left(const RopeRef& a, const RopeRef& b) {  // b taller than a by two or more
    const RopeRef& c = b->inner.left;
    const RopeRef& r = b->inner.right;
    if (c->height <= a->height + 1) {
        RopeRef t = pair(a, c);
        if (t->height <= r->height + 1) return inner(std::move(t), r);
        return rotate_right(inner(rotate_left(t), r));
    }
    RopeRef t = join_left(a, c);
    if (t->height <= r->height + 1) return inner(std::move(t), r);
    return rotate_right(inner(std::move(t), r));
}

RopeRef join(RopeRef a, RopeRef b) {
    if (!a) return b;
    if (!b) return a;
    if (a->height > b->height + 1) return join_right(a, b);
    if (b->height > a->height + 1) return join_left(a, b);
    return pair(std::move(a), std::move(b));
}

// The first i terms and the rest.
std::pair<RopeRef, RopeRef> split(const RopeRef& t, std::size_t i) {
    if (i == 0) return {RopeRef(), t};
    if (i >= t->size) return {t, RopeRef()};
    if (t->height == 0) {
        const TermRope::Leaf& l = t->leaf;
        return {leaf(l.chunk, l.offset, i), leaf(l.chunk, l.offset + i, t->size - i)};
    }
    const std::size_t ls = t->inner.left->size;
    if (i == ls) return {t->inner.left, t->inner.right};
    if (i < ls) {
        auto [a, b] = split(t->inner.left, i);
        return {std::move(a), join(std::move(b), t->inner.right)};
    }
    auto [a, b] = split(t->inner.right, i - ls);
    return {join(t->inner.left, std::move(a)), std::move(b)};
}

// The leaf holding term i, and i's position in it.
const TermRope* find_leaf(const TermRope* n, std::size_t& i) {
    while (n->height != 0) {
        const std::size_t ls = n->inner.left->size;
        if (i < ls) {
            n = n->inner.left.get();
        } else {
            i -= ls;
            n = n->inner.right.get();
        }
    }
    return n;
}

RopeRef single(Expression e) {
    ChunkRef c = TermChunk::create(1);
    put(*c, std::move(e));
    return leaf(std::move(c), 0, 1);
}

// Every term of a chunk that the list owns alone: the chunk holds them all, whatever slice of it the
// list sees.
void release_chunk(TermChunk& c, detail::NodeRelease& r) {
    Expression* items = c.items();
    for (std::size_t i = 0; i < c.size; ++i) r.handle(items[i]);
}

// The tree is balanced: the walk recurses only as deep as its height.
void release_rope(const RopeRef& t, detail::NodeRelease& r) {
    if (!t || !t.unique()) return;
    if (t->height == 0) {
        if (t->leaf.chunk.unique()) release_chunk(*t->leaf.chunk, r);
        return;
    }
    release_rope(t->inner.left, r);
    release_rope(t->inner.right, r);
}

}  // namespace

TermList::TermList(std::vector<Expression> v) {
    std::size_t literals = 0;
    for (const auto& e : v) literals += literal_flag(e);
    fill(v, literals);
}

void TermList::fill(std::span<Expression> v, std::size_t literals) {
    literals_ = static_cast<std::uint32_t>(literals);
    const std::size_t n = v.size();
    if (n <= 2) {
        for (auto& e : v) slot_[slots_++] = std::move(e);
        return;
    }
    ChunkRef c = TermChunk::create(n);
    Expression* items = c->items();
    for (std::size_t i = 0; i < n; ++i) new (items + i) Expression(std::move(v[i]));
    c->size = static_cast<std::uint32_t>(n);
    root_ = leaf(std::move(c), 0, n);
}

const Expression& TermList::operator[](std::size_t i) const {
    const std::size_t rs = root_size();
    if (i < rs) {
        const TermRope* l = find_leaf(root_.get(), i);
        return leaf_items(l)[i];
    }
    i -= rs;
    if (i < chunk_len_) return chunk_->items()[i];
    return slot_[i - chunk_len_];
}

void TermList::locate(std::size_t i, const Expression*& base, std::size_t& lo, std::size_t& hi) const {
    const std::size_t rs = root_size();
    if (i < rs) {
        std::size_t local = i;
        const TermRope* l = find_leaf(root_.get(), local);
        base = leaf_items(l);
        lo = i - local;
        hi = lo + l->size;
    } else if (i < rs + chunk_len_) {
        base = chunk_->items();
        lo = rs;
        hi = rs + chunk_len_;
    } else {
        base = slot_;
        lo = rs + chunk_len_;
        hi = lo + slots_;
    }
}

std::vector<Expression> TermList::to_vector() const {
    std::vector<Expression> out;
    out.reserve(size());
    for (const auto& e : *this) out.push_back(e);
    return out;
}

void TermList::append_to_chunk(Expression e) {
    if (chunk_ && chunk_->size == chunk_len_ && chunk_len_ < chunk_->capacity) {
        // This list's prefix ends the chunk: fill it in place. Other lists sharing the chunk keep
        // seeing only their own (shorter) prefix.
        put(*chunk_, std::move(e));
        ++chunk_len_;
        return;
    }
    if (chunk_len_ >= kChunk) {
        // A full prefix is immutable from here on: it becomes a leaf of the tree as it is.
        root_ = join(std::move(root_), leaf(std::move(chunk_), 0, chunk_len_));
        chunk_ = TermChunk::create(kChunk);
        put(*chunk_, std::move(e));
        chunk_len_ = 1;
        return;
    }
    // Another list has written past this list's prefix (or the chunk is small): copy the prefix,
    // at most one chunk's worth, into a larger chunk of this list's own.
    ChunkRef fresh = TermChunk::create(std::min(kChunk, std::max<std::size_t>(4, 2 * (chunk_len_ + 1))));
    if (chunk_) {
        const bool sole = chunk_.unique();
        Expression* items = chunk_->items();
        for (std::size_t k = 0; k < chunk_len_; ++k) put(*fresh, sole ? std::move(items[k]) : items[k]);
    }
    put(*fresh, std::move(e));
    chunk_ = std::move(fresh);
    ++chunk_len_;
}

void TermList::settle() {
    if (chunk_len_ != 0) root_ = join(std::move(root_), leaf(std::move(chunk_), 0, chunk_len_));
    chunk_.reset();
    chunk_len_ = 0;
    if (slots_ != 0) {
        ChunkRef c = TermChunk::create(slots_);
        for (std::uint8_t k = 0; k < slots_; ++k) put(*c, std::move(slot_[k]));
        root_ = join(std::move(root_), leaf(std::move(c), 0, slots_));
        slot_[0] = Expression();
        slot_[1] = Expression();
        slots_ = 0;
    }
}

void TermList::push_back_past_slots(Expression e) {
    literals_ += literal_flag(e);
    // The new term goes into a slot and the oldest slot's term into the chunk: the terms appended
    // last are the ones most likely to be replaced, taken out or inserted before next.
    append_to_chunk(std::move(slot_[0]));
    slot_[0] = std::move(slot_[1]);
    slot_[1] = std::move(e);
}

void TermList::pop_back() {
    literals_ -= literal_flag(back());
    if (slots_ != 0) {
        slot_[--slots_] = Expression();
        return;
    }
    if (chunk_len_ != 0) {
        // The prefix just gets shorter; the chunk is left to the lists that still see that term.
        if (--chunk_len_ == 0) chunk_.reset();
        return;
    }
    root_ = split(root_, root_->size - 1).first;
}

void TermList::set(std::size_t pos, Expression e) {
    const std::size_t n = size();
    if (pos + 1 == n && slots_ == 0) {
        // Replacing the last term moves it into a slot: the next replacement is then in place.
        pop_back();
        push_back(std::move(e));
        return;
    }
    literals_ += literal_flag(e);
    literals_ -= literal_flag((*this)[pos]);
    if (pos >= n - slots_) {
        slot_[pos - (n - slots_)] = std::move(e);
        return;
    }
    settle();
    auto [a, rest] = split(root_, pos);
    root_ = join(join(std::move(a), single(std::move(e))), split(rest, 1).second);
}

void TermList::insert(std::size_t pos, Expression e) {
    const std::size_t n = size();
    if (pos == n) {
        push_back(std::move(e));
        return;
    }
    if (pos + 1 == n) {
        // Just before the last term (a sum's constant): an append with the last term put back after.
        Expression last = back();
        pop_back();
        push_back(std::move(e));
        push_back(std::move(last));
        return;
    }
    literals_ += literal_flag(e);
    settle();
    auto [a, b] = split(root_, pos);
    root_ = join(join(std::move(a), single(std::move(e))), std::move(b));
}

void TermList::erase(std::size_t pos) {
    const std::size_t n = size();
    if (pos + 1 == n) {
        pop_back();
        return;
    }
    literals_ -= literal_flag((*this)[pos]);
    if (slots_ == 2 && pos + 2 == n) {
        slot_[0] = std::move(slot_[1]);
        slot_[1] = Expression();
        slots_ = 1;
        return;
    }
    settle();
    auto [a, rest] = split(root_, pos);
    root_ = join(std::move(a), split(rest, 1).second);
}

void TermList::clear() {
    root_.reset();
    chunk_.reset();
    chunk_len_ = 0;
    slot_[0] = Expression();
    slot_[1] = Expression();
    slots_ = 0;
    literals_ = 0;
}

void TermList::append(const TermList& other) {
    if (!other.root_) {
        // At most one chunk and two slots: appending term by term costs no more than a join.
        const std::size_t n = other.size();
        if (&other == this) {
            for (std::size_t k = 0; k < n; ++k) push_back(Expression((*this)[k]));
        } else {
            for (const auto& e : other) push_back(e);
        }
        return;
    }
    TermList tail = other;  // a copy of pieces only; also keeps a self-append sound
    settle();
    root_ = join(std::move(root_), std::move(tail.root_));
    chunk_ = std::move(tail.chunk_);
    chunk_len_ = tail.chunk_len_;
    slot_[0] = std::move(tail.slot_[0]);
    slot_[1] = std::move(tail.slot_[1]);
    slots_ = tail.slots_;
    literals_ += tail.literals_;
}

bool TermList::owns_a_term_alone() const {
    if ((root_ && root_.unique()) || (chunk_ && chunk_.unique())) return true;
    for (std::uint8_t k = 0; k < slots_; ++k) {
        if (slot_[k].ptr().use_count() == 1) return true;
    }
    return false;
}

void TermList::release_pieces(detail::NodeRelease& r) {
    release_rope(root_, r);
    if (chunk_ && chunk_.unique()) release_chunk(*chunk_, r);
}

}  // namespace quenlith::model
