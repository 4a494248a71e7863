import pytest

import quenlith as ql

n = ql.Placeholder("n")
i = ql.Element("i", belong_to=n)
x = ql.BinaryVar("x", shape=[10])
y = ql.IntegerVar("y", shape=[10], lower_bound=0, upper_bound=1)
z = ql.ContinuousVar("z", shape=[10], lower_bound=0, upper_bound=1)
w = ql.BinaryVar("w")
k = ql.Element("k", belong_to=3)


def problem(constraint_names=("c",), latex=None):
    p = ql.Problem("problem")
    p += ql.sum(i, x[i])
    for name in constraint_names:
        lhs = y[i] + 0 if latex is None else (y[i] + w)
        if latex is not None:
            lhs.set_latex(latex)
        p += ql.Constraint(name, lhs == 1, forall=i)
    p += ql.CustomPenaltyTerm("penalty", z[i], forall=i)
    return p


def names(objs):
    return [o.name for o in objs]


def test_extract_variables_of_a_problem():
    assert names(ql.extract_variables(problem())) == ["i", "n", "x", "y", "z"]


def test_extract_variables_walks_constraints_by_name():
    p = ql.Problem("p")
    p += ql.Constraint("b", ql.BinaryVar("vb") == 1)
    p += ql.Constraint("a", ql.BinaryVar("va") == 1)
    assert names(ql.extract_variables(p)) == ["va", "vb"]


CONTAINERS = {
    "constraint: left, right, then forall": (
        ql.Constraint("c", w + k <= 2, forall=[(k, k != 1)]), ql.Element, ["k", "k", "k"]),
    "constraint holds no comparison node": (ql.Constraint("c", w == 1), ql.EqualOp, []),
    "penalty term: expression, then forall": (ql.CustomPenaltyTerm("t", w * k, forall=k), ql.Element, ["k", "k"]),
}


@pytest.mark.parametrize("obj, cls, expected", CONTAINERS.values(), ids=CONTAINERS.keys())
def test_extract_nodes_of_containers(obj, cls, expected):
    assert [o.name for o in ql.extract_nodes(obj, cls)] == expected


def test_extract_variables_docstring_example_runs():
    code = ql.extract_variables.__doc__.split("```python\n")[1].split("```")[0]
    exec("\n".join(line[4:] for line in code.splitlines() if line.startswith(">>> ")), {})


SAME = {
    "the same problem built twice": (problem(), problem(), True),
    "an operator's latex inside a constraint": (problem(latex="A"), problem(latex="B"), True),
    "constraints under other names": (problem(("c",)), problem(("d",)), False),
    "more constraints": (problem(("c",)), problem(("c", "d")), False),
    "constraints": (ql.Constraint("c", w == 1), ql.Constraint("c", w == 1), True),
    "constraints with another sense": (ql.Constraint("c", w <= 1), ql.Constraint("c", w >= 1), False),
    "constraints with another forall list": (ql.Constraint("c", w + k == 1, forall=k),
                                             ql.Constraint("c", w + k == 1, forall=(k, k != 2)), False),
    "penalty terms": (ql.CustomPenaltyTerm("t", w), ql.CustomPenaltyTerm("t", w), True),
    "penalty terms with other names": (ql.CustomPenaltyTerm("t", w), ql.CustomPenaltyTerm("u", w), False),
}


@pytest.mark.parametrize("src, dst, expected", SAME.values(), ids=SAME.keys())
def test_is_same_of_containers(src, dst, expected):
    assert ql.is_same(src, dst) is expected


def test_is_same_problem_against_constraint_fails():
    with pytest.raises(TypeError, match=r"^the type of src \(= quenlith.Problem\) is different from the type "
                                        r"of dst \(= quenlith.Constraint\)$"):
        ql.is_same(problem(), ql.Constraint("c", w == 1))
