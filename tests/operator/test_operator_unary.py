"""The six unary functions: operand checks, getters, texts."""
import builtins

import pytest

import quenlith as ql

FUNCTIONS = [("abs", "AbsOp"), ("ceil", "CeilOp"), ("floor", "FloorOp"),
             ("ln", "LnOp"), ("log10", "Log10Op"), ("log2", "Log2Op")]
NAMES = [fn for fn, _ in FUNCTIONS]


@pytest.fixture
def sym():
    a = ql.Placeholder("a")
    b = ql.Placeholder("b")
    x = ql.BinaryVar("x", shape=[10])
    y = ql.ContinuousVar("y", lower_bound=0, upper_bound=a)
    i = ql.Element("i", belong_to=10)
    return a, b, x, y, i


@pytest.mark.parametrize("fn", NAMES)
def test_operator_unary_refuses_decision_variables(fn, sym):
    a, b, x, y, i = sym
    f = getattr(ql, fn)
    for operand in (y, x[i], y ** 2, ql.sum(i, x[i]), ql.prod(i, x[i] ** 2)):
        with pytest.raises(ql.ModelingError) as info:
            f(operand)
        assert str(info.value) == "the operand of the unary op contains a decision variable"


@pytest.mark.parametrize("fn, cls", FUNCTIONS)
def test_operator_unary_accepts_nodes_without_decision_variables(fn, cls, sym):
    a, b, x, y, i = sym
    f = getattr(ql, fn)
    # A unary node never counts as holding a decision variable, also when nested.
    for operand in (a, i, a ** b, a % b, ql.min(a, b), ql.abs(a), ql.ln(a), ql.sum(i, a)):
        node = f(operand)
        assert type(node) is getattr(ql, cls)
        assert type(node.operand) is type(operand)
    assert type(f(operand=a)) is getattr(ql, cls)


@pytest.mark.parametrize("fn", NAMES)
def test_operator_unary_refuses_non_scalar_and_dummy_operands(fn, sym):
    a, b, x, y, i = sym
    f = getattr(ql, fn)
    for operand in (ql.Placeholder("v", ndim=1), x, ql.Element("e", belong_to=ql.Placeholder("E", ndim=2))):
        with pytest.raises(TypeError) as info:
            f(operand)
        assert str(info.value) == "argument 'operand': failed to convert into expression."
    # A dummy-indexed variable gets the conversion's own modelling error, without the argument name.
    with pytest.raises(ql.ModelingError) as info:
        f(x[:])
    assert str(info.value) == ("dummy indexed BinaryVar with name 'x' must be called the `sum` or `prod` "
                               "method to be converted into an expression.")


def test_operator_unary_operand_getter_copies(sym):
    a, *_ = sym
    node = ql.abs(a)
    first, second = node.operand, node.operand
    assert first is not second
    assert type(first) is ql.Placeholder and first.name == "a"
    first.set_latex("Q")
    assert node._repr_latex_() == r"$$\displaystyle \left| a \right|$$"
    assert second._repr_latex_() == r"$$\displaystyle a$$"


@pytest.mark.parametrize(
    "fn, plain, text_repr, latex",
    [
        ("abs", "|a|", "abs(Placeholder(name='a', ndim=0))", r"\left| a \right|"),
        ("ceil", "ceil(a)", "ceil(Placeholder(name='a', ndim=0))", r"\left\lceil a \right\rceil"),
        ("floor", "floor(a)", "floor(Placeholder(name='a', ndim=0))", r"\left\lfloor a \right\rfloor"),
        ("ln", "ln(a)", "ln(Placeholder(name='a', ndim=0))", r"\ln a"),
        ("log10", "log10(a)", "log10(Placeholder(name='a', ndim=0))", r"\log_{10} a"),
        ("log2", "log2(a)", "log2(Placeholder(name='a', ndim=0))", r"\log_{2} a"),
    ],
)
def test_operator_unary_texts(fn, plain, text_repr, latex, sym):
    a, *_ = sym
    node = getattr(ql, fn)(a)
    assert str(node) == plain
    assert repr(node) == text_repr
    assert node._repr_latex_() == "$$\\displaystyle " + latex + "$$"


