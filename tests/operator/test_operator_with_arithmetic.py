"""Operator behaviour that involves number literals, sums and products."""
import pytest

import quenlith as ql


@pytest.fixture
def sym():
    a = ql.Placeholder("a")
    b = ql.Placeholder("b")
    x = ql.BinaryVar("x", shape=[10])
    y = ql.BinaryVar("y")
    i = ql.Element("i", belong_to=10)
    return a, b, x, y, i


@pytest.mark.parametrize("fn", ["abs", "ceil", "floor", "ln", "log10", "log2"])
def test_operator_unary_refuses_sums_and_products_with_decision_variables(fn, sym):
    a, b, x, y, i = sym
    for operand in (y + 1, a * y, 2 * x[i] + a, a - y, y / 2):
        with pytest.raises(ql.ModelingError, match="^the operand of the unary op contains a decision variable$"):
            getattr(ql, fn)(operand)


def test_operator_unary_keeps_literals(sym):
    node = ql.abs(-3)
    assert type(node.operand) is ql.NumberLit
    assert node.operand.value == -3 and node.operand.dtype == ql.DataType.INTEGER
    assert ql.abs(2.5).operand.dtype == ql.DataType.FLOAT
    assert ql.ln(0).operand.value == 0
    assert ql.log2(-1).operand.value == -1
    assert ql.abs(True).operand.value == 1
    assert ql.abs(2**63).operand.dtype == ql.DataType.FLOAT


@pytest.mark.parametrize("fn, head", [("ln", r"\ln "), ("log10", r"\log_{10} "), ("log2", r"\log_{2} ")])
def test_operator_logs_of_sums_and_products(fn, head, sym):
    a, b, *_ = sym
    f = getattr(ql, fn)
    total = a + 1
    assert f(total)._repr_latex_() == "$$\\displaystyle " + head + r"\left(" + total._repr_latex_()[16:-2] + r"\right)$$"
    assert str(f(total)) == f"{fn}({total})"
    product = a * b
    assert f(product)._repr_latex_() == "$$\\displaystyle " + head + r"\left(" + product._repr_latex_()[16:-2] + r"\right)$$"
    # Absolute value, ceiling and floor never add parentheses.
    assert ql.abs(total)._repr_latex_() == r"$$\displaystyle \left| " + total._repr_latex_()[16:-2] + r" \right|$$"
    total.set_latex("S")
    assert f(total)._repr_latex_() == "$$\\displaystyle " + head + "S$$"


@pytest.mark.parametrize("fn, cls", [("min", "MinOp"), ("max", "MaxOp")])
def test_operator_min_max_keep_literals_separate(fn, cls, sym):
    a, b, x, y, i = sym
    node = getattr(ql, fn)(1, 2)
    assert [t.value for t in node.terms] == [1, 2]
    assert str(node) == f"{fn}(1, 2)"
    mixed = getattr(ql, fn)(a + 1, 2.5, a)
    assert [type(t) for t in mixed.terms] == [ql.AddOp, ql.NumberLit, ql.Placeholder]
    with pytest.raises(ql.ModelingError, match="^the 0-th term contains a decision variable$"):
        getattr(ql, fn)(y + 1, y)
    # In a sum the minimum stays one whole term.
    total = node + a
    assert type(total) is ql.AddOp
    assert any(type(t) is getattr(ql, cls) for t in total.terms)


@pytest.mark.parametrize("fn", ["sum", "prod"])
def test_operator_reduction_over_literals_and_sums(fn, sym):
    a, b, x, y, i = sym
    f = getattr(ql, fn)
    node = f(i, 5)
    assert type(node.operand) is ql.NumberLit and node.operand.value == 5
    assert type(f(i, 2 * x[i] + a).operand) is ql.AddOp
    with pytest.raises(ql.ModelingError, match="^the condition expression contains a decision variable$"):
        f((i, x[i] + 1 >= 2), a)
    assert type(f(i, x[i]).index) is ql.Element
