"""The member set shared by the expression classes: slots, truth test, texts and set_latex."""

import pytest

import quenlith as ql

x = ql.Placeholder("x")
y = ql.Placeholder("y")
P = ql.Placeholder("P", ndim=1)
FAILED = "failed to convert into expression."
P_NDIM = "the dimensionality of the Placeholder { name: P } must be zero, but is actually 1"


def bool_message(name):
    return f"Converting {name} to boolean is unsupported to avoid ambiguity and unexpected behavior."


EXPRESSION_OBJECTS = [
    lambda: x,
    lambda: P,
    lambda: ql.Element("i", belong_to=10),
    lambda: P[0],
    lambda: P.len_at(0),
    lambda: x**2,
    lambda: x % 2,
    lambda: ql.BinaryVar("b"),
    lambda: ql.IntegerVar("n", shape=[2], lower_bound=0, upper_bound=3),
    lambda: ql.ContinuousVar("v", lower_bound=0, upper_bound=3),
    lambda: ql.SemiIntegerVar("s", lower_bound=0, upper_bound=3),
    lambda: ql.SemiContinuousVar("w", lower_bound=0, upper_bound=3),
    lambda: ql.abs(x),
    lambda: ql.ceil(x),
    lambda: ql.floor(x),
    lambda: ql.ln(x),
    lambda: ql.log10(x),
    lambda: ql.log2(x),
    lambda: ql.min(x, y),
    lambda: ql.max(x, y),
    lambda: ql.sum(ql.Element("i", belong_to=3), x),
    lambda: ql.prod(ql.Element("i", belong_to=3), x),
    lambda: x + y,
    lambda: x * y,
]


@pytest.mark.parametrize("build", EXPRESSION_OBJECTS)
def test_truth_test_refuses_with_the_class_name(build):
    e = build()
    with pytest.raises(TypeError) as info:
        bool(e)
    assert str(info.value) == bool_message(type(e).__name__)
    with pytest.raises(TypeError, match="to boolean is unsupported"):
        if e:
            pass


@pytest.mark.parametrize("build", EXPRESSION_OBJECTS)
def test_expression_objects_are_unhashable(build):
    e = build()
    with pytest.raises(TypeError, match="unhashable"):
        hash(e)
    with pytest.raises(TypeError, match="unhashable"):
        {e}


def test_three_argument_pow_forward():
    e = pow(x, 2, 3)
    assert type(e) is ql.ModOp
    assert type(e.left) is ql.PowOp
    assert repr(e.left) == "Placeholder(name='x', ndim=0) ** NumberLit(value=2)"
    assert repr(e) == (
        "Placeholder(name='x', ndim=0) ** NumberLit(value=2) % NumberLit(value=3)"
    )


def test_three_argument_pow_reflected():
    e = pow(2, x, 3)
    assert type(e) is ql.ModOp
    assert str(e.left) == "2 ** x"
    assert type(e.left.exponent) is ql.Placeholder


def test_pow_with_none_modulo_is_plain_power():
    e = pow(x, 2, None)
    assert type(e) is ql.PowOp
    assert repr(e) == repr(x**2)


def test_reflected_power():
    e = 2**x
    assert type(e) is ql.PowOp
    assert str(e) == "2 ** x"
    assert str(e.exponent) == "x"


@pytest.mark.parametrize(
    "op",
    [
        lambda: x ** "a",
        lambda: "a" ** x,
        lambda: x % "a",
        lambda: [] % x,
        lambda: 1j + x,
        lambda: x % None,
        lambda: pow(x, 2, "m"),
        lambda: pow(2, x, "m"),
        lambda: x == None,  # noqa: E711
        lambda: x != "a",
        lambda: x < [],
        lambda: x**P,
        lambda: x % P,
    ],
)
def test_unconvertible_operand_raises_at_once(op):
    with pytest.raises(TypeError) as info:
        op()
    assert str(info.value) == FAILED


@pytest.mark.parametrize(
    "op",
    [
        lambda: -P,
        lambda: P + 1,
        lambda: 1 + P,
        lambda: P - 1,
        lambda: 2 * P,
        lambda: P / 2,
        lambda: 2 / P,
        lambda: P**2,
        lambda: 2**P,
        lambda: P % 2,
        lambda: 2 % P,
        lambda: P == 1,
        lambda: P < x,
        lambda: P ** "a",  # the receiver is converted first
        lambda: pow(P, 2, 3),
    ],
)
def test_non_scalar_receiver_raises_its_dimension_error(op):
    with pytest.raises(ql.ModelingError) as info:
        op()
    assert str(info.value) == P_NDIM


def test_the_left_operand_is_converted_first():
    # Reflected form: the other operand stands on the left and fails first.
    with pytest.raises(TypeError, match=FAILED):
        "a" ** P
    with pytest.raises(TypeError, match=FAILED):
        [] % P


