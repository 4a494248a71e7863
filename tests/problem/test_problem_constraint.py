"""Constraint: construction and its order of checks, getters, text form."""
import re

import pytest

import quenlith as ql

KIND_MESSAGE = (
    "Invalid constraint -- conditional must be a valid equality or non-strict inequality (==, >=, or <= only)"
)
NO_VAR_MESSAGE = "Constraint expression does not contain a decision variable"


@pytest.fixture
def m():
    class Model:
        N = ql.Placeholder("N")
        a = ql.Placeholder("a")
        i = ql.Element("i", belong_to=N)
        j = ql.Element("j", belong_to=N)
        x = ql.BinaryVar("x", shape=[N, N])
        y = ql.BinaryVar("y", shape=[N])
        z = ql.BinaryVar("z")

    return Model


@pytest.mark.parametrize(
    "make, sense, equality",
    [
        (lambda m: m.z == 1, ql.ConstraintSense.EQUAL, True),
        (lambda m: m.z <= 1, ql.ConstraintSense.LESS_THAN_EQUAL, False),
        (lambda m: m.z >= 1, ql.ConstraintSense.GREATER_THAN_EQUAL, False),
    ],
)
def test_problem_constraint_senses(m, make, sense, equality):
    c = ql.Constraint("c", make(m))
    assert c.sense == sense
    assert type(c.sense) is ql.ConstraintSense
    assert c.is_equality() is equality
    assert c.is_inequality() is (not equality)


def test_problem_constraint_getters(m):
    c = ql.Constraint("onehot", ql.sum(m.j, m.x[m.i, m.j]) == 1, forall=m.i)
    assert c.name == "onehot"
    assert type(c.left) is ql.SumOp
    assert type(c.right) is ql.NumberLit and c.right.value == 1
    assert type(c.expression) is ql.EqualOp
    assert str(c.expression) == "sum(j in [0..N), x[i, j]) == 1"
    assert c.left is not c.left
    forall = c.forall
    assert type(forall) is list and len(forall) == 1
    element, condition = forall[0]
    assert type(element) is ql.Element and element.name == "i" and condition is None


def test_problem_constraint_conditional_forall_getter(m):
    c = ql.Constraint("c", m.x[m.i, m.j] <= 1, forall=[m.i, (m.j, m.j != m.i)])
    (e1, c1), (e2, c2) = c.forall
    assert (e1.name, c1) == ("i", None)
    assert e2.name == "j" and type(c2) is ql.NotEqualOp
    assert str(c2) == "j != i"


def test_problem_constraint_drops_the_comparisons_latex(m):
    cmp = m.z <= 1
    cmp.set_latex(r"\text{custom}")
    c = ql.Constraint("c", cmp)
    assert c.expression._repr_latex_() == r"$$\displaystyle z \leq 1$$"
    assert r"\text{custom}" not in c._repr_latex_()


def test_problem_constraint_right_side_variable_is_enough(m):
    c = ql.Constraint("c", m.a <= m.z)
    assert type(c.right) is ql.BinaryVar


@pytest.mark.parametrize(
    "make, forall, text",
    [
        (lambda m: m.z == 1, None, 'Constraint(name="c", expression=z == 1)'),
        (lambda m: m.y[m.i] >= m.a, "i", 'Constraint(name="c", expression=y[i] >= a, forall=[i])'),
        (
            lambda m: m.x[m.i, m.j] <= 1,
            "ij",
            'Constraint(name="c", expression=x[i, j] <= 1, forall=[i, (j, j != i)])',
        ),
    ],
)
def test_problem_constraint_text(m, make, forall, text):
    arg = {None: None, "i": m.i, "ij": [m.i, (m.j, m.j != m.i)]}[forall]
    c = ql.Constraint("c", make(m), forall=arg)
    assert str(c) == text
    assert repr(c) == text


def test_problem_constraint_forall_none_is_no_forall(m):
    a = ql.Constraint("c", m.z == 1, forall=None)
    b = ql.Constraint("c", m.z == 1)
    assert a.forall == [] and str(a) == str(b)


def test_problem_constraint_name_is_not_escaped(m):
    assert str(ql.Constraint('a"b\\c', m.z == 1)) == 'Constraint(name="a"b\\c", expression=z == 1)'


