// The term list is a persistent sequence: every version keeps its own terms whatever is built from
// it. Checked against plain vectors over many versions and every kind of change.
#include <cstdint>
#include <tuple>
#include <string>
#include <vector>

#include "check.hpp"
#include "model/expression/arithmetic.hpp"

using namespace quenlith::model;

namespace {

// Terms are placeholders named by number, or integer literals (negative numbers stand for those).
Expression term(int k) {
    if (k < 0) return integer_lit(-k);
    return Expression::make(Placeholder{std::to_string(k), std::nullopt, std::nullopt, 0});
}

int id(const Expression& e) {
    if (const auto* n = e.get_if<NumericValue>()) return -static_cast<int>(n->i);
    return std::stoi(e.get<Placeholder>().name);
}

struct Version {
    TermList list;
    std::vector<int> model;
};

// The list as seen by indexing, by iteration and by to_vector, each against the model.
bool same(const Version& v) {
    const TermList& l = v.list;
    if (l.size() != v.model.size() || l.empty() != v.model.empty()) return false;
    std::size_t literals = 0;
    for (std::size_t k = 0; k < v.model.size(); ++k) {
        if (id(l[k]) != v.model[k]) return false;
        literals += v.model[k] < 0 ? 1 : 0;
    }
    if (l.literal_count() != literals) return false;
    std::size_t k = 0;
    for (const auto& e : l) {
        if (id(e) != v.model[k++]) return false;
    }
    if (k != v.model.size()) return false;
    std::vector<Expression> flat = l.to_vector();
    for (std::size_t j = 0; j < flat.size(); ++j) {
        if (id(flat[j]) != v.model[j]) return false;
    }
    return flat.size() == v.model.size();
}

struct Rng {
    std::uint64_t s;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
};

}  // namespace

QL_TEST(term_list_versions_never_see_each_other) {
    enum Op { PushBack, Insert, InsertBeforeLast, Erase, Set, SetLast, PopBack, Append, Prepend, Clear };
    struct {
        std::uint64_t seed;
        int steps;
        int weights[10];  // per Op, in the order above
    } cases[] = {
        {1, 3000, {40, 3, 10, 3, 3, 5, 5, 3, 3, 0}},  // mostly appends to any version
        {2, 3000, {10, 10, 5, 10, 10, 5, 10, 5, 5, 1}},  // every change alike
        {3, 1500, {5, 2, 2, 2, 2, 2, 2, 20, 20, 0}},  // mostly concatenations: deep, shared trees
    };
    for (const auto& c : cases) {
        Rng rng{c.seed * 0x9e3779b97f4a7c15ULL};
        std::vector<Version> versions(1);
        int next_id = 1;
        int total = 0;
        for (int w : c.weights) total += w;
        for (int step = 0; step < c.steps; ++step) {
            // Mostly the newest version (the usual loop), often an older one (a branch).
            const std::size_t from = rng.below(3) == 0 ? rng.below(versions.size()) : versions.size() - 1;
            Version v = versions[from];
            int pick = static_cast<int>(rng.below(static_cast<std::size_t>(total)));
            int op = 0;
            while (pick >= c.weights[op]) pick -= c.weights[op++];
            const int t = rng.below(5) == 0 ? -next_id : next_id;
            ++next_id;
            const std::size_t n = v.model.size();
            switch (op) {
            case PushBack: v.list.push_back(term(t)); v.model.push_back(t); break;
            case Insert: {
                const std::size_t pos = rng.below(n + 1);
                v.list.insert(pos, term(t));
                v.model.insert(v.model.begin() + static_cast<std::ptrdiff_t>(pos), t);
                break;
            }
            case InsertBeforeLast:
                if (n == 0) break;
                v.list.insert(n - 1, term(t));
                v.model.insert(v.model.end() - 1, t);
                break;
            case Erase: {
                if (n == 0) break;
                const std::size_t pos = rng.below(n);
                v.list.erase(pos);
                v.model.erase(v.model.begin() + static_cast<std::ptrdiff_t>(pos));
                break;
            }
            case Set: {
                if (n == 0) break;
                const std::size_t pos = rng.below(n);
                v.list.set(pos, term(t));
                v.model[pos] = t;
                break;
            }
            case SetLast:
                if (n == 0) break;
                v.list.set(n - 1, term(t));
                v.model.back() = t;
                break;
            case PopBack:
                if (n == 0) break;
                v.list.pop_back();
                v.model.pop_back();
                break;
            case Append: {
                const Version& o = versions[rng.below(versions.size())];
                v.list.append(o.list);
                v.model.insert(v.model.end(), o.model.begin(), o.model.end());
                break;
            }
            case Prepend: {
                Version o = versions[rng.below(versions.size())];
                o.list.append(v.list);
                o.model.insert(o.model.end(), v.model.begin(), v.model.end());
                v = std::move(o);
                break;
            }
            case Clear: v.list.clear(); v.model.clear(); break;
            }
            if (v.model.size() > 20000) v = Version{};  // keep the check quick
            // The changed list itself first (what it read on its way must not stay remembered),
            // then, now and then, every version.
            QL_CHECK(same(v));
            versions.push_back(std::move(v));
            if (step % 97 == 0) {
                for (const auto& old : versions) QL_CHECK(same(old));
            }
        }
        for (const auto& old : versions) QL_CHECK(same(old));
    }
}