def test_texts_work_on_non_scalar_objects():
    assert str(P) == "P"
    assert repr(P) == "Placeholder(name='P', ndim=1)"
    assert P._repr_latex_() == "$$\\displaystyle P$$"
    for v in (ql.Placeholder("Q", ndim=2), ql.BinaryVar("b", shape=[3])):
        assert v.set_latex("V") is None
        assert v._repr_latex_() == "$$\\displaystyle V$$"
        assert v[0]._repr_latex_() == "$$\\displaystyle V_{0}$$"


def test_set_latex_sets_and_clears():
    p = ql.Placeholder("p")
    assert p.set_latex("\\rho") is None
    assert p._repr_latex_() == "$$\\displaystyle \\rho$$"
    assert str(p) == "p"
    # The text is the record's latex field, which the representation of an operand shows.
    assert repr(p) == "Placeholder(name='p', ndim=0, latex='\\rho')"
    p.set_latex()
    assert p._repr_latex_() == "$$\\displaystyle p$$"
    p.set_latex(latex="q")
    assert p._repr_latex_() == "$$\\displaystyle q$$"
    p.set_latex(None)
    assert p._repr_latex_() == "$$\\displaystyle p$$"
    p.set_latex("")
    assert p._repr_latex_() == "$$\\displaystyle $$"


def test_set_latex_reaches_only_expressions_built_afterwards():
    p = ql.Placeholder("p")
    before = p**2
    p.set_latex("P")
    after = p**2
    assert before._repr_latex_() == "$$\\displaystyle p^{2}$$"
    assert after._repr_latex_() == "$$\\displaystyle P^{2}$$"
    assert str(after) == "p ** 2"
    p.set_latex("")
    assert (p % 3)._repr_latex_() == "$$\\displaystyle  \\bmod 3$$"


def test_set_latex_on_an_operator_node():
    m = x % 3
    m.set_latex("r")
    assert m._repr_latex_() == "$$\\displaystyle r$$"
    assert str(m) == "x % 3"
    assert repr(m) == "Placeholder(name='x', ndim=0) % NumberLit(value=3)"
    # The text stands in the node's place unparenthesised, where a modulo would be enclosed.
    assert (m**2)._repr_latex_() == "$$\\displaystyle r^{2}$$"
    assert str(m**2) == "(x % 3) ** 2"


def test_set_latex_on_a_getter_result_leaves_the_owner():
    e = x**2
    base = e.base
    base.set_latex("B")
    assert e._repr_latex_() == "$$\\displaystyle x^{2}$$"
    assert e.base._repr_latex_() == "$$\\displaystyle x$$"


def test_set_latex_argument_errors():
    p = ql.Placeholder("p")
    p.set_latex("keep")
    with pytest.raises(TypeError) as info:
        p.set_latex(1)
    assert str(info.value).startswith("argument 'latex': ")
    with pytest.raises(TypeError):
        p.set_latex("a", "b")
    with pytest.raises(TypeError):
        p.set_latex(text="a")
    assert p._repr_latex_() == "$$\\displaystyle keep$$"


def test_getters_return_new_objects():
    e = x**2
    assert e.base is not e.base
    assert type(e.base) is ql.Placeholder
    m = x % y
    assert str(m.left) == "x" and str(m.right) == "y"


def test_augmented_power_rebinds():
    a = x**2
    b = a
    b **= 3
    assert str(a) == "x ** 2"
    assert str(b) == "(x ** 2) ** 3"
    assert type(b.base) is ql.PowOp


DECISION_VARS = [
    lambda name, **kw: ql.BinaryVar(name, **kw),
    lambda name, **kw: ql.IntegerVar(name, lower_bound=0, upper_bound=5, **kw),
    lambda name, **kw: ql.ContinuousVar(name, lower_bound=0, upper_bound=5, **kw),
    lambda name, **kw: ql.SemiIntegerVar(name, lower_bound=0, upper_bound=5, **kw),
    lambda name, **kw: ql.SemiContinuousVar(name, lower_bound=0, upper_bound=5, **kw),
]


@pytest.mark.parametrize("make", DECISION_VARS)
def test_decision_variable_as_divisor_is_refused(make):
    v = make("v")
    kind = type(v).__name__
    with pytest.raises(ql.ModelingError) as info:
        2 / v
    assert str(info.value) == f'Cannot use a {kind} named "v" as a divisor (dividend = 2).'
    # The variable's dimensions are not looked at on this side.
    w = make("w", shape=[3])
    with pytest.raises(ql.ModelingError) as info:
        2.5 / w
    assert str(info.value) == f'Cannot use a {type(w).__name__} named "w" as a divisor (dividend = 2.5).'


@pytest.mark.parametrize("make", DECISION_VARS)
def test_decision_variable_divided_by_a_decision_variable(make):
    v = make("v")
    u = ql.BinaryVar("u")
    with pytest.raises(ql.ModelingError) as info:
        v / (u**2)
    assert str(info.value) == (
        f'Cannot divide a {type(v).__name__} named "v" by a decision variable or an expression '
        "containing a decision variable (right = (u ** 2))."
    )


