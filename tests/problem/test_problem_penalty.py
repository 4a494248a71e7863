"""CustomPenaltyTerm: construction and its order of checks, getters, text form."""
import pytest

import quenlith as ql

NO_VAR_MESSAGE = "the custom penalty term does not contain a decision variable"


@pytest.fixture
def m():
    class Model:
        N = ql.Placeholder("N")
        a = ql.Placeholder("a")
        i = ql.Element("i", belong_to=N)
        j = ql.Element("j", belong_to=N)
        x = ql.BinaryVar("x", shape=[N])
        z = ql.BinaryVar("z")

    return Model


def test_problem_penalty_getters(m):
    t = ql.CustomPenaltyTerm("pen", (m.x[m.i] - 1) ** 2, forall=m.i)
    assert t.name == "pen"
    assert type(t.expression) is ql.PowOp
    assert t.expression is not t.expression
    (element, condition), = t.forall
    assert element.name == "i" and condition is None


@pytest.mark.parametrize(
    "make, forall, text",
    [
        (lambda m: m.z * 2, None, 'CustomPenaltyTerm(name="p", expression=2 * z)'),
        # a root power is parenthesised, as wherever an expression is quoted inside another text
        (lambda m: (m.z - 1) ** 2, None, 'CustomPenaltyTerm(name="p", expression=((z - 1) ** 2))'),
        (lambda m: m.x[m.i], "i", 'CustomPenaltyTerm(name="p", expression=x[i], forall=[i])'),
        (
            lambda m: m.x[m.i] * m.x[m.j],
            "ij",
            'CustomPenaltyTerm(name="p", expression=x[i] * x[j], forall=[i, (j, j != i)])',
        ),
    ],
)
def test_problem_penalty_text(m, make, forall, text):
    arg = {None: None, "i": m.i, "ij": [m.i, (m.j, m.j != m.i)]}[forall]
    t = ql.CustomPenaltyTerm("p", make(m), forall=arg)
    assert str(t) == text
    assert repr(t) == text


def test_problem_penalty_forall_none_is_no_forall(m):
    t = ql.CustomPenaltyTerm("p", m.z, forall=None)
    assert t.forall == []
    assert str(t) == 'CustomPenaltyTerm(name="p", expression=z)'


ERRORS = [
    ("name not str", None, lambda m: m.z, None, TypeError,
     "argument 'name': 'NoneType' object cannot be converted to 'PyString'"),
    ("not an expression", "p", lambda m: "x", None, TypeError,
     "argument 'expression': failed to convert into expression."),
    ("a condition", "p", lambda m: m.z == 1, None, TypeError,
     "argument 'expression': failed to convert into expression."),
    ("bad forall", "p", lambda m: m.z, lambda m: "i", TypeError,
     "argument 'forall': failed to create a forall list object"),
    ("free element before the variable test", "p", lambda m: m.i * m.a, None, ql.ModelingError,
     "Invalid forall:\nExpression contained elements not used in the forall list or any operator: i"),
    ("placeholder", "p", lambda m: m.a, None, ql.ModelingError, NO_VAR_MESSAGE),
    ("number", "p", lambda m: 3, None, ql.ModelingError, NO_VAR_MESSAGE),
    ("float", "p", lambda m: 2.5, None, ql.ModelingError, NO_VAR_MESSAGE),
    ("sum of placeholders", "p", lambda m: ql.sum(m.i, m.a), None, ql.ModelingError, NO_VAR_MESSAGE),
]


@pytest.mark.parametrize("what, name, expr, forall, exc, message", ERRORS, ids=[e[0] for e in ERRORS])
def test_problem_penalty_errors(m, what, name, expr, forall, exc, message):
    kwargs = {} if forall is None else {"forall": forall(m)}
    with pytest.raises(exc) as info:
        ql.CustomPenaltyTerm(name, expr(m), **kwargs)
    assert type(info.value) is exc
    assert str(info.value) == message
    if message.startswith("argument '"):
        # The conversion's own error is the cause of the argument's error.
        assert type(info.value.__cause__) is TypeError
        assert str(info.value.__cause__) == message.split("': ", 1)[1]


def test_problem_penalty_scope_then_variable(m):
    # A free element and no variable: the forall error; quantified, the variable error; with the
    # variable, accepted.
    with pytest.raises(ql.ModelingError, match="^Invalid forall:"):
        ql.CustomPenaltyTerm("p", m.x[m.i])
    ql.CustomPenaltyTerm("p", m.x[m.i], forall=m.i)


def test_problem_penalty_dimensioned_operand_refused(m):
    # A variable with dimensions left is no expression.
    with pytest.raises(TypeError, match="^argument 'expression': failed to convert into expression.$"):
        ql.CustomPenaltyTerm("p", m.x)
