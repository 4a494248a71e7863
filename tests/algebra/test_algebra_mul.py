import pytest

import quenlith as ql
from algebra_support import add, f, i, mul, pw, shape

a, b, w, x, y, z = (ql.Placeholder(n) for n in "abwxyz")


def with_text(e, text="T"):
    e.set_latex(text)
    return e


@pytest.mark.parametrize(
    "build, expected",
    [
        (lambda: ql.NumberLit(2) * 3, i(6)),
        (lambda: ql.NumberLit(2) * 0.5, f(1.0)),
        (lambda: ql.NumberLit(0.0) * 2.5, f(0.0)),
        (lambda: ql.NumberLit(0.0) * 2, f(0.0)),
        (lambda: ql.NumberLit(2**62) * 2, i(-(2**63))),
        (lambda: ql.NumberLit(-(2**63)) * -1, i(-(2**63))),
        (lambda: x * 2, mul(i(2), "x")),
        (lambda: 2 * x, mul(i(2), "x")),
        (lambda: 2 * (3 * x), mul(i(6), "x")),
        (lambda: (3 * x) * 2, mul(i(6), "x")),
        (lambda: (x * y) * z, mul("x", "y", "z")),
        (lambda: z * (x * y), mul("x", "y", "z")),
        (lambda: (2 * x * y) * (3 * z * w), mul(i(6), "x", "y", "w", "z")),
        (lambda: (x * y) * (3 * z), mul(i(3), "x", "y", "z")),
        (lambda: (2 * x) * (0.5 * y), mul(f(1.0), "x", "y")),
        (lambda: (2 * x) * 0.5, mul(f(1.0), "x")),
        (lambda: (x * y) * (z * w), mul("x", "y", "z", "w")),
        (lambda: x**2 * x**3, pw("x", i(5))),
        (lambda: x**a * x**b, pw("x", add("a", "b"))),
        (lambda: x**2 * x**-2, pw("x", i(0))),
        (lambda: x**2 * y**2, mul(pw("x", i(2)), pw("y", i(2)))),
        (lambda: x**2 * x, mul(pw("x", i(2)), "x")),
        (lambda: (x + 1) ** 2 * (x + 1) ** 0.5, pw(add("x", i(1)), f(2.5))),
        (lambda: (x + y) * 2, mul(i(2), add("x", "y"))),
        (lambda: (x + y) * (x + y), mul(add("x", "y"), add("x", "y"))),
    ],
)
def test_term_orders(build, expected):
    assert shape(build()) == expected


@pytest.mark.parametrize(
    "build, expected",
    [
        (lambda: x * 0.0, i(0)),
        (lambda: x * -0.0, i(0)),
        (lambda: 0 * x, i(0)),
        (lambda: 0.0 * x, i(0)),
        (lambda: (x * y) * 0, i(0)),
        (lambda: x * 1.0, "x"),
        (lambda: 1 * x, "x"),
        (lambda: 1.0 * (x * y), mul("x", "y")),
    ],
)
def test_zero_and_one(build, expected):
    assert shape(build()) == expected


def test_coefficient_one_stays_a_term():
    r = (2 * x) * 0.5
    assert isinstance(r, ql.MulOp)
    assert str(r) == "1 * x"


def test_power_with_a_text_is_never_merged():
    p = with_text(x**2)
    assert shape(p * x**3) == mul(pw("x", i(2)), pw("x", i(3)))
    assert shape(x**3 * p) == mul(pw("x", i(3)), pw("x", i(2)))


def test_power_merge_ignores_texts_of_the_bases():
    tx = with_text(ql.Placeholder("x"))
    assert shape(tx**2 * x**3) == pw("x", i(5))


def test_power_merge_needs_structurally_equal_bases():
    assert shape(ql.Placeholder("x", description="d") ** 2 * x**3) == pw("x", i(5))
    assert shape((x + 1) ** 2 * (1 + x) ** 3) == pw(add("x", i(1)), i(5))
    # term order matters
    assert shape((x + y) ** 2 * (y + x) ** 3) == mul(pw(add("x", "y"), i(2)), pw(add("y", "x"), i(3)))
    # 1 and 1.0 are equal, so the bases are
    assert shape((x + 1) ** 2 * (x + 1.0) ** 3) == pw(add("x", i(1)), i(5))
    # NaN is unequal to itself, so the bases are not
    nan_base = x + float("nan")
    merged = nan_base**2 * nan_base**3
    assert isinstance(merged, ql.MulOp)
    # a NaN bound makes a decision variable unequal to itself too, also one and the same object
    v = ql.IntegerVar("v", lower_bound=float("nan"), upper_bound=1)
    assert isinstance(v**2 * v**3, ql.MulOp)
    u = ql.IntegerVar("u", lower_bound=0.5, upper_bound=1)
    assert shape(u**2 * u**3) == pw("u", i(5))


def test_texts_on_products():
    tx = with_text(ql.Placeholder("x"))
    assert shape(tx * (2 * a)) == mul(i(2), "a", "x")
    assert shape((2 * a) * tx) == mul(i(2), "a", "x")
    p = with_text(2 * a)
    assert shape(p * 3) == mul(i(3), mul(i(2), "a"))
    assert shape(p * y) == mul(mul(i(2), "a"), "y")
    assert shape(y * p) == mul("y", mul(i(2), "a"))


def test_operands_are_unchanged():
    p = 2 * x
    q = p * y
    r = p * 3
    assert shape(p) == mul(i(2), "x")
    assert shape(q) == mul(i(2), "x", "y")
    assert shape(r) == mul(i(6), "x")


def test_product_object_truth_value():
    with pytest.raises(TypeError, match="^Converting MulOp to boolean is unsupported to avoid ambiguity and unexpected behavior.$"):
        bool(x * y)
