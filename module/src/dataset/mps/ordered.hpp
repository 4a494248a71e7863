#pragma once
// Insertion-ordered containers keyed by interned names. Entries keep the order in which their keys were
// first inserted; inserting an existing key replaces its value in place; removing a key moves the
// current last entry into the removed entry's position (a swap-remove), which is part of the order the
// readers' results are numbered by. Lookups go through an array indexed by name id, so each costs one
// load.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "dataset/mps/name_table.hpp"

namespace quenlith::dataset::mps {

inline constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

namespace detail {
// The position array shared by the map and the set: pos[id] is the entry's position or kAbsent.
class Positions {
public:
    std::uint32_t get(NameId id) const { return id < pos_.size() ? pos_[id] : kAbsent; }
    void set(NameId id, std::uint32_t p) {
        if (id >= pos_.size()) pos_.resize(std::max<std::size_t>(static_cast<std::size_t>(id) + 1, pos_.size() * 2), kAbsent);
        pos_[id] = p;
    }

private:
    std::vector<std::uint32_t> pos_;
};
}  // namespace detail

template <class V>
class IdMap {
public:
    using Entry = std::pair<NameId, V>;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(NameId id) const { return pos_.get(id) != kAbsent; }
    // The entry's position in insertion order, or kAbsent.
    std::uint32_t position(NameId id) const { return pos_.get(id); }
    V* find(NameId id) {
        const std::uint32_t p = pos_.get(id);
        return p == kAbsent ? nullptr : &entries_[p].second;
    }
    const V* find(NameId id) const {
        const std::uint32_t p = pos_.get(id);
        return p == kAbsent ? nullptr : &entries_[p].second;
    }
    // Sets the key's value; a new key goes last, an existing one keeps its position.
    V& insert_or_assign(NameId id, V v) {
        const std::uint32_t p = pos_.get(id);
        if (p != kAbsent) return entries_[p].second = std::move(v);
        pos_.set(id, static_cast<std::uint32_t>(entries_.size()));
        entries_.emplace_back(id, std::move(v));
        return entries_.back().second;
    }
    void swap_remove(NameId id) {
        const std::uint32_t p = pos_.get(id);
        if (p == kAbsent) return;
        pos_.set(id, kAbsent);
        if (p + 1 != entries_.size()) {
            entries_[p] = std::move(entries_.back());
            pos_.set(entries_[p].first, p);
        }
        entries_.pop_back();
    }
    const std::vector<Entry>& entries() const { return entries_; }
    Entry& at(std::size_t p) { return entries_[p]; }
    const Entry& at(std::size_t p) const { return entries_[p]; }

private:
    std::vector<Entry> entries_;
    detail::Positions pos_;
};

class IdSet {
public:
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    bool contains(NameId id) const { return pos_.get(id) != kAbsent; }
    std::uint32_t position(NameId id) const { return pos_.get(id); }
    // Adds the key last; an existing key keeps its position.
    void insert(NameId id) {
        if (pos_.get(id) != kAbsent) return;
        pos_.set(id, static_cast<std::uint32_t>(keys_.size()));
        keys_.push_back(id);
    }
    void swap_remove(NameId id) {
        const std::uint32_t p = pos_.get(id);
        if (p == kAbsent) return;
        pos_.set(id, kAbsent);
        if (p + 1 != keys_.size()) {
            keys_[p] = keys_.back();
            pos_.set(keys_[p], p);
        }
        keys_.pop_back();
    }
    const std::vector<NameId>& keys() const { return keys_; }

private:
    std::vector<NameId> keys_;
    detail::Positions pos_;
};

}  // namespace quenlith::dataset::mps
