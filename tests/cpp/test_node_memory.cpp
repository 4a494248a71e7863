// Where nodes live: an allocator named once takes every node (expression or condition) and term-list
// piece made after it, and each block goes back to the allocator that made it (a node made before
// goes back to operator new).
#include <cstdlib>
#include <vector>

#include "check.hpp"
#include "model/expression/arithmetic.hpp"
#include "records.hpp"

using namespace quenlith::model;
using namespace quenlith::test;

namespace {

long live_blocks = 0;

void* counting_allocate(std::size_t n) {
    void* p = std::malloc(n);
    if (p) ++live_blocks;
    return p;
}
void counting_release(void* p, std::size_t) {
    --live_blocks;
    std::free(p);
}
void* refused_allocate(std::size_t) { return nullptr; }
void refused_release(void*, std::size_t) {}

}  // namespace

QL_TEST(node_memory_blocks_go_back_to_the_allocator_that_made_them) {
    Expression before = ex(placeholder("before"));  // made by operator new
    use_node_memory(&counting_allocate, &counting_release);
    use_node_memory(&refused_allocate, &refused_release);  // only the first allocator named counts
    const long base = live_blocks;
    {
        Expression x = ex(placeholder("x"));
        QL_CHECK_EQ(live_blocks, base + 1);
        Expression s = add(before, x);  // one two-term sum node, nothing else
        QL_CHECK_EQ(live_blocks, base + 2);
        ConditionalExpr c = ConditionalExpr::make(CompareOp{s, x, std::nullopt, ComparisonOpKind::LessThanEqual});
        QL_CHECK_EQ(live_blocks, base + 3);  // condition nodes too
        // A long sum: term-list chunks and tree nodes come from the allocator too.
        for (int k = 0; k < 1000; ++k) s = add(s, multiply(integer_lit(1000 + k), x));
        QL_CHECK(live_blocks > base + 2000);
        // A chain far deeper than the C++ stack allows recursion over, released iteratively.
        Expression deep = x;
        for (int k = 0; k < 200000; ++k) deep = Expression::make(UnaryOp{deep, std::nullopt, UnaryOpKind::Abs});
        QL_CHECK(live_blocks > base + 200000);
    }
    QL_CHECK_EQ(live_blocks, base);
    before = Expression();  // back to operator delete: the counting allocator is not asked
    QL_CHECK_EQ(live_blocks, base);
}

// Chains far deeper than the C++ stack allows recursion over, through every kind of child a node
// owns (operands, the terms of a long list, a subscript's index, what a subscript subscripts, a
// reduction's condition and operand, a comparison's sides, a logical node's terms, a decision
// variable's shape and bounds, an element's range): released iteratively, every block given back.
QL_TEST(node_memory_deep_chains_of_every_child_kind_are_released) {
    use_node_memory(&counting_allocate, &counting_release);  // no change when named already
    const long base = live_blocks;
    {
        const Expression x = ex(placeholder("x"));
        const Placeholder p = placeholder("p", 1);
        const Expression pn = ex(p);
        Expression e = x;
        ConditionalExpr c = ConditionalExpr::make(CompareOp{x, x, std::nullopt, ComparisonOpKind::Equal});
        for (int k = 0; k < 300000; ++k) {
            switch (k % 9) {
            case 0: e = Expression::make(UnaryOp{e, std::nullopt, UnaryOpKind::Abs}); break;
            case 1: e = Expression::make(BinaryOp{integer_lit(2), e, std::nullopt, BinaryOpKind::Pow}); break;
            case 2: e = add_of({x, e, integer_lit(1000 + k), x}); break;  // a list in a chunk of its own
            case 3: e = Expression::make(Subscript{SubscriptedVariable(std::in_place_index<kSubscriptedPlaceholder>, Box<Placeholder>(pn)),
                                                   IndexList{e}, std::nullopt, 0});
                break;
            case 4: e = sum_over(range_element("i", integer_lit(0), e), x, c); break;
            case 5: c = ConditionalExpr::make(CompareOp{x, e, std::nullopt, ComparisonOpKind::LessThan}); break;
            case 6: c = ConditionalExpr::make(LogicalOp{{c, c}, std::nullopt, LogicalOpKind::And}); break;
            case 7: e = sum_over(range_element("j", integer_lit(0), x), e, c); break;
            default: e = ex(DecisionVar{"v", {e}, DecisionVarBound(e), DecisionVarBound(integer_lit(1)), std::nullopt,
                                        std::nullopt, DecisionVarKind::Integer});
                e = Expression::make(Subscript{SubscriptedVariable(std::in_place_index<kSubscriptedDecisionVar>, Box<DecisionVar>(e)),
                                               IndexList{x}, std::nullopt, 0});
                break;
            }
        }
        QL_CHECK(live_blocks > base + 300000);
    }
    QL_CHECK_EQ(live_blocks, base);
}
