#pragma once
// A map from a text name to a value, as the result model keeps its run information, variables,
// violations and run times. Entries sit in one vector (so a copy is two vector copies and building a
// map is appending); the order of the entries carries no meaning. Names are unique: a builder that may
// meet a name twice appends everything and calls dedupe_keep_last() once at the end.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quenlith::model::exp {

template <class T>
class NameMap {
public:
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }
    void reserve(std::size_t n) {
        keys_.reserve(n);
        values_.reserve(n);
    }
    // Appends without looking for an equal name: the caller knows the name is new.
    void append(std::string key, T value) {
        keys_.push_back(std::move(key));
        values_.push_back(std::move(value));
    }
    // Inserts, or replaces the value of an equal name (a linear search: for maps built one by one).
    void insert_or_assign(std::string key, T value) {
        if (std::size_t i = index_of(key); i != npos) {
            values_[i] = std::move(value);
            return;
        }
        append(std::move(key), std::move(value));
    }
    // Keeps, for every name appended more than once, the value appended last.
    void dedupe_keep_last() {
        if (keys_.size() < 2) return;
        std::unordered_map<std::string_view, std::size_t> last;
        last.reserve(keys_.size());
        for (std::size_t i = 0; i < keys_.size(); ++i) last[keys_[i]] = i;
        if (last.size() == keys_.size()) return;
        std::vector<std::size_t> keep;
        keep.reserve(last.size());
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (last[keys_[i]] == i) keep.push_back(i);
        std::vector<std::string> k;
        std::vector<T> v;
        k.reserve(keep.size());
        v.reserve(keep.size());
        for (std::size_t i : keep) {
            k.push_back(std::move(keys_[i]));
            v.push_back(std::move(values_[i]));
        }
        keys_ = std::move(k);
        values_ = std::move(v);
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t index_of(std::string_view key) const {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return i;
        return npos;
    }
    const T* find(std::string_view key) const {
        std::size_t i = index_of(key);
        return i == npos ? nullptr : &values_[i];
    }

    const std::string& key(std::size_t i) const { return keys_[i]; }
    const T& value(std::size_t i) const { return values_[i]; }
    T& value(std::size_t i) { return values_[i]; }

    // Entry positions sorted by the names' bytes (a name before every longer name it begins).
    std::vector<std::size_t> sorted_order() const {
        std::vector<std::size_t> order(keys_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            return std::string_view(keys_[a]) < std::string_view(keys_[b]);
        });
        return order;
    }

private:
    std::vector<std::string> keys_;
    std::vector<T> values_;
};

// The same names, each with an equal value; order plays no part.
template <class T, class Eq>
bool name_maps_equal(const NameMap<T>& a, const NameMap<T>& b, Eq&& eq) {
    if (a.size() != b.size()) return false;
    if (a.size() <= 8) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            const T* other = b.find(a.key(i));
            if (!other || !eq(a.value(i), *other)) return false;
        }
        return true;
    }
    std::vector<std::size_t> oa = a.sorted_order(), ob = b.sorted_order();
    for (std::size_t i = 0; i < oa.size(); ++i) {
        if (a.key(oa[i]) != b.key(ob[i]) || !eq(a.value(oa[i]), b.value(ob[i]))) return false;
    }
    return true;
}

// The entries sorted by name, each written as the name in double quotes (unescaped), ": " and the
// value's text, joined by ", ".
template <class T, class F>
void append_sorted_entries(std::string& out, const NameMap<T>& m, F&& append_value) {
    bool first = true;
    for (std::size_t i : m.sorted_order()) {
        if (!first) out += ", ";
        first = false;
        out += '"';
        out += m.key(i);
        out += "\": ";
        append_value(out, m.value(i));
    }
}

}  // namespace quenlith::model::exp
