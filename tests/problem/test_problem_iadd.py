"""Problem: construction, getters, the sense setter and `+=` with its duplicated-name check."""
import pytest

import quenlith as ql

DUP = "Duplicated name -- different variables share the same name(s): "


@pytest.fixture
def m():
    class Model:
        N = ql.Placeholder("N")
        i = ql.Element("i", belong_to=N)
        x = ql.BinaryVar("x", shape=[N])
        y = ql.IntegerVar("y", lower_bound=0, upper_bound=N)

    return Model


def snapshot(p):
    """Everything a user can see of a problem."""
    return (
        p.name,
        int(p.sense),
        repr(p.objective),
        {k: repr(v) for k, v in p.constraints.items()},
        {k: repr(v) for k, v in p.custom_penalty_terms.items()},
        p._repr_latex_(),
    )


def test_problem_new():
    p = ql.Problem("p")
    assert p.name == "p"
    assert p.sense == ql.ProblemSense.MINIMIZE
    assert type(p.objective) is ql.NumberLit and p.objective.value == 0
    assert p.constraints == {} and p.custom_penalty_terms == {}
    q = ql.Problem(name="q", sense=ql.ProblemSense.MAXIMIZE)
    assert q.sense == ql.ProblemSense.MAXIMIZE and q.sense == 1


@pytest.mark.parametrize(
    "args, kwargs, message",
    [
        ((1,), {}, "argument 'name': 'int' object cannot be converted to 'PyString'"),
        (("p",), {"sense": 1}, "argument 'sense': 'int' object cannot be converted to 'ProblemSense'"),
        (("p",), {"sense": ql.ConstraintSense.EQUAL},
         "argument 'sense': 'quenlith.ConstraintSense' object cannot be converted to 'ProblemSense'"),
    ],
)
def test_problem_new_errors(args, kwargs, message):
    with pytest.raises(TypeError) as info:
        ql.Problem(*args, **kwargs)
    assert str(info.value) == message


def test_problem_new_sense_is_keyword_only():
    with pytest.raises(TypeError):
        ql.Problem("p", ql.ProblemSense.MAXIMIZE)


def test_problem_sense_setter():
    p = ql.Problem("p")
    p.sense = ql.ProblemSense.MAXIMIZE
    assert p.sense == ql.ProblemSense.MAXIMIZE
    with pytest.raises(TypeError, match="^argument 'sense': 'int' object cannot be converted to 'ProblemSense'$"):
        p.sense = 0
    assert p.sense == ql.ProblemSense.MAXIMIZE
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del p.sense
    for attr in ["name", "objective", "constraints", "custom_penalty_terms"]:
        with pytest.raises(AttributeError):
            setattr(p, attr, None)


def test_problem_docs():
    assert ql.Problem.__text_signature__ == "(name, *, sense)"
    doc = ql.Problem.__doc__
    assert doc.startswith("A class for creating an optimization problem\n")
    for attr in ["name", "sense", "objective", "constraints", "custom_penalty_terms"]:
        assert f"- `{attr}` (" in doc
    assert "Defaults to `ProblemSense.MINIMIZE`." in doc
    assert ql.Problem._repr_latex_.__text_signature__ == "($self)"
    for attr in ["name", "sense", "objective", "constraints", "custom_penalty_terms"]:
        assert getattr(ql.Problem, attr).__doc__ is None


def test_problem_default_object_behaviour():
    p = ql.Problem("p")
    assert repr(p).startswith("<quenlith.Problem object at ")
    assert p == p and p != ql.Problem("p")
    hash(p)


def test_problem_iadd_number_and_objective_replacement(m):
    p = ql.Problem("p")
    q = p
    p += 5
    assert p is q
    assert type(p.objective) is ql.NumberLit and p.objective.value == 5
    p += 2.5
    assert p.objective.value == 2.5
    p += ql.sum(m.i, m.x[m.i])
    assert str(p.objective) == "sum(i in [0..N), x[i])"
    # The old objective plays no part in the check: x may now be another variable.
    p += ql.IntegerVar("x", lower_bound=0, upper_bound=1)
    assert type(p.objective) is ql.IntegerVar


def test_problem_iadd_constraint_and_penalty(m):
    p = ql.Problem("p")
    c = ql.Constraint("c", m.x[m.i] <= 1, forall=m.i)
    t = ql.CustomPenaltyTerm("t", m.y * 2)
    p += c
    p += t
    assert list(p.constraints) == ["c"]
    assert repr(p.constraints["c"]) == repr(c)
    assert p.constraints["c"] is not c
    assert list(p.custom_penalty_terms) == ["t"]
    assert repr(p.custom_penalty_terms["t"]) == repr(t)


