"""sum and prod: index forms, nesting, condition checks at every level, getters."""
import pytest

import quenlith as ql

FUNCTIONS = [("sum", "SumOp"), ("prod", "ProdOp")]


@pytest.fixture
def sym():
    N = ql.Placeholder("N")
    a = ql.Placeholder("a", ndim=1)
    m = ql.Placeholder("m", ndim=2)
    x = ql.BinaryVar("x", shape=[N])
    i = ql.Element("i", belong_to=N)
    j = ql.Element("j", belong_to=(0, N))
    k = ql.Element("k", belong_to=10)
    return N, a, m, x, i, j, k


def levels(node):
    """(class, index name, condition text or None) of each level of a chain, outermost first."""
    out = []
    while type(node) in (ql.SumOp, ql.ProdOp):
        cond = node.condition
        out.append((type(node).__name__, node.index.name, None if cond is None else str(cond)))
        node = node.operand
    return out, node


@pytest.mark.parametrize("fn, cls", FUNCTIONS)
def test_operator_reduction_single_element(fn, cls, sym):
    N, a, m, x, i, j, k = sym
    node = getattr(ql, fn)(i, a[i])
    assert type(node) is getattr(ql, cls)
    assert type(node.index) is ql.Element
    assert repr(node.index) == repr(i)
    assert node.condition is None
    assert type(node.operand) is ql.Subscript
    assert str(node.operand) == "a[i]"
    assert node.index is not node.index
    assert node.operand is not node.operand


@pytest.mark.parametrize("fn, cls", FUNCTIONS)
def test_operator_reduction_conditional_index(fn, cls, sym):
    N, a, m, x, i, j, k = sym
    node = getattr(ql, fn)((i, i != N), a[i])
    assert type(node.condition) is ql.NotEqualOp
    assert str(node.condition) == "i != N"
    logical = getattr(ql, fn)((i, (i != N) & (a[i] >= N)), a[i])
    assert type(logical.condition) is ql.AndOp
    # A tuple subclass counts as a conditional index too.
    class Pair(tuple):
        pass
    assert type(getattr(ql, fn)(Pair((i, i < N)), a[i]).condition) is ql.LessThanOp


@pytest.mark.parametrize("fn, cls", FUNCTIONS)
def test_operator_reduction_sequences_nest(fn, cls, sym):
    N, a, m, x, i, j, k = sym
    f = getattr(ql, fn)
    expected = [(cls, "i", None), (cls, "j", None)]
    for index in ([i, j], (i, j)):
        chain, inner = levels(f(index, m[i, j]))
        assert chain == expected
        assert str(inner) == "m[i, j]"
    chain, _ = levels(f([i, (j, j != i)], m[i, j]))
    assert chain == [(cls, "i", None), (cls, "j", "j != i")]
    chain, _ = levels(f([(i, i != N), j, (k, k < j)], m[i, j]))
    assert chain == [(cls, "i", "i != N"), (cls, "j", None), (cls, "k", "k < j")]
    # The same element may index two levels; nothing is checked across items.
    chain, _ = levels(f([i, i], a[i]))
    assert chain == [(cls, "i", None), (cls, "i", None)]
    # Any iterable sequence of items works, a one-item list included.
    chain, _ = levels(f([i], a[i]))
    assert chain == [(cls, "i", None)]


@pytest.mark.parametrize("fn", ["sum", "prod"])
def test_operator_reduction_operand_may_hold_decision_variables(fn, sym):
    N, a, m, x, i, j, k = sym
    f = getattr(ql, fn)
    assert str(f(i, x[i]).operand) == "x[i]"
    assert type(f(i, N).operand) is ql.Placeholder
    assert type(f(ql.Element("e", belong_to=m), N).index) is ql.Element
    assert f(ql.Element("e", belong_to=m), N).index.ndim == 1


@pytest.mark.parametrize("fn", ["sum", "prod"])
def test_operator_reduction_condition_with_decision_variable(fn, sym):
    N, a, m, x, i, j, k = sym
    f = getattr(ql, fn)
    y = ql.IntegerVar("y", lower_bound=0, upper_bound=N)
    bad = [x[i] == 1, N <= y, (i != 0) & (x[i] == 0), (i != 0) | ((j != 0) ^ (y > N)),
           ql.sum(j, x[j]) >= 1]
    for cond in bad:
        for index in ((i, cond), [(i, cond), j], [i, (j, cond)], [i, (j, j != i), (k, cond)]):
            with pytest.raises(ql.ModelingError) as info:
                f(index, a[i])
            assert str(info.value) == "the condition expression contains a decision variable"
    # Decision variables hidden under a unary node or in a subscript do not count.
    assert type(f((i, ql.abs(N) >= a[i]), x[i])) is getattr(ql, fn.capitalize() + "Op")


