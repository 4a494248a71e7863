"""Structural equality of two long sums built apart.

Two sums `s = s + c[k] * x[k]` of 10^5 terms are built one after the other from fresh operands, so they
share no node but the variable's record; the bench times `ql.is_same` on them (each run on a fresh pair:
the first comparison of a pair is what a user waits for) and prints ns per term (goal: under 100). A
second pair keeps its terms alive in Python lists, so every product node is shared; then one sum
against itself, and two sums extended from one sum. SymEngine, the peer,
compares the same sums with `==` in the same run (a bench-only dependency that `make bench` installs;
skipped when it is not installed). Last, the fixed cost of one call on two small sums.
"""

import importlib.util
import timeit

import quenlith as ql
from timing import best

N = 100_000
GOAL = 100

c = ql.Placeholder("c", ndim=1)
x = ql.BinaryVar("x", shape=[N])


def build(keep=False):
    """s = s + c[k] * x[k] for k < N from fresh operands; with keep, the terms also stay alive in a list."""
    s = 0
    terms = []
    for k in range(N):
        t = c[k] * x[k]
        if keep:
            terms.append(t)
        s = s + t
    return s, terms


def quenlith_pair(keep):
    (a, a_terms), (b, b_terms) = build(keep), build(keep)
    return a, b, (a_terms, b_terms)


def one_sum_twice(extend):
    """One sum against itself, or two sums extended from one sum (sharing all its terms)."""
    s, _ = build()
    return (s + x[0], s + x[0], None) if extend else (s, s, None)


def symengine_sum():
    import symengine

    return symengine.Add(*[symengine.Symbol(f"c_{k}") * symengine.Symbol(f"x_{k}") for k in range(N)])


def first_comparison(make_pair, equal):
    """ns per term of the first comparison of a freshly built pair (best over a few pairs)."""
    t = float("inf")
    for _ in range(3):
        a, b, _held = make_pair()
        t = min(t, best(lambda: equal(a, b), 1))
        del a, b, _held
    return t / N * 1e9


def quenlith_equal(a, b):
    assert ql.is_same(a, b)


plain = first_comparison(lambda: quenlith_pair(False), quenlith_equal)
kept = first_comparison(lambda: quenlith_pair(True), quenlith_equal)
itself = first_comparison(lambda: one_sum_twice(False), quenlith_equal)
extended = first_comparison(lambda: one_sum_twice(True), quenlith_equal)
print(f"{'is_same of two 10^5-term sums':<44}{'ns/term':>10}")
print(f"{'  built apart':<44}{plain:>10.0f}   (goal < {GOAL}: {'met' if plain < GOAL else 'not met'})")
print(f"{'  built apart, terms also held in lists':<44}{kept:>10.0f}")
print(f"{'  one sum against itself':<44}{itself:>10.0f}")
print(f"{'  two sums extended from one sum':<44}{extended:>10.0f}")
if importlib.util.find_spec("symengine") is None:
    print(f"{'SymEngine ==':<44}{'not installed':>10}")
else:
    def symengine_pair():
        return symengine_sum(), symengine_sum(), None

    def symengine_equal(a, b):
        assert a == b

    peer = first_comparison(symengine_pair, symengine_equal)
    print(f"{'SymEngine == on the same sums':<44}{peer:>10.0f}   (SymEngine / quenlith: {peer / plain:.2f})")

small_a, small_b = x[0] + x[1], x[0] + x[1]
calls = 100_000
small = min(timeit.repeat(lambda: ql.is_same(small_a, small_b), number=calls, repeat=5)) / calls * 1e9
print(f"{'is_same(x[0] + x[1], x[0] + x[1])':<44}{small:>10.0f} ns per call")
