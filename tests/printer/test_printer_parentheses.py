"""Where the printer puts parentheses: one rule for the plain, representation and LaTeX forms."""

import pytest

import quenlith as ql

x = ql.Placeholder("x")
y = ql.Placeholder("y")
z = ql.Placeholder("z")


def latex(e):
    text = e._repr_latex_()
    assert text.startswith("$$\\displaystyle ") and text.endswith("$$")
    return text[len("$$\\displaystyle ") : -2]


POWER_MODULO = [
    # (expression, plain, LaTeX)
    (lambda: x**2, "x ** 2", "x^{2}"),
    (lambda: x ** (y**2), "x ** (y ** 2)", "x^{y^{2}}"),
    (lambda: (x**y) ** 2, "(x ** y) ** 2", "\\left(x^{y}\\right)^{2}"),
    (lambda: x % (y**2), "x % y ** 2", "x \\bmod y^{2}"),
    (lambda: (x**2) % y, "x ** 2 % y", "x^{2} \\bmod y"),
    (lambda: (x % y) % z, "(x % y) % z", "\\left(x \\bmod y\\right) \\bmod z"),
    (lambda: x % (y % z), "x % (y % z)", "x \\bmod \\left(y \\bmod z\\right)"),
    (lambda: (x % y) ** z, "(x % y) ** z", "\\left(x \\bmod y\\right)^{z}"),
    (lambda: x ** (y % z), "x ** (y % z)", "x^{y \\bmod z}"),
    (lambda: x**-1, "x ** -1", "x^{(-1)}"),
    (lambda: pow(x, 2, 3), "x ** 2 % 3", "x^{2} \\bmod 3"),
]


@pytest.mark.parametrize("build, plain, tex", POWER_MODULO)
def test_power_and_modulo(build, plain, tex):
    e = build()
    assert str(e) == plain
    assert latex(e) == tex


def test_representation_uses_the_same_rule():
    e = x ** (y**2)
    assert repr(e) == (
        "Placeholder(name='x', ndim=0) ** "
        "(Placeholder(name='y', ndim=0) ** NumberLit(value=2))"
    )
    assert repr(x % (y**2)) == (
        "Placeholder(name='x', ndim=0) % Placeholder(name='y', ndim=0) ** NumberLit(value=2)"
    )


@pytest.mark.parametrize(
    "build, own, quoted",
    [
        (lambda: x**2, "x ** 2", "(x ** 2)"),
        (lambda: x % 2, "x % 2", "(x % 2)"),
        (lambda: x + y, "x + y", "x + y"),
        (lambda: x * y**2, "x * y ** 2", "x * y ** 2"),
    ],
)
def test_a_quoted_root_power_or_modulo_is_enclosed(build, own, quoted):
    # A subscript quoted in a message renders each subscript on its own, so that a root power or
    # modulo is compared with itself and enclosed; the class's own text never encloses its node.
    e = build()
    assert str(e) == own
    c = ql.Placeholder("c", ndim=2)
    s = c[e]
    assert str(s) == f"c[{own}]"
    with pytest.raises(ql.ModelingError) as info:
        s + 1
    assert str(info.value) == (
        f"the dimensionality of the subscripted variable `c[{quoted}]` must be zero, but actually 1"
    )


def test_a_range_end_is_rendered_on_its_own():
    N = ql.Placeholder("N")
    i = ql.Element("i", belong_to=(0, N**2))
    assert str(i.belong_to) == "[0..(N ** 2))"
    assert repr(i.belong_to) == (
        "(NumberLit(value=0), (Placeholder(name='N', ndim=0) ** NumberLit(value=2)))"
    )
    # Inside the element's own representation the ends stand under the element: no parentheses.
    assert repr(i) == (
        "Element(name='i', belong_to=(NumberLit(value=0), Placeholder(name='N', ndim=0) ** NumberLit(value=2)))"
    )


