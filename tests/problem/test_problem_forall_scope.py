"""The forall scope check of Constraint and CustomPenaltyTerm: every message and its parts."""
import pytest

import quenlith as ql

BOUND = "Invalid forall -- Elements in forall list are already associated with operators in the expression: "
HEAD = "Invalid forall:"
FREE = "\nExpression contained elements not used in the forall list or any operator: "
UNUSED = "\nForall list contained elements not in expression or already associated with operators: "


@pytest.fixture
def m():
    class Model:
        N = ql.Placeholder("N")
        i = ql.Element("i", belong_to=N)
        j = ql.Element("j", belong_to=N)
        k = ql.Element("k", belong_to=N)
        x = ql.BinaryVar("x", shape=[N, N])
        y = ql.BinaryVar("y", shape=[N])

    return Model


CASES = [
    # (what, expression, forall, message or None)
    ("no forall, no element", lambda m: m.x[0, 0] == 1, None, None),
    ("no forall, bound element", lambda m: ql.sum(m.i, m.y[m.i]) == 1, None, None),
    ("both quantified", lambda m: m.x[m.i, m.j] == 1, lambda m: [m.i, m.j], None),
    ("free element", lambda m: m.y[m.i] == 1, None, HEAD + FREE + "i"),
    ("unused forall element", lambda m: m.x[0, 0] == 1, lambda m: m.i, HEAD + UNUSED + "i"),
    ("both parts", lambda m: m.y[m.i] == 1, lambda m: m.j, HEAD + FREE + "i" + UNUSED + "j"),
    ("bound wins over a free element", lambda m: ql.sum(m.i, m.x[m.i, m.j]) == 1, lambda m: m.i, BOUND + "i"),
    ("used freely and bound", lambda m: m.y[m.i] + ql.sum(m.i, m.y[m.i]) == 1, lambda m: m.i, BOUND + "i"),
    ("element in a sum's condition", lambda m: ql.sum((m.j, m.j != m.i), m.y[m.j]) == 1, lambda m: m.i, None),
    ("element on the right side", lambda m: m.y[0] <= m.i, lambda m: m.i, None),
    ("conditional item", lambda m: m.x[m.i, m.j] <= 1, lambda m: [m.i, (m.j, m.j != m.i)], None),
]


@pytest.mark.parametrize("what, expr, forall, message", CASES, ids=[c[0] for c in CASES])
def test_problem_forall_scope_constraint(m, what, expr, forall, message):
    kwargs = {} if forall is None else {"forall": forall(m)}
    if message is None:
        ql.Constraint("c", expr(m), **kwargs)
        return
    with pytest.raises(ql.ModelingError) as info:
        ql.Constraint("c", expr(m), **kwargs)
    assert str(info.value) == message


@pytest.mark.parametrize("what, expr, forall, message", CASES, ids=[c[0] for c in CASES])
def test_problem_forall_scope_penalty(m, what, expr, forall, message):
    # The same check over a penalty term's expression: the sum of the comparison's two sides.
    kwargs = {} if forall is None else {"forall": forall(m)}
    cmp = expr(m)
    e = cmp.left + cmp.right
    if message is None:
        ql.CustomPenaltyTerm("p", e, **kwargs)
        return
    with pytest.raises(ql.ModelingError) as info:
        ql.CustomPenaltyTerm("p", e, **kwargs)
    assert str(info.value) == message


def test_problem_forall_scope_several_names(m):
    with pytest.raises(ql.ModelingError) as info:
        ql.Constraint("c", m.x[m.i, m.j] + m.y[0] == 1, forall=m.k)
    text = str(info.value)
    head, free, unused = text.split("\n")
    assert head == HEAD
    prefix = FREE[1:]
    assert free.startswith(prefix)
    assert sorted(free[len(prefix):].split(", ")) == ["i", "j"]
    assert unused == UNUSED[1:] + "k"


def test_problem_forall_scope_same_name_other_set(m):
    # Elements compare by structure: an i over another set is another element.
    i2 = ql.Element("i", belong_to=5)
    with pytest.raises(ql.ModelingError) as info:
        ql.Constraint("c", m.y[m.i] == 1, forall=i2)
    assert str(info.value) == HEAD + FREE + "i" + UNUSED + "i"