@pytest.mark.parametrize("fn", ["sum", "prod"])
@pytest.mark.parametrize(
    "make_index",
    [
        lambda i, j, N: "i",
        lambda i, j, N: (i, None),
        lambda i, j, N: (i, 1),
        lambda i, j, N: (i, j != N, N),
        lambda i, j, N: [i, "j"],
        lambda i, j, N: [i, (j, None)],
        lambda i, j, N: [(i, j != N, i)],
        lambda i, j, N: (N, i != N),
        lambda i, j, N: N,
        lambda i, j, N: i != N,
        lambda i, j, N: {"i": i},
    ],
)
def test_operator_reduction_bad_index_forms(fn, make_index, sym):
    N, a, m, x, i, j, k = sym
    with pytest.raises(TypeError) as info:
        getattr(ql, fn)(make_index(i, j, N), a[i])
    assert type(info.value) is TypeError
    assert str(info.value).startswith("argument 'index': failed to extract enum Index ('Single | Sequence')")


def test_operator_reduction_index_error_names_reasons(sym):
    N, a, m, x, i, j, k = sym
    with pytest.raises(TypeError) as info:
        ql.sum((i, None), a[i])
    text = str(info.value)
    assert "failed to convert into a conditional expression." in text
    with pytest.raises(TypeError) as info:
        ql.sum((i, j, N), a[i])
    assert "expected tuple of length 2, but got tuple of length 3" in str(info.value)


@pytest.mark.parametrize("fn", ["sum", "prod"])
def test_operator_reduction_bad_operand(fn, sym):
    N, a, m, x, i, j, k = sym
    f = getattr(ql, fn)
    for operand in ("x", None, a, x, i != 2):
        with pytest.raises(TypeError) as info:
            f(i, operand)
        assert str(info.value) == "argument 'operand': failed to convert into expression."
    with pytest.raises(ql.ModelingError) as info:
        f(i, x[:])
    assert str(info.value).startswith("dummy indexed BinaryVar with name 'x'")
    # The index is converted first.
    with pytest.raises(TypeError, match="^argument 'index'"):
        f("i", "x")


@pytest.mark.parametrize("fn", ["sum", "prod"])
def test_operator_reduction_keywords(fn, sym):
    N, a, m, x, i, j, k = sym
    node = getattr(ql, fn)(operand=a[i], index=[i, j])
    chain, _ = levels(node)
    assert [name for _, name, _ in chain] == ["i", "j"]


@pytest.mark.parametrize("fn, cls", FUNCTIONS)
def test_operator_reduction_members(fn, cls, sym):
    N, a, m, x, i, j, k = sym
    node = getattr(ql, fn)(i, a[i])
    with pytest.raises(TypeError) as info:
        bool(node)
    assert str(info.value) == f"Converting {cls} to boolean is unsupported to avoid ambiguity and unexpected behavior."
    generated = node._repr_latex_()
    node.set_latex("S")
    assert node._repr_latex_() == r"$$\displaystyle S$$"
    node.set_latex(None)
    assert node._repr_latex_() == generated
    assert type(node <= N) is ql.LessThanEqualOp
    assert type(node ** 2) is ql.PowOp
    # A reduction is an expression and may be the operand of another one.
    outer = getattr(ql, fn)(j, node)
    chain, _ = levels(outer)
    assert chain == [(cls, "j", None), (cls, "i", None)]


def test_operator_reduction_texts(sym):
    N, a, m, x, i, j, k = sym
    node = ql.sum((i, i != j), a[i])
    assert str(node) == "sum(i in [0..N) s.t. i != j, a[i])"
    assert ql.prod(k, a[k])._repr_latex_() == r"$$\displaystyle \prod_{k = 0}^{9} a_{k}$$"


def test_operator_reduction_long_index_list(sym):
    N, a, m, x, i, j, k = sym
    elements = [ql.Element(f"e{n}", belong_to=3) for n in range(3000)]
    node = ql.sum(elements, N)
    assert type(node) is ql.SumOp
    assert node.index.name == "e0"
    assert node.operand.index.name == "e1"
