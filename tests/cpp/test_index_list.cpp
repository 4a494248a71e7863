// A subscript's indices: one held in place, more in an array of their own. Every copy, move and
// assignment between lists of any two sizes keeps the indices and their owner counts right.
#include <stdexcept>
#include <string>
#include <vector>

#include "check.hpp"
#include "records.hpp"

using namespace quenlith::model;
using namespace quenlith::test;

namespace {

std::vector<Expression> indices(std::size_t n, const std::vector<Expression>& pool) {
    return std::vector<Expression>(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(n));
}

bool holds(const IndexList& l, const std::vector<Expression>& want) {
    if (l.size() != want.size() || l.empty() != want.empty()) return false;
    std::size_t k = 0;
    for (const Expression& e : l) {
        if (e.ptr().get() != want[k].ptr().get() || l[k].ptr().get() != want[k].ptr().get()) return false;
        ++k;
    }
    return k == want.size() && l.to_vector().size() == want.size();
}

}  // namespace

QL_TEST(index_list_copies_moves_and_assignments) {
    std::vector<Expression> pool;
    for (int k = 0; k < 5; ++k) pool.push_back(ex(placeholder("i" + std::to_string(k))));
    auto counts_are_back = [&] {
        for (const Expression& e : pool)
            if (e.ptr().use_count() != 1) return false;
        return true;
    };
    const std::size_t sizes[] = {0, 1, 2, 5};
    for (std::size_t n : sizes) {
        {
            IndexList a(indices(n, pool));
            QL_CHECK(holds(a, indices(n, pool)));
            IndexList copy(a);
            QL_CHECK(holds(copy, indices(n, pool)) && holds(a, indices(n, pool)));
            IndexList moved(std::move(a));
            QL_CHECK(holds(moved, indices(n, pool)) && a.empty());
            QL_CHECK(n == 0 || &moved.at(n - 1) == &moved[n - 1]);
            IndexList& self = moved;
            moved = self;
            QL_CHECK(holds(moved, indices(n, pool)));
        }
        QL_CHECK(counts_are_back());
        for (std::size_t m : sizes) {
            {
                IndexList to(indices(m, pool));
                const IndexList from(indices(n, pool));
                to = from;
                QL_CHECK(holds(to, indices(n, pool)) && holds(from, indices(n, pool)));
                IndexList to2(indices(m, pool));
                IndexList from2(indices(n, pool));
                to2 = std::move(from2);
                QL_CHECK(holds(to2, indices(n, pool)) && from2.empty());
                from2 = to2;  // a list moved from is usable again
                QL_CHECK(holds(from2, indices(n, pool)));
            }
            QL_CHECK(counts_are_back());
        }
    }
    // Out of range is an error, not a read past the end.
    const IndexList one(indices(1, pool));
    bool thrown = false;
    try {
        static_cast<void>(one.at(1));
    } catch (const std::out_of_range&) {
        thrown = true;
    }
    QL_CHECK(thrown);
}
