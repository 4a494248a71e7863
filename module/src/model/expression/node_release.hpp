#pragma once
// The release of nodes whose last owner went (see expression.cpp). A child that a dying node owns
// alone is taken out of its handle and released right away, a few levels deep at most, and queued
// beyond that: a tree of any depth is released without deep recursion, each child is looked at once,
// and the usual small subtrees (a product of two subscripts, a subscript's literal index) never wait
// in a queue. Internal to the expression files.
#include "model/expression/expression.hpp"

namespace quenlith::model::detail {

struct PendingRelease;

class NodeRelease {
public:
    NodeRelease() = default;
    NodeRelease(const NodeRelease&) = delete;
    NodeRelease& operator=(const NodeRelease&) = delete;

    // Releases a node whose count reached zero (from its last owner), and whatever it leaves without
    // owners.
    static void release(const ExprNode* n);
    static void release(const CondNode* n);
    // The same for a node known to own some child alone.
    static void release_walk(const ExprNode* n);

    // A node that the handle owns alone is taken out of it and released; a shared one is left to
    // the handle's destructor, which counts it down.
    void handle(Expression& e) {
        const ExprNode* n = e.ptr().get();
        if (n && n->refs == 1) {
            e.detach_node();
            n->refs = 0;
            dead(n);
        }
    }
    void handle(ConditionalExpr& c) {
        const CondNode* n = c.empty() ? nullptr : &c.node();
        if (n && n->refs == 1) {
            c.detach_node();
            n->refs = 0;
            dead(n);
        }
    }

    void terms(TermList& t) { t.release_terms(*this); }

private:
    void dead(const ExprNode* n);
    void dead(const CondNode* n);
    void release_now(const ExprNode* n);
    void release_now(const CondNode* n);
    PendingRelease& queue();
    void drain();

    unsigned depth_ = 0;  // dying nodes released within one another, right now
    PendingRelease* pending_ = nullptr;  // looked up when first needed
};

}  // namespace quenlith::model::detail

namespace quenlith::model {

// The usual short list keeps its terms in its slots only: no call for the pieces.
inline void TermList::release_terms(detail::NodeRelease& r) {
    if (root_ || chunk_) release_pieces(r);
    for (std::uint8_t k = 0; k < slots_; ++k) r.handle(slot_[k]);
}

}  // namespace quenlith::model