SUM_PRODUCT = [
    # (expression, plain, LaTeX)
    (lambda: (x + y) * z, "(x + y) * z", "\\left(x + y\\right) \\cdot z"),
    (lambda: x + y * z, "x + y * z", "x + y \\cdot z"),
    (lambda: (x * y) ** 2, "(x * y) ** 2", "\\left(x \\cdot y\\right)^{2}"),
    (lambda: (x + y) ** 2, "(x + y) ** 2", "\\left(x + y\\right)^{2}"),
    (lambda: x ** (y + 1), "x ** (y + 1)", "x^{y + 1}"),
    (lambda: (x + y) % z, "(x + y) % z", "\\left(x + y\\right) \\bmod z"),
    (lambda: (x * y) % z, "(x * y) % z", "\\left(x \\cdot y\\right) \\bmod z"),
    (lambda: x * (y % z), "x * (y % z)", "x \\cdot \\left(y \\bmod z\\right)"),
    (lambda: x * y**2, "x * y ** 2", "x \\cdot y^{2}"),
    (lambda: x + y % z, "x + y % z", "x + y \\bmod z"),
    (lambda: ql.floor(x + 1), "floor(x + 1)", "\\left\\lfloor x + 1 \\right\\rfloor"),
    (lambda: ql.abs(x * y), "|x * y|", "\\left| x \\cdot y \\right|"),
    (lambda: ql.ln(x + 1), "ln(x + 1)", "\\ln \\left(x + 1\\right)"),
    (lambda: ql.log2(2 * x), "log2(2 * x)", "\\log_{2} \\left(2 \\cdot x\\right)"),
    (lambda: ql.min(x + 1, y), "min(x + 1, y)", "\\min\\left(x + 1, y\\right)"),
    (lambda: ql.max(x * y, y**2), "max(x * y, y ** 2)", "\\max\\left(x \\cdot y, y^{2}\\right)"),
    (lambda: ql.min(x, y) ** 2, "min(x, y) ** 2", "\\min\\left(x, y\\right)^{2}"),
    (lambda: (x + 1) * ql.min(x, y), "(x + 1) * min(x, y)", "\\left(x + 1\\right) \\cdot \\min\\left(x, y\\right)"),
]


@pytest.mark.parametrize("build, plain, tex", SUM_PRODUCT)
def test_sums_and_products(build, plain, tex):
    e = build()
    assert str(e) == plain
    assert latex(e) == tex


def test_child_with_user_latex_is_never_parenthesised():
    s = x + y
    s.set_latex("S")
    assert latex(s * z) == "S \\cdot z"
    assert str(s * z) == "(x + y) * z"
    assert latex(s**2) == "S^{2}"
    assert latex(ql.ln(s)) == "\\ln S"


def test_reduction_operand_and_bounds():
    N = ql.Placeholder("N")
    a = ql.Placeholder("a")
    c = ql.Placeholder("c", ndim=1)
    i = ql.Element("i", belong_to=N)
    assert str(ql.sum(i, c[i] + 1)) == "sum(i in [0..N), (c[i] + 1))"
    assert latex(ql.sum(i, c[i] + 1)) == "\\sum_{i = 0}^{N - 1} \\left(c_{i} + 1\\right)"
    assert latex(ql.sum(i, 2 * c[i])) == "\\sum_{i = 0}^{N - 1} 2 \\cdot c_{i}"
    k = ql.Element("k", belong_to=(a + 1, N))
    assert str(ql.sum(k, x)) == "sum(k in [a + 1..N), x)"
    assert latex(ql.sum(k, x)) == "\\sum_{k = \\left(a + 1\\right)}^{N - 1} x"
    # The index element is written by its writer under the reduction, so its range's ends are
    # compared with the reduction in the representation too.
    assert repr(ql.sum(k, x)) == (
        "sum(Element(name='k', belong_to=((Placeholder(name='a', ndim=0) + NumberLit(value=1)), "
        "Placeholder(name='N', ndim=0))), Placeholder(name='x', ndim=0))"
    )
    assert latex(ql.sum((i, i + 1 != N), x)) == "\\sum_{\\substack{i = 0\\\\\\left(i + 1\\right) \\neq N}}^{N - 1} x"
    assert latex(ql.prod(ql.Element("j", belong_to=10), x)) == "\\prod_{j = 0}^{9} x"
    assert latex(ql.sum(ql.Element("j", belong_to=(2, N + 3)), x)) == "\\sum_{j = 2}^{N + 2} x"
    assert str(ql.sum(i, x) * y) == "sum(i in [0..N), x) * y"
    assert str(ql.sum(i, x) + 2) == "sum(i in [0..N), x) + 2"
    assert str(ql.sum(i, x) ** 2) == "(sum(i in [0..N), x)) ** 2"