ERRORS = [
    # (what, name, expression factory, forall factory, exception, exact message)
    ("name not str", 1, lambda m: m.z == 1, None, TypeError,
     "argument 'name': 'int' object cannot be converted to 'PyString'"),
    ("bare expression", "c", lambda m: m.z, None, TypeError,
     "argument 'expression': failed to convert into a conditional expression."),
    ("number", "c", lambda m: 1, None, TypeError,
     "argument 'expression': failed to convert into a conditional expression."),
    ("bad forall", "c", lambda m: m.z == 1, lambda m: 1, TypeError,
     "argument 'forall': failed to create a forall list object"),
    ("duplicated forall", "c", lambda m: m.y[m.i] == 1, lambda m: [m.i, m.i], TypeError,
     "argument 'forall': failed to create a forall list object"),
    ("free element, refused kind: scope first", "c", lambda m: m.y[m.i] < 1, None, ql.ModelingError,
     "Invalid forall:\nExpression contained elements not used in the forall list or any operator: i"),
    ("less than", "c", lambda m: m.z < 1, None, ql.ModelingError, KIND_MESSAGE),
    ("greater than", "c", lambda m: m.z > 1, None, ql.ModelingError, KIND_MESSAGE),
    ("not equal", "c", lambda m: m.z != 1, None, ql.ModelingError, KIND_MESSAGE),
    ("and", "c", lambda m: (m.z == 1) & (m.z <= 1), None, ql.ModelingError, KIND_MESSAGE),
    ("no variable", "c", lambda m: m.a == m.N, None, ql.ModelingError, NO_VAR_MESSAGE),
    ("no variable, valid forall", "c", lambda m: m.a == m.i, lambda m: m.i, ql.ModelingError, NO_VAR_MESSAGE),
]


@pytest.mark.parametrize("what, name, expr, forall, exc, message", ERRORS, ids=[e[0] for e in ERRORS])
def test_problem_constraint_errors(m, what, name, expr, forall, exc, message):
    kwargs = {} if forall is None else {"forall": forall(m)}
    with pytest.raises(exc) as info:
        ql.Constraint(name, expr(m), **kwargs)
    assert type(info.value) is exc
    assert str(info.value) == message
    if message.startswith("argument '"):
        # The conversion's own error is the cause of the argument's error.
        assert type(info.value.__cause__) is TypeError
        assert str(info.value.__cause__) == message.split("': ", 1)[1]


def test_problem_constraint_arguments(m):
    c = ql.Constraint(name="c", expression=m.z == 1)
    assert c.name == "c"
    with pytest.raises(TypeError):
        ql.Constraint("c", m.z == 1, m.i)  # forall is keyword-only
    with pytest.raises(TypeError):
        ql.Constraint("c")


def test_problem_constraint_is_immutable(m):
    c = ql.Constraint("c", m.z == 1)
    for attr in ["name", "sense", "left", "right", "forall", "expression"]:
        with pytest.raises(AttributeError):
            setattr(c, attr, None)
    # No comparison of its own: objects compare by identity.
    assert c != ql.Constraint("c", m.z == 1)
    assert c == c


def test_problem_constraint_methods_docs():
    assert ql.Constraint.is_equality.__doc__ == "Returns true if the constraint is an equality constraint."
    assert ql.Constraint.is_equality.__text_signature__ == "($self)"
    assert ql.Constraint.is_inequality.__doc__ == "Returns true if the constraint is an inequality constraint."
    assert ql.Constraint._repr_latex_.__text_signature__ == "($self)"
    assert ql.Constraint.expression.__doc__ is None


def _doc_examples(doc):
    return re.findall(r"```python\n(.*?)\n\n```", doc, re.S)


@pytest.mark.parametrize("cls", [ql.Constraint, ql.CustomPenaltyTerm])
def test_problem_docstring_examples_show_true_texts(cls):
    doc = cls.__doc__
    assert doc.startswith({"Constraint": "A class for creating a constraint\n",
                           "CustomPenaltyTerm": "A class for creating a custom penalty term\n"}[cls.__name__])
    assert doc.endswith("\n")
    assert "\n\nExpression\n-----------\n" in doc
    assert "`ModelingError`: Raises if `expression` does not contain any decision variable." in doc
    examples = _doc_examples(doc)
    assert len(examples) == 3
    for block in examples:
        lines = block.split("\n")
        ns = {}
        for k, line in enumerate(lines[:-1]):
            code = line[len(">>> "):]
            if k == len(lines) - 2:
                assert repr(eval(code, ns)) == lines[-1]
            else:
                exec(code, ns)