@pytest.mark.parametrize(
    "make",
    [
        lambda m: m.x[0] <= 1,  # a bare comparison is no constraint
        lambda m: (m.x[0] <= 1) & (m.x[1] <= 1),
        lambda m: ql.Problem("other"),
        lambda m: [m.x[0]],
        lambda m: None,
        lambda m: "x",
        lambda m: m.x,  # dimensions left: not an expression
    ],
)
def test_problem_iadd_refuses_other_values(m, make):
    p = ql.Problem("p")
    p += m.x[0]
    before = snapshot(p)
    with pytest.raises(TypeError) as info:
        p += make(m)
    assert str(info.value) == "unsupported operand type(s) for +="
    assert snapshot(p) == before


def test_problem_plus_is_not_defined():
    with pytest.raises(TypeError):
        ql.Problem("p") + 1


def test_problem_iadd_same_name_replaces(m):
    p = ql.Problem("p")
    p += ql.Constraint("b", m.x[0] == 1)
    p += ql.Constraint("a", m.x[1] == 1)
    # Only the replaced constraint used this `z`: a different `z` may take its place.
    p += ql.Constraint("c", ql.BinaryVar("z") == 1)
    p += ql.Constraint("c", ql.IntegerVar("z", lower_bound=0, upper_bound=3) <= 2)
    assert list(p.constraints) == ["a", "b", "c"]
    assert str(p.constraints["c"]) == 'Constraint(name="c", expression=z <= 2)'
    p += ql.CustomPenaltyTerm("t", m.x[0])
    p += ql.CustomPenaltyTerm("t", m.x[1])
    assert str(p.custom_penalty_terms["t"]) == 'CustomPenaltyTerm(name="t", expression=x[1])'


def test_problem_constraints_in_byte_order(m):
    p = ql.Problem("p")
    for name in ["b", "a", "B", "é", "_"]:
        p += ql.Constraint(name, m.x[0] == 1)
        p += ql.CustomPenaltyTerm(name, m.x[0])
    assert list(p.constraints) == ["B", "_", "a", "b", "é"]
    assert list(p.custom_penalty_terms) == ["B", "_", "a", "b", "é"]


def test_problem_getters_give_copies(m):
    p = ql.Problem("p")
    p += ql.Constraint("c", m.x[0] == 1)
    d = p.constraints
    d.clear()
    assert list(p.constraints) == ["c"]
    assert p.constraints is not p.constraints


# (what, what the problem holds, what is added, clashing names or None). Holdings go in as constraints
# (one per entry) so that an added objective does not replace them.
def _var(name, **kw):
    return ql.BinaryVar(name, **kw)


CLASHES = [
    ("placeholder ndim differs",
     lambda: [ql.Constraint("c", _var("v") <= ql.Placeholder("N"))],
     lambda: ql.Placeholder("N", ndim=1)[0] + _var("v"), ["N"]),
    ("variable and placeholder",
     lambda: [ql.Constraint("c", _var("v") <= ql.Placeholder("x"))],
     lambda: ql.CustomPenaltyTerm("t", _var("x")), ["x"]),
    ("variable kinds differ",
     lambda: [ql.Constraint("c", _var("x") <= 1)],
     lambda: ql.Constraint("d", ql.IntegerVar("x", lower_bound=0, upper_bound=1) <= 1), ["x"]),
    ("variable shapes differ",
     lambda: [ql.Constraint("c", _var("x", shape=[2])[0] <= 1)],
     lambda: ql.Constraint("d", _var("x", shape=[3])[0] <= 1), ["x"]),
    ("only LaTeX and description differ",
     lambda: [ql.Constraint("c", _var("x", latex="X") <= 1)],
     lambda: ql.Constraint("d", _var("x", description="another") <= 1), None),
    ("placeholders differing only in LaTeX",
     lambda: [ql.Constraint("c", _var("v") <= ql.Placeholder("a", latex="A"))],
     lambda: _var("v") + ql.Placeholder("a"), None),
    ("elements over other sets in two constraints",
     lambda: [ql.Constraint("c", ql.sum(ql.Element("i", belong_to=3), _var("v")) <= 1)],
     lambda: ql.Constraint("d", ql.sum(ql.Element("i", belong_to=4), _var("v")) <= 1), None),
    ("elements over other sets within one constraint",
     lambda: [],
     lambda: ql.Constraint(
         "d", ql.sum(ql.Element("i", belong_to=3), _var("v")) <= ql.sum(ql.Element("i", belong_to=4), 1)),
     ["i"]),
    ("element and variable of one name",
     lambda: [ql.Constraint("c", _var("i") <= 1)],
     lambda: ql.Constraint("d", ql.sum(ql.Element("i", belong_to=3), _var("v")) <= 1), None),
    ("placeholder inside a variable's bound",
     lambda: [ql.Constraint("c", ql.IntegerVar("y", lower_bound=0, upper_bound=ql.Placeholder("U")) <= 1)],
     lambda: _var("U"), ["U"]),
    ("placeholder inside an element's set",
     lambda: [ql.Constraint("c", ql.sum(ql.Element("i", belong_to=ql.Placeholder("S", ndim=1)), _var("v")) <= 1)],
     lambda: _var("S"), ["S"]),
    ("left side clash reported alone",
     lambda: [ql.Constraint("c", _var("a") + _var("b") <= 1)],
     lambda: ql.Constraint("d", ql.Placeholder("a") + _var("v") <= ql.Placeholder("b")), ["a"]),
    ("right side checked when the left is clean",
     lambda: [ql.Constraint("c", _var("a") + _var("b") <= 1)],
     lambda: ql.Constraint("d", _var("v") <= ql.Placeholder("b")), ["b"]),
]


