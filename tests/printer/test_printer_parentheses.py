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


def test_a_quoted_root_power_is_enclosed():
    # A subscript quoted in a message renders each subscript on its own, so a power is enclosed.
    c = ql.Placeholder("c", ndim=2)
    s = c[x**2]
    assert str(s) == "c[x ** 2]"
    with pytest.raises(ql.ModelingError) as info:
        s + 1
    assert str(info.value) == (
        "the dimensionality of the subscripted variable `c[(x ** 2)]` must be zero, but actually 1"
    )


def test_a_range_end_is_rendered_on_its_own():
    N = ql.Placeholder("N")
    i = ql.Element("i", belong_to=(0, N**2))
    assert str(i.belong_to) == "[0..(N ** 2))"
