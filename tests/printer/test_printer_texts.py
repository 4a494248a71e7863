"""The plain, representation and LaTeX texts of every kind of node."""

import pytest

import quenlith as ql

N = ql.Placeholder("N")
x = ql.Placeholder("x")
y = ql.Placeholder("y")
c = ql.Placeholder("c", ndim=1)
m = ql.Placeholder("m", ndim=2)
i = ql.Element("i", belong_to=N)
b = ql.BinaryVar("b", shape=[N])
PH = "Placeholder(name='{}', ndim={})"
I_REPR = "Element(name='i', belong_to=(NumberLit(value=0), Placeholder(name='N', ndim=0)))"


def latex(e):
    text = e._repr_latex_()
    assert text.startswith("$$\\displaystyle ") and text.endswith("$$")
    return text[len("$$\\displaystyle ") : -2]


TABLE = [
    # (expression, plain, representation, LaTeX)
    (lambda: x, "x", PH.format("x", 0), "x"),
    (lambda: c, "c", PH.format("c", 1), "c"),
    (
        lambda: ql.Placeholder("p1", latex="p", description="d"),
        "p1",
        "Placeholder(name='p1', ndim=0, latex='p', description='d')",
        "p",
    ),
    (lambda: i, "i", I_REPR, "i"),
    (
        lambda: ql.Element("e", belong_to=m, latex="\\epsilon", description="row"),
        "e",
        "Element(name='e', belong_to=Placeholder(name='m', ndim=2), latex='\\epsilon', description='row')",
        "\\epsilon",
    ),
    (
        lambda: ql.Element("f", belong_to=ql.Element("e", belong_to=m)),
        "f",
        "Element(name='f', belong_to=Element(name='e', belong_to=Placeholder(name='m', ndim=2)))",
        "f",
    ),
    (lambda: c[i], "c[i]", PH.format("c", 1) + "[" + I_REPR + "]", "c_{i}"),
    (
        lambda: m[i, x],
        "m[i, x]",
        PH.format("m", 2) + "[" + I_REPR + ", " + PH.format("x", 0) + "]",
        "m_{i, x}",
    ),
    (lambda: b[i], "b[i]", "BinaryVar(name='b', shape=[Placeholder(name='N', ndim=0)])[" + I_REPR + "]", "b_{i}"),
    (
        lambda: m[x**2, 0],
        "m[x ** 2, 0]",
        PH.format("m", 2) + "[" + PH.format("x", 0) + " ** NumberLit(value=2), NumberLit(value=0)]",
        "m_{x^{2}, 0}",
    ),
    (lambda: c.len_at(0), "len(c, 0)", "ArrayLength(array=" + PH.format("c", 1) + ", axis=0)", "\\mathrm{len}\\left(c, 0\\right)"),
    (
        lambda: m.len_at(1, latex="L", description="cols"),
        "len(m, 1)",
        "ArrayLength(array=" + PH.format("m", 2) + ", axis=1, latex='L', description='cols')",
        "L",
    ),
    (lambda: b, "b", "BinaryVar(name='b', shape=[Placeholder(name='N', ndim=0)])", "b"),
    (
        lambda: ql.BinaryVar("z", latex="\\zeta", description="flag"),
        "z",
        "BinaryVar(name='z', shape=[], latex='\\zeta', description='flag')",
        "\\zeta",
    ),
    (
        lambda: ql.IntegerVar("n", lower_bound=0, upper_bound=N),
        "n",
        "IntegerVar(name='n', shape=[], lower_bound=NumberLit(value=0), upper_bound=" + PH.format("N", 0) + ")",
        "n",
    ),
    (
        lambda: ql.ContinuousVar("v", shape=[2], lower_bound=-1.5, upper_bound=c),
        "v",
        "ContinuousVar(name='v', shape=[NumberLit(value=2)], lower_bound=NumberLit(value=-1.5), upper_bound="
        + PH.format("c", 1) + ")",
        "v",
    ),
    (
        lambda: ql.SemiIntegerVar("s", shape=[N], lower_bound=1, upper_bound=c[i] ** 2),
        "s",
        "SemiIntegerVar(name='s', shape=[Placeholder(name='N', ndim=0)], lower_bound=NumberLit(value=1), "
        "upper_bound=" + PH.format("c", 1) + "[" + I_REPR + "] ** NumberLit(value=2))",
        "s",
    ),
    (
        lambda: ql.SemiContinuousVar("w", lower_bound=0, upper_bound=4.5),
        "w",
        "SemiContinuousVar(name='w', shape=[], lower_bound=NumberLit(value=0), upper_bound=NumberLit(value=4.5))",
        "w",
    ),
    (lambda: ql.abs(x), "|x|", "abs(" + PH.format("x", 0) + ")", "\\left| x \\right|"),
    (lambda: ql.ceil(x), "ceil(x)", "ceil(" + PH.format("x", 0) + ")", "\\left\\lceil x \\right\\rceil"),
    (lambda: ql.floor(x), "floor(x)", "floor(" + PH.format("x", 0) + ")", "\\left\\lfloor x \\right\\rfloor"),
    (lambda: ql.ln(x), "ln(x)", "ln(" + PH.format("x", 0) + ")", "\\ln x"),
    (lambda: ql.log10(x), "log10(x)", "log10(" + PH.format("x", 0) + ")", "\\log_{10} x"),
    (lambda: ql.log2(x), "log2(x)", "log2(" + PH.format("x", 0) + ")", "\\log_{2} x"),
    (lambda: x**y, "x ** y", PH.format("x", 0) + " ** " + PH.format("y", 0), "x^{y}"),
    (lambda: x % y, "x % y", PH.format("x", 0) + " % " + PH.format("y", 0), "x \\bmod y"),
    (lambda: ql.min(x, y), "min(x, y)", "min(" + PH.format("x", 0) + ", " + PH.format("y", 0) + ")", "\\min\\left(x, y\\right)"),
    (lambda: ql.max(x, 2), "max(x, 2)", "max(" + PH.format("x", 0) + ", NumberLit(value=2))", "\\max\\left(x, 2\\right)"),
    (
        lambda: ql.sum(i, b[i]),
        "sum(i in [0..N), b[i])",
        "sum(" + I_REPR + ", BinaryVar(name='b', shape=[Placeholder(name='N', ndim=0)])[" + I_REPR + "])",
        "\\sum_{i = 0}^{N - 1} b_{i}",
    ),
    (
        lambda: ql.prod((i, i != 0), c[i]),
        "prod(i in [0..N) s.t. i != 0, c[i])",
        "prod(" + I_REPR + ", " + I_REPR + " != NumberLit(value=0), " + PH.format("c", 1) + "[" + I_REPR + "])",
        "\\prod_{\\substack{i = 0\\\\i \\neq 0}}^{N - 1} c_{i}",
    ),
]


@pytest.mark.parametrize("build, plain, rep, tex", TABLE)
def test_texts(build, plain, rep, tex):
    e = build()
    assert str(e) == plain
    assert repr(e) == rep
    assert latex(e) == tex


def test_subscript_latex_text_and_its_representation():
    s = m[i, 0]
    s.set_latex("S")
    assert latex(s) == "S"
    assert repr(s) == PH.format("m", 2) + "[" + I_REPR + ", NumberLit(value=0)]"
    assert latex(s**2) == "S^{2}"


def test_variable_latex_is_used_inside_its_subscript():
    v = ql.BinaryVar("v", shape=[3], latex="\\nu")
    assert latex(v[i]) == "\\nu_{i}"
    assert str(v[i]) == "v[i]"


def test_array_length_of_a_subscript():
    s = m[i]
    assert str(s.len_at(0)) == "len(m[i], 0)"
    assert latex(s.len_at(0)) == "\\mathrm{len}\\left(m_{i}, 0\\right)"
    assert repr(s.len_at(0)) == "ArrayLength(array=" + PH.format("m", 2) + "[" + I_REPR + "], axis=0)"
