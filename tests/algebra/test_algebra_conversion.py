import math

import numpy as np
import pytest

import quenlith as ql
from algebra_support import add, f, i, shape

x = ql.Placeholder("x")


class IndexOnly:
    def __index__(self):
        return 7


class HugeIndex:
    def __index__(self):
        return 2**70


class FloatOnly:
    def __float__(self):
        return 0.25


class BrokenIndex:
    def __index__(self):
        raise ValueError("no")


class MyInt(int):
    pass


class MyFloat(float):
    pass


@pytest.mark.parametrize(
    "value, literal",
    [
        (True, i(1)),
        (False, None),  # zero: the sum is not built
        (7, i(7)),
        (-(2**63), i(-(2**63))),
        (2**63 - 1, i(2**63 - 1)),
        (2**63, f(9223372036854775808.0)),
        (-(2**63) - 1, f(-9223372036854775808.0)),
        (2.0, f(2.0)),
        (ql.NumberLit(2.0), f(2.0)),
        (ql.NumberLit(3), i(3)),
        (IndexOnly(), i(7)),
        (HugeIndex(), f(float(2**70))),
        (FloatOnly(), f(0.25)),
        (MyInt(5), i(5)),
        (MyFloat(1.5), f(1.5)),
        (np.int64(3), i(3)),
        (np.uint8(200), i(200)),
        (np.float64(2.5), f(2.5)),
        (np.float32(0.5), f(0.5)),
    ],
)
def test_numbers_become_literals(value, literal):
    r = x + value
    if literal is None:
        assert shape(r) == "x"
    else:
        assert shape(r) == add("x", literal)
    # the reflected form converts the same way
    assert shape(value + x) == shape(r)


def test_nan_becomes_a_literal():
    r = x + float("nan")
    assert math.isnan(r.terms[1].value)


UNCONVERTIBLE_PLAIN = [10**400, -(10**400), "a", None, [1], (1, 2), {}, BrokenIndex(), ql.DataType.FLOAT]

UNCONVERTIBLE_OBJECTS = [
    lambda: ql.Placeholder("m", ndim=2),
    lambda: ql.BinaryVar("v", shape=[3]),
    lambda: ql.Element("e", belong_to=ql.Placeholder("a", ndim=2)),
    lambda: ql.Placeholder("a", ndim=2)[0],
    lambda: ql.Element("i", belong_to=(0, 3)).belong_to,
    lambda: ql.Placeholder("y") == 1,
    lambda: (ql.Placeholder("y") == 1) & (ql.Placeholder("y") == 2),
    lambda: np.array([1.0, 2.0]),
]


@pytest.mark.parametrize("value", UNCONVERTIBLE_PLAIN)
def test_unconvertible_values(value):
    with pytest.raises(TypeError) as info:
        x + value
    assert type(info.value) is TypeError
    assert str(info.value) == "failed to convert into expression."
    with pytest.raises(TypeError, match=r"^failed to convert into expression\.$"):
        value + x


@pytest.mark.parametrize("make", UNCONVERTIBLE_OBJECTS)
def test_unconvertible_objects(make):
    # non-scalar operands are refused like any other value, not with their dimension message
    with pytest.raises(TypeError) as info:
        x * make()
    assert type(info.value) is TypeError
    assert str(info.value) == "failed to convert into expression."


def test_scalar_module_objects_convert():
    e = ql.Element("i", belong_to=(0, 3))
    v = ql.BinaryVar("v")
    s = ql.Placeholder("a", ndim=1)[e]
    r = x + e + v + s
    assert [type(t) for t in r.terms] == [ql.Placeholder, ql.Element, ql.BinaryVar, ql.Subscript]


def test_dummy_indexed_variable_is_refused():
    y = ql.IntegerVar("y", shape=[3], lower_bound=0, upper_bound=2)
    with pytest.raises(ql.ModelingError) as info:
        x + y[:]
    assert str(info.value) == (
        "dummy indexed IntegerVar with name 'y' must be called the `sum` or `prod` method "
        "to be converted into an expression."
    )


def test_conversion_copies_the_operand():
    a = ql.Placeholder("a")
    s = x + a
    a.set_latex("changed")
    assert s._repr_latex_() == "$$\\displaystyle x + a$$"


class SetsLatexOf:
    """An index whose conversion gives the receiver a LaTeX text."""

    def __init__(self, target):
        self.target = target

    def __index__(self):
        self.target.set_latex("changed")
        return 1


@pytest.mark.parametrize("op", [lambda a, b: a + b, lambda a, b: a * b, lambda a, b: a - b, lambda a, b: a <= b,
                                lambda a, b: a ** b, lambda a, b: pow(a, 2, b)])
def test_receiver_is_taken_before_the_operand_converts(op):
    a = ql.Placeholder("a")
    r = op(a, SetsLatexOf(a))
    assert "changed" not in r._repr_latex_()
    assert a._repr_latex_() == "$$\\displaystyle changed$$"


_k = ql.Element("k", belong_to=3)
_P = ql.Placeholder("P", ndim=1)

TERM_CLASSES = [
    (lambda: ql.Placeholder("p"), ql.Placeholder),
    (lambda: _k, ql.Element),
    (lambda: ql.BinaryVar("b"), ql.BinaryVar),
    (lambda: ql.IntegerVar("v", lower_bound=0, upper_bound=3), ql.IntegerVar),
    (lambda: ql.ContinuousVar("v", lower_bound=0, upper_bound=3), ql.ContinuousVar),
    (lambda: ql.SemiIntegerVar("v", lower_bound=0, upper_bound=3), ql.SemiIntegerVar),
    (lambda: ql.SemiContinuousVar("v", lower_bound=0, upper_bound=3), ql.SemiContinuousVar),
    (lambda: _P[_k], ql.Subscript),
    (lambda: _P.len_at(0), ql.ArrayLength),
    (lambda: ql.abs(x), ql.AbsOp),
    (lambda: ql.ceil(x), ql.CeilOp),
    (lambda: ql.floor(x), ql.FloorOp),
    (lambda: ql.ln(x), ql.LnOp),
    (lambda: ql.log10(x), ql.Log10Op),
    (lambda: ql.log2(x), ql.Log2Op),
    (lambda: x**2, ql.PowOp),
    (lambda: x % 2, ql.ModOp),
    (lambda: 2 * x, ql.MulOp),
    (lambda: ql.min(x, 1), ql.MinOp),
    (lambda: ql.max(x, 1), ql.MaxOp),
    (lambda: ql.sum(_k, _P[_k]), ql.SumOp),
    (lambda: ql.prod(_k, _P[_k]), ql.ProdOp),
]


@pytest.mark.parametrize("make, cls", TERM_CLASSES)
def test_terms_come_back_as_objects_of_their_own_class(make, cls):
    s = make() + ql.Placeholder("q") + 1
    terms = s.terms
    assert [type(t) for t in terms] == [cls, ql.Placeholder, ql.NumberLit]
    again = s.terms
    assert again is not terms and again[0] is not terms[0]
    terms[0].set_latex("changed")
    assert "changed" not in s._repr_latex_()
