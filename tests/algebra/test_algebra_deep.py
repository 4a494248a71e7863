"""Trees of 100,000 nested nodes, built in a Python loop: no operation may crash the interpreter."""
import pytest

import quenlith as ql
from algebra_support import shape

DEPTH = 100_000

x = ql.Placeholder("x")
y = ql.Placeholder("y")


def nested_sums_and_products(n):
    e = x
    for _ in range(n // 2):
        e = (e + x) * y  # a sum inside a product, two levels per step
    return e


def nested_powers(n):
    e = x
    for _ in range(n):
        e = e**2
    return e


def nested_unary(n):
    e = x
    for _ in range(n):
        e = ql.abs(e)
    return e


def nested_modulo(n):
    e = x
    for _ in range(n):
        e = e % 3
    return e


def nested_minimum(n):
    e = x
    for _ in range(n):
        e = ql.min(e, y)
    return e


def nested_subscripts(n):
    p = ql.Placeholder("p", ndim=1)
    e = x
    for _ in range(n):
        e = p[e]
    return e


def nested_reductions(n):
    e = x
    for _ in range(n):
        e = ql.sum(ql.Element("i", belong_to=3), e)
    return e


def nested_conditions(n):
    i = ql.Element("i", belong_to=3)
    c = i == 0
    for _ in range(n):
        c = c & (i != 1)
    return ql.sum((i, c), x)


def nested_element_sets(n):
    # each element ranges over the previous one: a chain of records inside one node
    e = ql.Element("e", belong_to=ql.Placeholder("p", ndim=n + 1))
    for _ in range(n):
        e = ql.Element("e", belong_to=e)
    return e


def nested_range_ends(n):
    e = x
    for _ in range(n):
        e = ql.Element("i", belong_to=e) + 1
    return e


def nested_bounds(n):
    # each variable is bounded by the previous one
    v = ql.IntegerVar("v", lower_bound=0, upper_bound=1)
    for _ in range(n):
        v = ql.IntegerVar("v", lower_bound=v, upper_bound=1)
    return v


BUILDERS = [
    nested_sums_and_products,
    nested_powers,
    nested_unary,
    nested_modulo,
    nested_minimum,
    nested_subscripts,
    nested_reductions,
    nested_conditions,
    nested_element_sets,
    nested_range_ends,
    nested_bounds,
]


@pytest.mark.parametrize("build", BUILDERS)
def test_build_print_and_drop(build):
    e = build(DEPTH)
    for text in (str, repr, lambda o: o._repr_latex_()):
        try:
            text(e)
        except RecursionError:
            pass  # an orderly refusal is fine; a crash is not
    del e


@pytest.mark.parametrize("build", BUILDERS)
def test_deep_trees_built_apart_compare_equal(build):
    # the power merge compares the two bases structurally (and hashes them on the way)
    a = build(DEPTH)
    b = build(DEPTH)
    merged = a**2 * b**3
    assert isinstance(merged, ql.PowOp)
    assert shape(merged.exponent) == ("int", 5)
    del a, b, merged


def test_power_merge_compares_deep_bases():
    a = nested_sums_and_products(DEPTH)
    b = nested_sums_and_products(DEPTH)
    merged = a**2 * b**3
    assert isinstance(merged, ql.PowOp)
    assert shape(merged.exponent) == ("int", 5)
    different = nested_sums_and_products(DEPTH - 2) * x
    assert isinstance(a**2 * different**3, ql.MulOp)


def test_deep_power_base_with_a_decision_variable():
    v = ql.BinaryVar("v")
    e = v
    for _ in range(DEPTH):
        e = e**2
    with pytest.raises(ql.ModelingError, match="^the modulo op contains a decision variable$"):
        e % 2
    with pytest.raises(ql.ModelingError, match="^the exponent contains a decision variable$"):
        x**e


def test_long_sum_built_term_by_term():
    c = ql.Placeholder("c", ndim=1)
    v = ql.BinaryVar("v", shape=[DEPTH])
    s = 0
    for k in range(DEPTH):
        s = s + c[k] * v[k]
    assert isinstance(s, ql.AddOp)
    assert len(s.terms) == DEPTH
    s2 = s + 1
    s3 = s - 1
    assert len(s2.terms) == len(s3.terms) == DEPTH + 1
    assert s2.terms[-1].value == 1 and s3.terms[-1].value == -1
    assert len(s.terms) == DEPTH