QL_TEST(term_list_self_append_and_sizes) {
    // Appending a list to itself, at sizes on both sides of the two slots and of one chunk.
    for (int n : {0, 1, 2, 3, 31, 34, 35, 100, 1000}) {
        Version v;
        for (int k = 0; k < n; ++k) {
            v.list.push_back(term(k + 1));
            v.model.push_back(k + 1);
        }
        Version built{TermList(std::vector<Expression>(v.list.to_vector())), v.model};
        for (Version* x : {&v, &built}) {
            x->list.append(x->list);
            x->model.insert(x->model.end(), x->model.begin(), x->model.begin() + n);
            QL_CHECK(same(*x));
        }
    }
}

QL_TEST(term_list_references_stay_valid) {
    // A term read from one version stays valid while other versions of the list grow.
    TermList base;
    for (int k = 1; k <= 40; ++k) base.push_back(term(k));
    const Expression& last = base.back();
    const Expression& first = base.front();
    std::vector<TermList> others;
    for (int k = 0; k < 200; ++k) {
        others.push_back(base);
        others.back().push_back(term(100 + k));
        others.back().insert(0, term(500 + k));
    }
    QL_CHECK_EQ(id(last), 40);
    QL_CHECK_EQ(id(first), 1);
}

QL_TEST(term_list_deep_nesting_released_iteratively) {
    // Each level holds the level below as one of its terms, in every way a list stores terms: the
    // slots, a chunk, the tree (a term inserted in front). Releasing the top must not recurse.
    TermList shared;
    for (int k = 1; k <= 40; ++k) shared.push_back(term(k));
    Expression e = term(0);
    for (int level = 0; level < 100000; ++level) {
        TermList l;
        switch (level % 3) {
        case 0: l = TermList{e, term(1)}; break;
        case 1: l = shared; l.push_back(e); break;
        default: l = shared; l.insert(0, e); break;
        }
        e = Expression::make(CommutativeOp{std::move(l), std::nullopt, CommutativeOpKind::Add});
    }
    QL_CHECK(e.get_if<CommutativeOp>() != nullptr);
    e = Expression();
    QL_CHECK(e.empty());
}

QL_TEST(term_list_merging_sums_keeps_order) {
    // Long sums merged in both orders keep each side's terms in place and one constant, last.
    auto long_sum = [](int from, int count, std::int64_t constant) {
        Expression s = integer_lit(constant);
        for (int k = 0; k < count; ++k) s = add(s, term(from + k));
        return s;
    };
    Expression a = long_sum(1, 500, 3);
    Expression b = long_sum(1001, 700, 4);
    for (const auto& [l, r, first] : {std::tuple{a, b, 1}, std::tuple{b, a, 1001}}) {
        const Expression merged = add(l, r);
        const TermList& t = merged.get<CommutativeOp>().terms;
        QL_CHECK_EQ(t.size(), std::size_t(1201));
        QL_CHECK_EQ(id(t[0]), first);
        QL_CHECK_EQ(id(t[1199]), first == 1 ? 1700 : 500);
        QL_CHECK_EQ(id(t.back()), -7);
        QL_CHECK_EQ(t.literal_count(), std::size_t(1));
    }
}

QL_TEST(term_list_read_change_read) {
    // Reading by position, changing the list, reading again: every change is seen at once.
    enum Op { Set, Insert, Erase, PopBack, PushBack, Append };
    for (Op op : {Set, Insert, Erase, PopBack, PushBack, Append}) {
        for (std::size_t pos : {std::size_t(0), std::size_t(5), std::size_t(60), std::size_t(98)}) {
            std::vector<Expression> terms;
            std::vector<int> model;
            for (int k = 1; k <= 100; ++k) {
                terms.push_back(term(k));
                model.push_back(k);
            }
            Version v{TermList(std::move(terms)), model};
            QL_CHECK_EQ(id(v.list[pos]), model[pos]);
            switch (op) {
            case Set: v.list.set(pos, term(500)); v.model[pos] = 500; break;
            case Insert:
                v.list.insert(pos, term(500));
                v.model.insert(v.model.begin() + static_cast<std::ptrdiff_t>(pos), 500);
                break;
            case Erase: v.list.erase(pos); v.model.erase(v.model.begin() + static_cast<std::ptrdiff_t>(pos)); break;
            case PopBack: v.list.pop_back(); v.model.pop_back(); break;
            case PushBack: v.list.push_back(term(500)); v.model.push_back(500); break;
            case Append: v.list.append(TermList{term(500)}); v.model.push_back(500); break;
            }
            QL_CHECK(same(v));
        }
    }
}

QL_TEST(term_list_changes_leave_the_operator_kind_alone) {
    // An operator's kind shares its list's storage (the list's tail padding): no change of the list
    // may touch it.
    using Change = void (*)(TermList&);
    const Change changes[] = {
        [](TermList& l) { l.push_back(term(7)); },
        [](TermList& l) { for (int k = 0; k < 100; ++k) l.push_back(term(k)); },
        [](TermList& l) { l.insert(0, term(-3)); },
        [](TermList& l) { l.erase(0); },
        [](TermList& l) { l.set(0, term(-5)); },
        [](TermList& l) { l.pop_back(); },
        [](TermList& l) { l.append(TermList(std::vector<Expression>{term(1), term(2), term(3)})); },
        [](TermList& l) { l = TermList(std::vector<Expression>{term(4), term(5), term(6), term(7)}); },
        [](TermList& l) { const TermList other{term(8)}; l = other; },
        [](TermList& l) { l.clear(); },
    };
    for (CommutativeOpKind kind : {CommutativeOpKind::Add, CommutativeOpKind::Mul, CommutativeOpKind::Min,
                                   CommutativeOpKind::Max}) {
        for (Change change : changes) {
            CommutativeOp op(TermList{term(1), term(2), term(3)}, std::nullopt, kind);
            change(op.terms);
            QL_CHECK(op.kind == kind);
            QL_CHECK(!op.latex.has_value());
        }
    }
}
