// Checks of the result model's tuple maps and dense scan that are easier to reach from C++.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "check.hpp"
#include "model/experimental/tuple_map.hpp"
#include "model/experimental/var_value.hpp"

using namespace quenlith::model::exp;

namespace {
// The key is copied into a vector so it can be compared with ==.
std::vector<std::uint64_t> key_of(const TupleMap& m, std::size_t i) {
    auto k = m.key(i);
    return std::vector<std::uint64_t>(k.begin(), k.end());
}
}  // namespace

// The keys start as pairs, then include an empty key, a one-element key and a three-element key.
QL_TEST(experimental_tuple_map_keeps_keys_when_lengths_start_to_differ) {
    // Several keys of one length, then other lengths: every key must read back as appended.
    const std::vector<std::vector<std::uint64_t>> keys = {{0, 1}, {2, 3}, {4, 5}, {}, {7}, {8, 9, 10}, {11, 12}};
    TupleMap m;
    for (std::size_t i = 0; i < keys.size(); ++i) m.append(keys[i], static_cast<double>(i));
    QL_CHECK_EQ(m.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        QL_CHECK(key_of(m, i) == keys[i]);
        QL_CHECK_EQ(m.value(i), static_cast<double>(i));
    }
    std::string text;
    append_tuple_map_entries(text, m);
    // The text puts the empty key first, then the others in the same order they were appended; a
    // one-element key prints with a trailing comma, as "(7,)".
    QL_CHECK_EQ(text, std::string("(): 3, (0, 1): 0, (2, 3): 1, (4, 5): 2, (7,): 4, (8, 9, 10): 5, (11, 12): 6"));
}

QL_TEST(experimental_tuple_map_dedupe_keeps_the_last_value) {
    TupleMap m;
    m.append(std::vector<std::uint64_t>{1}, 1.0);
    m.append(std::vector<std::uint64_t>{1, 0}, 2.0);
    m.append(std::vector<std::uint64_t>{1}, 3.0);
    m.append(std::vector<std::uint64_t>{}, 4.0);
    m.append(std::vector<std::uint64_t>{}, 5.0);
    // The map keeps the last value for each key, leaving 3.0 for (1), 4.0 dropped for 5.0 on the
    // empty key, and (1, 0) untouched.
    m.dedupe_keep_last();
    QL_CHECK_EQ(m.size(), std::size_t{3});
    TupleMap expected;
    expected.append(std::vector<std::uint64_t>{1, 0}, 2.0);
    expected.append(std::vector<std::uint64_t>{}, 5.0);
    expected.append(std::vector<std::uint64_t>{1}, 3.0);
    QL_CHECK(tuple_maps_equal(m, expected));
    TupleMap nan;
    nan.append(std::vector<std::uint64_t>{0}, std::nan(""));
    // A NaN value makes a map unequal to itself, so values are compared with floating-point
    // equality.
    QL_CHECK(!tuple_maps_equal(nan, nan));
}

QL_TEST(experimental_dense_scan_and_fill_agree) {
    const std::vector<double> data = {0.0, 1.5, -0.0, std::nan(""), 0.0, 2.0};
    // The 2 by 3 data is read in row-major order. Only nonzero entries are kept, NaN included, so
    // 0.0 and -0.0 are skipped, giving (0,1)=1.5, (1,0)=NaN and (1,2)=2.0.
    VarValue v = var_value_from_dense("x", data.data(), {2, 3}, VarType::Binary);
    QL_CHECK_EQ(v.values.size(), std::size_t{3});
    QL_CHECK(key_of(v.values, 0) == (std::vector<std::uint64_t>{0, 1}));
    QL_CHECK(key_of(v.values, 1) == (std::vector<std::uint64_t>{1, 0}));
    QL_CHECK(key_of(v.values, 2) == (std::vector<std::uint64_t>{1, 2}));
    std::vector<double> out(6, 0.0);
    QL_CHECK(fill_dense(v, out.data()).ok());
    // Skipped cells are not written, so out[2] stays +0.0 rather than getting back the original
    // -0.0.
    QL_CHECK(out[1] == 1.5 && std::isnan(out[3]) && out[5] == 2.0 && out[0] == 0.0 && !std::signbit(out[2]));
    // A dimension of the largest u64 fails even though the other dimension is zero, while {0, 3}
    // counts 0.
    auto huge = dense_element_count({std::numeric_limits<std::uint64_t>::max(), 0});
    QL_CHECK(!huge.ok());
    auto empty = dense_element_count({0, 3});
    QL_CHECK(empty.ok() && *empty == 0);
}
