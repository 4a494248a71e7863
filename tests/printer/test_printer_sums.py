"""Sums and products: negative terms take the place of the plus sign, -1 coefficients print as "- "."""

import pytest

import quenlith as ql

x = ql.BinaryVar("x")
y = ql.BinaryVar("y")
p = ql.Placeholder("p")
q = ql.Placeholder("q")
X = "BinaryVar(name='x', shape=[])"
Y = "BinaryVar(name='y', shape=[])"
PP = "Placeholder(name='p', ndim=0)"


def latex(e):
    text = e._repr_latex_()
    assert text.startswith("$$\\displaystyle ") and text.endswith("$$")
    return text[len("$$\\displaystyle ") : -2]


SUMS = [
    # (expression, plain, representation, LaTeX)
    (lambda: x - 3, "x - 3", X + " + NumberLit(value=-3)", "x - 3"),
    (lambda: x - y, "x - y", X + " - " + Y, "x - y"),
    (lambda: -x, "- x", "- " + X, "- x"),
    (lambda: -x + y, "- x + y", "- " + X + " + " + Y, "- x + y"),
    (
        lambda: 2 * x - 3 * y,
        "2 * x - 3 * y",
        "NumberLit(value=2) * " + X + " + NumberLit(value=-3) * " + Y,
        "2 \\cdot x - 3 \\cdot y",
    ),
    (lambda: x - 2.5, "x - 2.5", X + " + NumberLit(value=-2.5)", "x - 2.5"),
    (
        lambda: x + 2.5 * y - 1.5 * p,
        "x + 2.5 * y - 1.5 * p",
        X + " + NumberLit(value=2.5) * " + Y + " + NumberLit(value=-1.5) * " + PP,
        "x + 2.5 \\cdot y - 1.5 \\cdot p",
    ),
    (lambda: -x - y - 1, "- x - y - 1", "- " + X + " - " + Y + " + NumberLit(value=-1)", "- x - y - 1"),
    (lambda: 1 - x, "- x + 1", "- " + X + " + NumberLit(value=1)", "- x + 1"),
    (lambda: x - 1.0 * y, "x - y", X + " - " + Y, "x - y"),
    (
        lambda: x - 2 * p * q,
        "x - 2 * p * q",
        X + " + NumberLit(value=-2) * " + PP + " * Placeholder(name='q', ndim=0)",
        "x - 2 \\cdot p \\cdot q",
    ),
    (lambda: x - p**2, "x - p ** 2", X + " - " + PP + " ** NumberLit(value=2)", "x - p^{2}"),
    (
        lambda: x - 2 * (p % 3),
        "x - 2 * (p % 3)",
        X + " + NumberLit(value=-2) * (" + PP + " % NumberLit(value=3))",
        "x - 2 \\cdot \\left(p \\bmod 3\\right)",
    ),
    (lambda: -(x**2), "- x ** 2", "- " + X + " ** NumberLit(value=2)", "- x^{2}"),
    (lambda: x / 2, "x * 2 ** -1", X + " * NumberLit(value=2) ** NumberLit(value=-1)", "x \\cdot 2^{(-1)}"),
    (lambda: p / q, "p * q ** -1", PP + " * Placeholder(name='q', ndim=0) ** NumberLit(value=-1)", "p \\cdot q^{(-1)}"),
    (lambda: x + (-0.5) * (p + q), "x - 0.5 * (p + q)", None, "x - 0.5 \\cdot \\left(p + q\\right)"),
]


@pytest.mark.parametrize("build, plain, rep, tex", SUMS)
def test_sum_texts(build, plain, rep, tex):
    e = build()
    assert str(e) == plain
    if rep is not None:
        assert repr(e) == rep
    assert latex(e) == tex


def test_term_with_user_latex_is_written_bare_in_latex():
    t = -p
    t.set_latex("T")
    s = x + t
    assert latex(s) == "x + T"
    assert str(s) == "x - p"
    u = p + q
    u.set_latex("U")
    assert latex(2 * u) == "2 \\cdot U"
    assert str(2 * u) == "2 * (p + q)"


def test_sum_built_term_by_term():
    s = 0
    for k in range(1, 6):
        s = s + k * ql.Placeholder(f"a{k}") if k % 2 else s - k * ql.Placeholder(f"a{k}")
    assert str(s) == "a1 - 2 * a2 + 3 * a3 - 4 * a4 + 5 * a5"
    assert latex(s) == "a1 - 2 \\cdot a2 + 3 \\cdot a3 - 4 \\cdot a4 + 5 \\cdot a5"


def test_negative_coefficient_of_minus_one_as_float():
    e = -1.0 * p
    assert str(e) == "- p"
    assert repr(e) == "- " + PP
    assert str(x + e) == "x - p"
