#pragma once
// Maps from an index tuple (a list of unsigned 64-bit integers, possibly empty) to a double: the
// sparse values of a variable and the expression values of a violation.
//
// The tuples' elements sit back to back in one vector and each entry records where its tuple starts,
// so a map of n entries costs two allocations instead of n. The order of the entries carries no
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
    struct Entry {
        std::size_t offset;
        std::size_t length;
        double value;
    };

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(std::size_t entries, std::size_t elements) {
        entries_.reserve(entries);
        elements_.reserve(elements);
    }
    // Appends without looking for an equal key.
    void append(TupleKeyView key, double value);
    // Starts an entry whose key elements follow through push_key_element().
    void begin_entry(double value) { entries_.push_back(Entry{elements_.size(), 0, value}); }
    void push_key_element(std::uint64_t e) {
        elements_.push_back(e);
        ++entries_.back().length;
    }
    void set_last_value(double value) { entries_.back().value = value; }
    void dedupe_keep_last();

    TupleKeyView key(std::size_t i) const {
        return TupleKeyView(elements_.data() + entries_[i].offset, entries_[i].length);
    }
    double value(std::size_t i) const { return entries_[i].value; }

    // Entry positions sorted by key: lexicographic, elements as unsigned integers, a key before every
    // longer key it begins.
    std::vector<std::size_t> sorted_order() const;

private:
    std::vector<Entry> entries_;
    std::vector<std::uint64_t> elements_;
};

bool tuple_key_less(TupleKeyView a, TupleKeyView b);
// The same keys with IEEE-equal values (NaN equals nothing, 0.0 equals -0.0); order plays no part.
bool tuple_maps_equal(const TupleMap& a, const TupleMap& b);

// "(3,)", "()", "(0, 1)": an index tuple as the texts show it.
void append_tuple_text(std::string& out, TupleKeyView key);
// The entries sorted by key, each "(key): value", joined by ", ".
void append_tuple_map_entries(std::string& out, const TupleMap& map);

}  // namespace quenlith::model::exp
