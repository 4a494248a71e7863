/*
 * Implements the storage, deduplication, ordering, comparison and text of TupleMap. append keeps
 * keys at positions implied by their entry number until a key of a new length arrives, then builds
 * the starts_ table once and extends it on every later append. dedupe_keep_last hashes views into
 * elements_ to find each key's last entry and rebuilds the map from those. sorted_order yields a
 * key-sorted permutation, and both equality and the entry text use it, so neither depends on the
 * order of insertion.
 */
#include "model/experimental/tuple_map.hpp"

#include <algorithm>
#include <unordered_map>

#include "model/core/float_text.hpp"

namespace quenlith::model::exp {

namespace {

// Seeds with the key length and mixes in each element in order, so (1,2), (2,1) and (1,2,0)
// usually hash apart; it reads through the view without copying.
struct KeyHash {
    std::size_t operator()(TupleKeyView k) const {
        std::uint64_t h = 0x9e3779b97f4a7c15ull ^ k.size();
        for (std::uint64_t e : k) {
            h ^= e + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        }
        return static_cast<std::size_t>(h);
    }
};

// Element-wise comparison; keys of different lengths are never equal.
struct KeyEq {
    bool operator()(TupleKeyView a, TupleKeyView b) const { return std::ranges::equal(a, b); }
};

}  // namespace

void TupleMap::append(TupleKeyView key, double value) {
    // The first append to an empty map fixes the common length, e.g. key (3,1) sets key_length_ to
    // 2.
    if (values_.empty() && starts_.empty()) key_length_ = key.size();
    if (starts_.empty() && key.size() != key_length_) {
        // The first key of another length: from now on each key's start is recorded.
        starts_.reserve(values_.capacity() + 1);
        // Back-fills size() + 1 starts from the fixed length: two keys of length 2 give 0, 2, 4,
        // and the last is where the new key begins. A new key (5) then pushes 5, giving 0, 2, 4,
        // 5.
        for (std::size_t i = 0; i <= values_.size(); ++i) starts_.push_back(i * key_length_);
    }
    elements_.insert(elements_.end(), key.begin(), key.end());
    values_.push_back(value);
    // Keeps starts_ one longer than values_, so key(i) can always read starts_[i + 1].
    if (!starts_.empty()) starts_.push_back(elements_.size());
}

// The views held in `last` point into elements_, which stays untouched until `kept` replaces
// *this. Kept entries keep their relative order: keys a, b, a leave b, then the second a.
void TupleMap::dedupe_keep_last() {
    if (values_.size() < 2) return;
    std::unordered_map<TupleKeyView, std::size_t, KeyHash, KeyEq> last;
    last.reserve(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) last[key(i)] = i;
    // When every key is already distinct, nothing is rebuilt.
    if (last.size() == values_.size()) return;
    TupleMap kept;
    kept.reserve(last.size(), elements_.size());
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (last[key(i)] == i) kept.append(key(i), values_[i]);
    *this = std::move(kept);
}

// Lexicographic over unsigned elements, so (1) < (1, 0) < (2).
bool tuple_key_less(TupleKeyView a, TupleKeyView b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

std::vector<std::size_t> TupleMap::sorted_order() const {
    std::vector<std::size_t> order(values_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The sort is not stable, but unique keys leave no ties to order.
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return tuple_key_less(key(a), key(b)); });
    return order;
}

bool tuple_maps_equal(const TupleMap& a, const TupleMap& b) {
    // Unequal sizes fail before any sorting is done.
    if (a.size() != b.size()) return false;
    // Both maps hold unique keys, so sorted side by side they must match entry by entry.
    std::vector<std::size_t> oa = a.sorted_order(), ob = b.sorted_order();
    for (std::size_t i = 0; i < oa.size(); ++i) {
        if (!std::ranges::equal(a.key(oa[i]), b.key(ob[i])) || !(a.value(oa[i]) == b.value(ob[i]))) return false;
    }
    return true;
}

void append_tuple_text(std::string& out, TupleKeyView key) {
    out += '(';
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(key[i]);
    }
    if (key.size() == 1) out += ',';
    out += ')';
}

void append_tuple_map_entries(std::string& out, const TupleMap& map) {
    bool first = true;
    for (std::size_t i : map.sorted_order()) {
        if (!first) out += ", ";
        first = false;
        append_tuple_text(out, map.key(i));
        out += ": ";
        ::quenlith::model::fmt_plain_double(out, map.value(i));
    }
}

}  // namespace quenlith::model::exp
