"""Number literals: texts in the three forms, an unframed LaTeX text (framed for an infinity, a math
macro that only math mode sets) and no set_latex."""

import pytest

import quenlith as ql
from latex_support import compile_latex, has_pdflatex

# value, plain text, the display of _repr_latex_
NUMBER_TEXTS = [
    (2, "2", "2"),
    (-3, "-3", "(-3)"),
    (2.0, "2", "2"),
    (2.5, "2.5", "2.5"),
    (-2.5, "-2.5", "(-2.5)"),
    (-0.0, "-0", "(-0)"),
    (1e-7, "0.0000001", "0.0000001"),
    (float("nan"), "NaN", "NaN"),
    (float("inf"), "inf", "$$\\displaystyle \\infty$$"),
    (float("-inf"), "-inf", "$$\\displaystyle (-\\infty)$$"),
    (-(2**63), "-9223372036854775808", "(-9223372036854775808)"),
]


@pytest.mark.parametrize("value, plain, display", NUMBER_TEXTS)
def test_number_texts(value, plain, display):
    n = ql.NumberLit(value)
    assert str(n) == plain
    assert repr(n) == f"NumberLit(value={plain})"
    assert n._repr_latex_() == display


@pytest.mark.skipif(not has_pdflatex(), reason="pdflatex is not installed")
def test_number_displays_compile_as_a_notebook_export_writes_them():
    # A LaTeX export of a notebook writes each display into the document as it stands.
    status, pdf, errors = compile_latex([ql.NumberLit(value)._repr_latex_() for value, _, _ in NUMBER_TEXTS])
    assert errors == [] and status == 0 and pdf


def test_number_has_no_set_latex():
    n = ql.NumberLit(1)
    assert not hasattr(n, "set_latex")
    with pytest.raises(AttributeError):
        n.set_latex("one")
    assert ql.NumberLit._repr_latex_.__text_signature__ == "($self)"


def test_negative_literal_inside_expressions():
    p = ql.Placeholder("p")
    assert (p ** ql.NumberLit(-3))._repr_latex_() == "$$\\displaystyle p^{(-3)}$$"
    assert (ql.NumberLit(-3) ** p)._repr_latex_() == "$$\\displaystyle (-3)^{p}$$"
    assert str(ql.NumberLit(-3) ** p) == "-3 ** p"
    assert repr(p % -2) == "Placeholder(name='p', ndim=0) % NumberLit(value=-2)"


def test_number_slots():
    n = ql.NumberLit(2)
    assert repr(n + 3) == "NumberLit(value=5)"
    assert type(3 - n) is ql.NumberLit and str(3 - n) == "1"
    assert str(ql.NumberLit(4) / 2) == "4 * 2 ** -1"
    assert type(n**3) is ql.PowOp
    assert type(n % 3) is ql.ModOp
    assert type(-n) is ql.NumberLit and str(-n) == "-2"
    c = n == 2
    assert type(c) is ql.EqualOp
    assert str(c) == "2 == 2"
    with pytest.raises(TypeError) as info:
        bool(n)
    assert str(info.value) == (
        "Converting NumberLit to boolean is unsupported to avoid ambiguity and unexpected behavior."
    )
    with pytest.raises(TypeError, match="unhashable"):
        hash(n)


INF = float("inf")


# An infinite float literal is "\infty" in LaTeX (parenthesised when negative, as any negative
# literal); the plain and representation texts keep "inf".
@pytest.mark.parametrize(
    "make, plain, latex",
    [
        (lambda a: a + INF, "a + inf", r"a + \infty"),
        (lambda a: a - INF, "a - inf", r"a - \infty"),
        (lambda a: INF * a, "inf * a", r"\infty \cdot a"),
        (lambda a: -INF * a, "-inf * a", r"(-\infty) \cdot a"),
        (lambda a: 1 - INF * a, "- inf * a + 1", r"- \infty \cdot a + 1"),
        (lambda a: a ** -INF, "a ** -inf", r"a^{(-\infty)}"),
        (lambda a: ql.min(a, -INF), "min(a, -inf)", r"\min\left(a, (-\infty)\right)"),
        (lambda a: a <= INF, "a <= inf", r"a \leq \infty"),
    ],
)
def test_infinity_in_expressions(make, plain, latex):
    e = make(ql.Placeholder("a"))
    assert str(e) == plain
    assert "inf" in repr(e) and "infty" not in repr(e)
    assert e._repr_latex_() == "$$\\displaystyle " + latex + "$$"
