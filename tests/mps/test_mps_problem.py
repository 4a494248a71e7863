"""The symbolic Problem of load_mps: placeholders, variables, objective sums and the three constraint
families, compared with the same model written with the Python classes."""
import pytest

import quenlith as ql

from test_mps_instance_data import FULL

KINDS = {
    "b": dict(count=("nb", "Size of binary variables", "N^B"),
              objective=("cb", "Coefficients of binary variables in objective function", "c^B"),
              coefficients=("eb", "Coefficients for binary variables", "e^B"),
              columns=("colb", "Column indices for binary variables", "col^B"),
              variable=("xb", "Binary variables", "x^B"), index=("ib", "Index for binary variables")),
    "i": dict(count=("ni", "Size of integer variables", "N^I"),
              upper=("ui", "Upper bounds for integer variables", "u^I"),
              lower=("li", "Lower bounds for integer variables", "l^I"),
              objective=("ci", "Coefficients of integer variables in objective function", "c^I"),
              coefficients=("ei", "Coefficients for integer variables", "e^I"),
              columns=("coli", "Column indices for integer variables", "col^I"),
              variable=("xi", "Integer variables", "x^I"), index=("ii", "Index for integer variables")),
    "r": dict(count=("nr", "Size of real variables", "N^R"),
              upper=("ur", "Upper bounds for real variables", "u^R"),
              lower=("lr", "Lower bounds for real variables", "l^R"),
              objective=("cr", "Coefficients of real variables in objective function", "c^R"),
              coefficients=("er", "Coefficients for real variables", "e^R"),
              columns=("colr", "Column indices for real variables", "col^R"),
              variable=("xr", "Real variables", "x^R"), index=("ir", "Index for real variables")),
}
FAMILIES = [
    ("Equality constraint", ql.ConstraintSense.EQUAL, ("eq_idx", "Indices of equality constraints", "eq")),
    ("Inequality constraint (<=)", ql.ConstraintSense.LESS_THAN_EQUAL,
     ("lte_idx", "Indices of less-than-eq constraints", "lte")),
    ("Inequality constraint (>=)", ql.ConstraintSense.GREATER_THAN_EQUAL,
     ("gte_idx", "Indices of greater-than-eq constraints", "gte")),
]


def placeholder(texts, ndim):
    name, description, latex = texts
    return ql.Placeholder(name, ndim=ndim, latex=latex, description=description)


def variable(kind):
    k = KINDS[kind]
    n = placeholder(k["count"], 0)
    name, description, latex = k["variable"]
    if kind == "b":
        return ql.BinaryVar(name, shape=[n], latex=latex, description=description)
    cls = ql.IntegerVar if kind == "i" else ql.ContinuousVar
    return cls(name, shape=[n], lower_bound=placeholder(k["lower"], 1), upper_bound=placeholder(k["upper"], 1),
               latex=latex, description=description)


def objective_sum(kind):
    k = KINDS[kind]
    i = ql.Element(k["index"][0], belong_to=(0, placeholder(k["count"], 0)), description=k["index"][1])
    return ql.sum(i, placeholder(k["objective"], 1)[i] * variable(kind)[i])


def row_sum(kind, row):
    k = KINDS[kind]
    e, col = placeholder(k["coefficients"], 2), placeholder(k["columns"], 2)
    i = ql.Element("i_" + e.name, belong_to=(0, e[row].len_at(0)), latex="i",
                   description="Index for variables in a given constraint")
    return ql.sum(i, e[row, i] * variable(kind)[col[row, i]])


def family(idx_texts, kinds):
    idx = placeholder(idx_texts, 1)
    j = ql.Element("j", belong_to=(0, idx.len_at(0)), description="Index for constraints")
    row = idx[j]
    left = 0
    for kind in kinds:
        left = left + row_sum(kind, row)
    b = ql.Placeholder("b", ndim=1, latex="b", description="Right hand side of constraints")
    return left, b[row], j