def test_operator_unary_nested_texts(sym):
    a, *_ = sym
    inner = ql.abs(ql.abs(a))
    assert str(inner) == "||a||"
    assert repr(inner) == "abs(abs(Placeholder(name='a', ndim=0)))"
    assert str(ql.floor(ql.ln(a))) == "floor(ln(a))"


@pytest.mark.parametrize("fn, head", [("ln", r"\ln "), ("log10", r"\log_{10} "), ("log2", r"\log_{2} ")])
def test_operator_logs_of_compound_operands(fn, head, sym):
    a, b, x, y, i = sym
    f = getattr(ql, fn)
    # Powers, modulo and reductions are parenthesised under a logarithm in LaTeX ...
    assert f(a ** b)._repr_latex_() == "$$\\displaystyle " + head + r"\left(a^{b}\right)$$"
    assert f(a % b)._repr_latex_() == "$$\\displaystyle " + head + r"\left(a \bmod b\right)$$"
    assert f(ql.sum(i, a))._repr_latex_().startswith("$$\\displaystyle " + head + r"\left(\sum")
    assert f(ql.prod(i, a))._repr_latex_().startswith("$$\\displaystyle " + head + r"\left(\prod")
    # ... minimum, maximum, leaves and other unary nodes are not.
    assert f(ql.min(a, b))._repr_latex_() == "$$\\displaystyle " + head + r"\min\left(a, b\right)$$"
    assert f(ql.abs(a))._repr_latex_() == "$$\\displaystyle " + head + r"\left| a \right|$$"
    # Plain text never adds parentheses of its own.
    assert str(f(a ** b)) == f"{fn}(a ** b)"


def test_operator_abs_of_compound_operand_not_parenthesised(sym):
    a, b, *_ = sym
    assert ql.abs(a ** b)._repr_latex_() == r"$$\displaystyle \left| a^{b} \right|$$"
    assert ql.ceil(a % b)._repr_latex_() == r"$$\displaystyle \left\lceil a \bmod b \right\rceil$$"


def test_operator_log_operand_with_user_latex(sym):
    a, b, *_ = sym
    power = a ** b
    power.set_latex("P")
    node = ql.ln(power)
    assert node._repr_latex_() == r"$$\displaystyle \ln P$$"
    assert str(node) == "ln(a ** b)"


@pytest.mark.parametrize("fn, cls", FUNCTIONS)
def test_operator_unary_set_latex_and_bool(fn, cls, sym):
    a, *_ = sym
    node = getattr(ql, fn)(a)
    generated = node._repr_latex_()
    plain, text_repr = str(node), repr(node)
    node.set_latex(r"\mathrm{T}")
    assert node._repr_latex_() == r"$$\displaystyle \mathrm{T}$$"
    assert (str(node), repr(node)) == (plain, text_repr)
    node.set_latex("")
    assert node._repr_latex_() == r"$$\displaystyle $$"
    node.set_latex()
    assert node._repr_latex_() == generated
    node.set_latex("T")
    node.set_latex(None)
    assert node._repr_latex_() == generated
    with pytest.raises(TypeError) as info:
        bool(node)
    assert str(info.value) == f"Converting {cls} to boolean is unsupported to avoid ambiguity and unexpected behavior."


def test_operator_unary_takes_part_in_arithmetic(sym):
    a, b, *_ = sym
    node = ql.abs(a)
    assert type(node ** 2) is ql.PowOp
    assert type(node <= b) is ql.LessThanEqualOp
    assert type(ql.ceil(node)) is ql.CeilOp


def test_operator_unary_deep_nesting_does_not_crash(sym):
    a, *_ = sym
    node = a
    for _ in range(20000):
        node = ql.abs(node)
    assert type(node) is ql.AbsOp
    try:
        str(node)
    except RecursionError:
        pass


@pytest.mark.parametrize("fn, cls", FUNCTIONS)
def test_operator_unary_keyword_and_builtin_abs(fn, cls, sym):
    a, *_ = sym
    f = getattr(ql, fn)
    assert repr(f(operand=a)) == repr(f(a))
    # The classes have no absolute-value slot: Python's own abs does not apply to them.
    with pytest.raises(TypeError):
        builtins.abs(f(a))