@pytest.mark.parametrize("make", DECISION_VARS)
def test_non_scalar_decision_variable_division(make):
    v = make("v", shape=[2])
    with pytest.raises(ql.ModelingError) as info:
        v / 2
    assert str(info.value) == (
        f"the dimensionality of the {type(v).__name__} {{ name: v }} must be zero, but is actually 1"
    )
    # The divisor is converted before the variable is checked.
    with pytest.raises(TypeError, match=FAILED):
        v / "a"
    with pytest.raises(TypeError, match=FAILED):
        "a" / v


@pytest.mark.parametrize("make", DECISION_VARS)
def test_decision_variables_have_no_modulo(make):
    v = make("v")
    assert not hasattr(type(v), "__mod__")
    with pytest.raises(TypeError, match="unsupported operand"):
        v % 2
    with pytest.raises(TypeError, match="unsupported operand"):
        2 % v


def test_results_take_the_class_of_the_resulting_node():
    assert type(x + 0) is ql.Placeholder
    assert (x + 0) is not x and repr(x + 0) == repr(x)
    assert type(x * 1) is ql.Placeholder
    assert type(x + y) is ql.AddOp
    assert type(x * y) is ql.MulOp
    assert type(x / y) is ql.MulOp
    assert type(-(x**2)) is ql.MulOp


def test_augmented_assignment_rebinds():
    a = x + 1
    b = a
    b += y
    assert str(a) == "x + 1"
    assert str(b) == "x + y + 1"


v = ql.IntegerVar("v", lower_bound=0, upper_bound=3)


@pytest.mark.parametrize(
    "op, error, message",
    [
        (lambda: pow(v, 2, 3), ql.ModelingError, "the modulo op contains a decision variable"),
        (lambda: x**v, ql.ModelingError, "the exponent contains a decision variable"),
        (lambda: x / v, ql.ModelingError, "a decision variable can be raised to only a positive power"),
        (lambda: x % v, ql.ModelingError, "the modulo op contains a decision variable"),
        (lambda: v**-1, ql.ModelingError, "a decision variable can be raised to only a positive power"),
        (lambda: x / 0, ZeroDivisionError, "division by zero"),
        (lambda: v / 0, ZeroDivisionError, "division by zero"),
        (lambda: x % 0, ZeroDivisionError, "modulo by zero"),
        # power fails before the modulo is applied; conversions come before both
        (lambda: pow(x, v, 0), ql.ModelingError, "the exponent contains a decision variable"),
        (lambda: pow(x, v, "m"), TypeError, FAILED),
        (lambda: pow(2, x, 0), ZeroDivisionError, "modulo by zero"),
    ],
)
def test_errors_of_the_operations(op, error, message):
    with pytest.raises(error) as info:
        op()
    assert type(info.value) is error
    assert str(info.value) == message


def test_decision_variable_division():
    e = v / 2
    assert type(e) is ql.MulOp
    assert repr(e) == (
        "IntegerVar(name='v', shape=[], lower_bound=NumberLit(value=0), upper_bound=NumberLit(value=3))"
        " * NumberLit(value=2) ** NumberLit(value=-1)"
    )
    assert str(v / x) == "v * x ** -1"


@pytest.mark.parametrize(
    "op",
    [
        lambda: +x,
        lambda: abs(x),
        lambda: x // 2,
        lambda: 2 // x,
        lambda: divmod(x, 2),
        lambda: x @ y,
        lambda: x & y,
        lambda: x | 1,
        lambda: 1 ^ x,
        lambda: ~x,
        lambda: x << 1,
        lambda: int(x),
        lambda: float(x),
        lambda: len(x),
        lambda: iter(P),
    ],
)
def test_operations_without_a_slot_are_the_interpreters_type_error(op):
    with pytest.raises(TypeError) as info:
        op()
    assert str(info.value) != FAILED


SET_LATEX_DOC = (
    "Set the LaTeX representation of the object.\n"
    "If the LaTeX representation is not set, the default representation is set.\n"
    "\n"
    "Args\n"
    "-----\n"
    "`latex` (`str`, optional): LaTeX representation of the object. Defaults to None."
)
CLASSES_WITH_SET_LATEX = (
    "Placeholder Element Subscript ArrayLength BinaryVar IntegerVar ContinuousVar SemiIntegerVar "
    "SemiContinuousVar AbsOp CeilOp FloorOp LnOp Log10Op Log2Op PowOp ModOp AddOp MulOp MinOp MaxOp "
    "SumOp ProdOp EqualOp NotEqualOp LessThanOp LessThanEqualOp GreaterThanOp GreaterThanEqualOp "
    "AndOp OrOp XorOp"
).split()


@pytest.mark.parametrize("name", CLASSES_WITH_SET_LATEX + ["NumberLit"])
def test_printing_members_of_every_class(name):
    cls = getattr(ql, name)
    assert cls._repr_latex_.__text_signature__ == "($self)"
    assert not cls._repr_latex_.__doc__
    if name == "NumberLit":
        assert not hasattr(cls, "set_latex")
    else:
        assert cls.set_latex.__text_signature__ == "($self, latex=None)"
        assert cls.set_latex.__doc__ == SET_LATEX_DOC