def check_problem(problem, name, sense, objective_kinds, row_kinds):
    assert problem.name == name and problem.sense == sense
    if objective_kinds:
        expected = objective_sum(objective_kinds[0])
        for kind in objective_kinds[1:]:
            expected = expected + objective_sum(kind)
        assert repr(problem.objective) == repr(expected)
    else:
        assert type(problem.objective) is ql.NumberLit and problem.objective.value == 0
    if not row_kinds:
        assert problem.constraints == {}
        return
    assert list(problem.constraints) == sorted(f[0] for f in FAMILIES)
    for family_name, family_sense, idx_texts in FAMILIES:
        c = problem.constraints[family_name]
        left, right, j = family(idx_texts, row_kinds)
        assert (c.name, c.sense) == (family_name, family_sense)
        assert repr(c.left) == repr(left)
        assert repr(c.right) == repr(right)
        assert repr(c.forall) == repr([(j, None)])


def test_all_kinds(write_mps):
    problem, _ = ql.load_mps(write_mps(FULL))
    # Objective: binary, integer, real; constraint rows: integer, binary, real.
    check_problem(problem, "full", ql.ProblemSense.MAXIMIZE, "bir", "ibr")
    assert type(problem.objective) is ql.AddOp and len(problem.objective.terms) == 3
    assert type(problem.constraints["Equality constraint"].left) is ql.AddOp


@pytest.mark.parametrize(
    "text, objective_kinds, row_kinds",
    [
        ("ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n", "r", "r"),
        # Binary columns without objective coefficients: no cb and no ib, the rows keep them.
        ("ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n y c 1\nBOUNDS\n BV bnd y\n", "r", "br"),
        ("ROWS\n N obj\n L c\nCOLUMNS\n y c 1\nBOUNDS\n BV bnd y\n", "", "b"),
        ("ROWS\n N obj\n L c\nCOLUMNS\n M 'MARKER' 'INTORG'\n y c 1 obj 2\n", "i", "i"),
        # No columns at all: no variables, no constraints, the objective stays 0.
        ("NAME\nROWS\n N obj\n E e\n", "", ""),
    ],
)
def test_kind_patterns(write_mps, text, objective_kinds, row_kinds):
    problem, _ = ql.load_mps(write_mps(text + "ENDATA\n"))
    check_problem(problem, "", ql.ProblemSense.MINIMIZE, objective_kinds, row_kinds)
    if len(objective_kinds) == 1:
        assert type(problem.objective) is ql.SumOp
    if len(row_kinds) == 1:
        assert type(problem.constraints["Equality constraint"].left) is ql.SumOp


def test_families_present_without_rows_of_their_type(write_mps):
    problem, data = ql.load_mps(write_mps("ROWS\n N obj\n L c\nCOLUMNS\n x c 1\nENDATA\n"))
    assert data["eq_idx"] == [] and "Equality constraint" in problem.constraints


@pytest.mark.parametrize(
    "header, sense",
    [("", ql.ProblemSense.MINIMIZE), ("OBJSENSE MIN\n", ql.ProblemSense.MINIMIZE),
     ("OBJSENSE MAX\n", ql.ProblemSense.MAXIMIZE), ("OBJSENSE\n    MAX\n", ql.ProblemSense.MAXIMIZE)],
)
def test_sense(write_mps, header, sense):
    problem, _ = ql.load_mps(write_mps("NAME  sensed \n" + header + "ROWS\n N obj\nENDATA\n"))
    assert problem.sense == sense and problem.name == "sensed"


def test_problem_is_symbolic(write_mps):
    # Two instances with the same kinds give the same model, apart from name and sense.
    small, _ = ql.load_mps(write_mps("NAME a\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nENDATA\n"))
    big_text = "NAME b\nROWS\n N obj\n" + "".join(f" G r{k}\n" for k in range(50)) + "COLUMNS\n" + \
        "".join(f" x{k} obj {k} r{k} 2\n" for k in range(50)) + "ENDATA\n"
    big, _ = ql.load_mps(write_mps(big_text))
    assert repr(small.objective) == repr(big.objective)
    assert repr(small.constraints) == repr(big.constraints)
