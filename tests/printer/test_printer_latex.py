"""LaTeX of powers, unary functions and reductions, and the parentheses they imply."""

import pytest

import quenlith as ql

N = ql.Placeholder("N")
M = ql.Placeholder("M")
x = ql.Placeholder("x")
y = ql.Placeholder("y")
a = ql.Placeholder("a")
c = ql.Placeholder("c", ndim=1)
m = ql.Placeholder("m", ndim=2)
i = ql.Element("i", belong_to=N)
j = ql.Element("j", belong_to=M)


def latex(e):
    text = e._repr_latex_()
    assert text.startswith("$$\\displaystyle ") and text.endswith("$$")
    return text[len("$$\\displaystyle ") : -2]


UNARY = [
    # Logarithms enclose a power, modulo or reduction operand in LaTeX only; the other unary nodes
    # and every plain form rely on their own delimiters.
    (lambda: ql.ln(x**2), "ln(x ** 2)", "\\ln \\left(x^{2}\\right)"),
    (lambda: ql.log10(x % 2), "log10(x % 2)", "\\log_{10} \\left(x \\bmod 2\\right)"),
    (lambda: ql.log2(ql.sum(i, c[i])), "log2(sum(i in [0..N), c[i]))", "\\log_{2} \\left(\\sum_{i = 0}^{N - 1} c_{i}\\right)"),
    (lambda: ql.ln(ql.min(x, y)), "ln(min(x, y))", "\\ln \\min\\left(x, y\\right)"),
    (lambda: ql.log2(ql.abs(x)), "log2(|x|)", "\\log_{2} \\left| x \\right|"),
    (lambda: ql.abs(x**2), "|x ** 2|", "\\left| x^{2} \\right|"),
    (lambda: ql.floor(x % 2), "floor(x % 2)", "\\left\\lfloor x \\bmod 2 \\right\\rfloor"),
    (lambda: ql.ceil(ql.sum(i, c[i])), "ceil(sum(i in [0..N), c[i]))", "\\left\\lceil \\sum_{i = 0}^{N - 1} c_{i} \\right\\rceil"),
    (lambda: ql.ln(x) ** 2, "ln(x) ** 2", "\\left(\\ln x\\right)^{2}"),
    (lambda: ql.abs(x) % 3, "|x| % 3", "\\left| x \\right| \\bmod 3"),
]


@pytest.mark.parametrize("build, plain, tex", UNARY)
def test_unary(build, plain, tex):
    e = build()
    assert str(e) == plain
    assert latex(e) == tex


def test_exponent_is_never_parenthesised_in_latex():
    assert latex(x ** (y % 2)) == "x^{y \\bmod 2}"
    assert str(x ** (y % 2)) == "x ** (y % 2)"
    assert latex(x ** ql.sum(i, c[i])) == "x^{\\sum_{i = 0}^{N - 1} c_{i}}"
    assert str(x ** ql.sum(i, c[i])) == "x ** (sum(i in [0..N), c[i]))"


def test_negative_literal_exponent_is_parenthesised():
    assert latex(x**-2) == "x^{(-2)}"
    assert latex(x**-0.5) == "x^{(-0.5)}"
    assert latex((-2) ** x) == "(-2)^{x}"


REDUCTIONS = [
    (lambda: ql.sum(i, x**2), "sum(i in [0..N), (x ** 2))", "\\sum_{i = 0}^{N - 1} \\left(x^{2}\\right)"),
    (lambda: ql.sum(i, x % 2), "sum(i in [0..N), (x % 2))", "\\sum_{i = 0}^{N - 1} \\left(x \\bmod 2\\right)"),
    (lambda: ql.sum(i, ql.prod(j, x)), "sum(i in [0..N), prod(j in [0..M), x))", "\\sum_{i = 0}^{N - 1} \\prod_{j = 0}^{M - 1} x"),
    (lambda: ql.sum(i, ql.min(x, y)), "sum(i in [0..N), min(x, y))", "\\sum_{i = 0}^{N - 1} \\min\\left(x, y\\right)"),
    (
        lambda: ql.sum((i, i % 2 == 0), c[i]),
        "sum(i in [0..N) s.t. (i % 2) == 0, c[i])",
        "\\sum_{\\substack{i = 0\\\\\\left(i \\bmod 2\\right) = 0}}^{N - 1} c_{i}",
    ),
    (
        lambda: ql.sum((i, (i != 0) & (i < x**2)), c[i]),
        "sum(i in [0..N) s.t. i != 0 and i < (x ** 2), c[i])",
        "\\sum_{\\substack{i = 0\\\\i \\neq 0 \\land i < \\left(x^{2}\\right)}}^{N - 1} c_{i}",
    ),
    (
        lambda: ql.sum(ql.Element("k", belong_to=(a**2, N)), x),
        "sum(k in [(a ** 2)..N), x)",
        "\\sum_{k = \\left(a^{2}\\right)}^{N - 1} x",
    ),
    (
        lambda: ql.sum(ql.Element("k", belong_to=N**2), x),
        "sum(k in [0..(N ** 2)), x)",
        "\\sum_{k = 0}^{N^{2} - 1} x",
    ),
    (
        lambda: ql.sum(ql.Element("k", belong_to=ql.Placeholder("V", ndim=1, latex="\\mathcal{V}")), x),
        "sum(k in V, x)",
        "\\sum_{k \\in V} x",
    ),
    (
        lambda: ql.sum(ql.Element("k", belong_to=m[x]), x),
        "sum(k in m[x], x)",
        "\\sum_{k \\in m_{x}} x",
    ),
    (
        lambda: ql.sum(ql.Element("f", belong_to=ql.Element("e", belong_to=m)), x),
        "sum(f in e, x)",
        "\\sum_{f \\in e} x",
    ),
    (
        lambda: ql.prod((ql.Element("k", belong_to=c), ql.Element("k", belong_to=c) != 1), x),
        "prod(k in c s.t. k != 1, x)",
        "\\prod_{\\substack{k \\in c\\\\k \\neq 1}} x",
    ),
    (
        lambda: ql.sum(ql.Element("i", belong_to=N, latex="\\iota"), x),
        "sum(i in [0..N), x)",
        "\\sum_{\\iota = 0}^{N - 1} x",
    ),
]


@pytest.mark.parametrize("build, plain, tex", REDUCTIONS)
def test_reductions(build, plain, tex):
    e = build()
    assert str(e) == plain
    assert latex(e) == tex


def test_reduction_inside_power_and_modulo():
    s = ql.sum(i, c[i])
    assert str(s**2) == "(sum(i in [0..N), c[i])) ** 2"
    assert latex(s**2) == "\\left(\\sum_{i = 0}^{N - 1} c_{i}\\right)^{2}"
    assert str(s % 2) == "sum(i in [0..N), c[i]) % 2"


def test_reduction_condition_latex_is_not_used():
    cond = i != 0
    cond.set_latex("C")
    assert latex(ql.sum((i, cond), c[i])) == "\\sum_{\\substack{i = 0\\\\i \\neq 0}}^{N - 1} c_{i}"


def test_reduction_user_latex():
    s = ql.sum(i, c[i])
    s.set_latex("S")
    assert latex(s) == "S"
    assert latex(s**2) == "S^{2}"
    assert str(s) == "sum(i in [0..N), c[i])"