@pytest.mark.parametrize("what, held, added, names", CLASHES, ids=[c[0] for c in CLASHES])
def test_problem_duplicated_names(what, held, added, names):
    p = ql.Problem("p")
    for c in held():
        p += c
    before = snapshot(p)
    item = added()
    if names is None:
        p += item
        return
    with pytest.raises(ql.ModelingError) as info:
        p += item
    assert str(info.value) == DUP + ", ".join(names)
    assert snapshot(p) == before


def test_problem_duplicated_names_several(m):
    p = ql.Problem("p")
    p += ql.Constraint("c", _var("a") + _var("b") <= 1)
    with pytest.raises(ql.ModelingError) as info:
        p += ql.Placeholder("a") + ql.Placeholder("b") + _var("v")
    text = str(info.value)
    assert text.startswith(DUP)
    assert sorted(text[len(DUP):].split(", ")) == ["a", "b"]


def test_problem_duplicated_names_against_objective_and_penalties(m):
    p = ql.Problem("p")
    p += _var("a")
    p += ql.CustomPenaltyTerm("t", _var("b"))
    with pytest.raises(ql.ModelingError, match="share the same name\\(s\\): a$"):
        p += ql.Constraint("c", ql.Placeholder("a") <= _var("v"))
    with pytest.raises(ql.ModelingError, match="share the same name\\(s\\): b$"):
        p += ql.Constraint("c", ql.Placeholder("b") <= _var("v"))
    # A penalty term of the same name is replaced, so its variables are not compared.
    p += ql.CustomPenaltyTerm("t", ql.IntegerVar("b", lower_bound=0, upper_bound=1))
    assert "IntegerVar" in repr(p.custom_penalty_terms["t"].expression)


def test_problem_reentrant_iadd_during_conversion(m):
    # A number-like operand runs Python code while `+=` converts it: that code can neither read the
    # problem nor change it.
    p = ql.Problem("p")
    seen = []

    class Sneaky:
        def __index__(self):
            try:
                p.objective
            except RuntimeError as e:
                seen.append(str(e))
            try:
                p.sense = ql.ProblemSense.MAXIMIZE
            except RuntimeError as e:
                seen.append(str(e))
            try:
                q = p
                q += 1
            except TypeError as e:
                seen.append("TypeError")
            return 7

    p += Sneaky()
    assert seen == ["Already mutably borrowed", "Already borrowed", "TypeError"]
    assert p.objective.value == 7
    assert p.sense == ql.ProblemSense.MINIMIZE


def _raising(method, exc):
    return type("Operand", (), {method: lambda self: (_ for _ in ()).throw(exc)})()


# An operand whose number protocol raises: an ordinary error only means "not a number" (the kinds after
# it are tried and the `+=` is refused as unsupported), while an interrupt, an exit or memory exhaustion
# reaches the caller unchanged. Either way the problem stays as it was.
@pytest.mark.parametrize(
    "method, exc, expected",
    [
        ("__index__", ValueError("no"), TypeError),
        ("__float__", ArithmeticError("no"), TypeError),
        ("__index__", KeyboardInterrupt(), KeyboardInterrupt),
        ("__float__", KeyboardInterrupt(), KeyboardInterrupt),
        ("__index__", SystemExit(3), SystemExit),
        ("__index__", MemoryError(), MemoryError),
    ],
)
def test_problem_iadd_operand_raising_in_conversion(m, method, exc, expected):
    p = ql.Problem("p")
    p += m.x[0]
    before = snapshot(p)
    with pytest.raises(expected) as info:
        p += _raising(method, exc)
    if expected is TypeError:
        assert str(info.value) == "unsupported operand type(s) for +="
    else:
        assert info.value is exc
    assert snapshot(p) == before
    p += 1
    assert p.objective.value == 1
