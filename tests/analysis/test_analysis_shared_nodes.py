"""Nodes shared by several parents: a condition c_k = c_{k-1} & c_{k-1} (or a subscript s_k = q[s_{k-1},
s_{k-1}]) of depth 40 has 2**40 paths but only 40 nodes. Every walk whose result does not depend on the
path looks at a shared node once, and gives what it gives on the same tree of depth 1.

Each case runs in a child process with a generous time limit: a walk that follows every path would
never finish."""

import pytest

import quenlith as ql
from build_under_test import run_python

CHILD = r"""
import sys
import quenlith as ql

a = ql.Placeholder("a")
x = ql.BinaryVar("x", shape=[a])
i = ql.Element("i", a)
p = ql.Placeholder("p", ndim=1)
q = ql.Placeholder("q", ndim=2)


def condition(depth):
    c = (p[i] == 1) | (a >= 2)
    for _ in range(depth):
        c = c & c
    return c


def subscript(depth):
    s = q[i, i]
    for _ in range(depth):
        s = q[s, s]
    return s


def problem(depth):
    pr = ql.Problem("pr")
    pr += ql.sum((i, condition(depth)), x[i] * subscript(depth))
    pr += ql.Constraint("k", x[i] == 1, forall=[(i, condition(depth))])
    pr += ql.CustomPenaltyTerm("t", x[i], forall=[(i, condition(depth))])
    return pr


CASES = {
    "extract_variables of a condition": lambda d: condition(d),
    "extract_variables of a decoded condition": lambda d: ql.from_protobuf(ql.to_protobuf(condition(d))),
    "extract_variables of a subscript": lambda d: subscript(d),
    "sum with a condition": lambda d: ql.sum((i, condition(d)), x[i]),
    "product with a condition": lambda d: ql.prod((i, condition(d)), x[i]),
    "constraint with a forall condition": lambda d: ql.Constraint("k", x[i] == 1, forall=[(i, condition(d))]),
    "penalty term with a forall condition": lambda d: ql.CustomPenaltyTerm("t", x[i], forall=[(i, condition(d))]),
    "problem += of all of them": problem,
}


def summary(depth):
    return repr(ql.extract_variables(CASES[sys.argv[1]](depth)))


deep, shallow = summary(40), summary(1)
assert deep == shallow, (deep, shallow)
print("same as depth 1:", deep)
"""


@pytest.mark.parametrize("case", [
    "extract_variables of a condition",
    "extract_variables of a decoded condition",
    "extract_variables of a subscript",
    "sum with a condition",
    "product with a condition",
    "constraint with a forall condition",
    "penalty term with a forall condition",
    "problem += of all of them",
])
def test_shared_nodes_are_walked_once(case):
    out = run_python(CHILD, case, capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr
    assert out.stdout.startswith("same as depth 1: [")


# A shared subtree holding a NaN literal is unequal to itself, so each occurrence of an element over a
# NaN range is recorded anew, shared or not.
NAN_ELEMENT = ql.Element("j", (0, float("nan")))
Q = ql.Placeholder("q", ndim=2)


@pytest.mark.parametrize("make, count", [
    (lambda: (NAN_ELEMENT + 1 == 1) & (NAN_ELEMENT + 1 == 1), 2),
    (lambda: (lambda c: c & c)(NAN_ELEMENT + 1 == 1), 2),
    (lambda: (lambda s: Q[s, s])(Q[NAN_ELEMENT, NAN_ELEMENT]), 4),
])
def test_shared_subtrees_holding_nan_are_walked_at_each_occurrence(make, count):
    found = ql.extract_variables(make())
    assert [type(v).__name__ for v in found].count("Element") == count
