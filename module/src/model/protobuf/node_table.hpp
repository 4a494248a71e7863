#pragma once
// The node table of one Expr or ForallList message: each distinct node message is stored once, and
// the encoder refers to it by its position.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include <protozero/varint.hpp>

#include "model/protobuf/plain_array.hpp"
#include "model/protobuf/wire_writer.hpp"

namespace quenlith::model::protobuf {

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
    using Id = std::uint64_t;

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
    // A hash of a node message (64-bit FNV-1a: node messages are a few bytes long).
    static std::uint64_t hash_bytes(std::string_view s) {
        std::uint64_t h = 14695981039346656037ull;
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return h ^ (h >> 29);
    }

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

}  // namespace quenlith::model::protobuf
