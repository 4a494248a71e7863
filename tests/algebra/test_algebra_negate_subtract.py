import math

import pytest

import quenlith as ql
from algebra_support import add, f, i, mul, shape

x, y = ql.Placeholder("x"), ql.Placeholder("y")


@pytest.mark.parametrize(
    "build, expected",
    [
        (lambda: -x, mul(i(-1), "x")),
        (lambda: -(3 * x), mul(i(-3), "x")),
        (lambda: -(-x), mul(i(1), "x")),
        (lambda: -(x * y), mul(i(-1), "x", "y")),
        (lambda: -(x + 1), mul(i(-1), add("x", i(1)))),
        (lambda: -ql.NumberLit(0), i(0)),
        (lambda: -ql.NumberLit(3), i(-3)),
        (lambda: -ql.NumberLit(-(2**63)), i(-(2**63))),
        (lambda: -ql.NumberLit(2.5), f(-2.5)),
    ],
)
def test_negate(build, expected):
    assert shape(build()) == expected


@pytest.mark.parametrize("value, sign", [(0.0, -1.0), (-0.0, 1.0), (float("inf"), -1.0)])
def test_negate_flips_the_sign_bit(value, sign):
    r = -ql.NumberLit(value)
    assert math.copysign(1.0, r.value) == sign


def test_negated_nan_keeps_printing_nan():
    r = -ql.NumberLit(float("nan"))
    assert math.isnan(r.value)
    assert str(r) == "NaN"


@pytest.mark.parametrize(
    "build, expected",
    [
        (lambda: ql.NumberLit(0) - 0.0, i(0)),
        (lambda: ql.NumberLit(0.0) - 0, i(0)),
        (lambda: ql.NumberLit(3) - 0.0, i(3)),
        (lambda: ql.NumberLit(0) - 2.5, f(-2.5)),
        (lambda: ql.NumberLit(1) - 2.5, f(-1.5)),
        (lambda: ql.NumberLit(2.5) - 1, f(1.5)),
        (lambda: ql.NumberLit(-(2**63)) - 1, i(2**63 - 1)),
        (lambda: x - 0, "x"),
        (lambda: x - 0.0, "x"),
        (lambda: x - 1, add("x", i(-1))),
        (lambda: 5 - x, add(mul(i(-1), "x"), i(5))),
        (lambda: 0 - x, mul(i(-1), "x")),
        (lambda: 0 - 2 * x, mul(i(-2), "x")),
        (lambda: x - y, add("x", mul(i(-1), "y"))),
        (lambda: x - x, add("x", mul(i(-1), "x"))),
        (lambda: (x + 1) - (y + 1), add("x", mul(i(-1), add("y", i(1))), i(1))),
    ],
)
def test_subtract(build, expected):
    assert shape(build()) == expected


def test_subtract_keeps_the_operand_itself():
    assert type(x - 0) is ql.Placeholder
    assert type(ql.NumberLit(3) - 0.0) is ql.NumberLit
