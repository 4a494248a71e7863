#pragma once
// Maps from an index tuple (a list of unsigned 64-bit integers, possibly empty) to a double: the
// sparse values of a variable and the expression values of a violation.
//
// The keys' elements sit back to back in one vector and the values in another. While every key has
// the same length (the usual case: one index per dimension of the variable) the position of a key
// follows from its entry number; only a map with keys of mixed lengths records where each key starts.
// So a map costs two or three allocations whatever its size. The order of the entries carries no
// meaning; texts sort them. Keys are unique: a builder that may meet a key twice appends everything
// and calls dedupe_keep_last() once at the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quenlith::model::exp {

using TupleKeyView = std::span<const std::uint64_t>;

class TupleMap {
public:
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    void reserve(std::size_t entries, std::size_t elements) {
        values_.reserve(entries);
        elements_.reserve(elements);
    }
    // Appends without looking for an equal key.
    void append(TupleKeyView key, double value);
    void dedupe_keep_last();

    TupleKeyView key(std::size_t i) const {
        if (starts_.empty()) return TupleKeyView(elements_.data() + i * key_length_, key_length_);
        return TupleKeyView(elements_.data() + starts_[i], starts_[i + 1] - starts_[i]);
    }
    double value(std::size_t i) const { return values_[i]; }

    // Entry positions sorted by key: lexicographic, elements as unsigned integers, a key before every
    // longer key it begins.
    std::vector<std::size_t> sorted_order() const;

private:
    std::vector<double> values_;
    std::vector<std::uint64_t> elements_;
    std::size_t key_length_ = 0;       // the length of every key, while starts_ is empty
    std::vector<std::size_t> starts_;  // size() + 1 positions once keys of different lengths are mixed
};

bool tuple_key_less(TupleKeyView a, TupleKeyView b);
// The same keys with IEEE-equal values (NaN equals nothing, 0.0 equals -0.0); order plays no part.
bool tuple_maps_equal(const TupleMap& a, const TupleMap& b);

// "(3,)", "()", "(0, 1)": an index tuple as the texts show it.
void append_tuple_text(std::string& out, TupleKeyView key);
// The entries sorted by key, each "(key): value", joined by ", ".
void append_tuple_map_entries(std::string& out, const TupleMap& map);

}  // namespace quenlith::model::exp
