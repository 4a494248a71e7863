"""`+=` against a plain scan: seeded random sequences of additions (new names, same-name replacements,
objectives, penalty terms, variables that clash by name, kind or dimension, structurally equal twins)
must give the problem, the errors and the messages that a direct reading of the duplicated-name rule
gives. The scan below is that reading: it walks every part the new item stays beside, records the
first operand met under each name, then walks the item and collects the clashing names in the order
they are met.
"""
import functools
import operator
import random

import pytest

import quenlith as ql

DUP = "Duplicated name -- different variables share the same name(s): "
NAMES = ["a", "b", "B", "c1", "c10", "c2", "\u00e9", "z"]


def P(name, ndim=0):
    return ("placeholder", name, ndim)


def V(kind, name, shape=(), lower=None, upper=None):
    return ("variable", kind, name, shape, lower, upper)


def E(name, belong_to):
    return ("element", name, belong_to)


def vocabulary():
    """Terms with the operands that the check's walk meets in them, in its order: a variable before its
    bounds (upper, then lower), a subscripted object before its subscripts, an element's set before the
    element."""
    N, N1, M = ql.Placeholder("N"), ql.Placeholder("N", ndim=1), ql.Placeholder("M")
    x = ql.BinaryVar("x")
    y3, y4 = ql.BinaryVar("y", shape=[3]), ql.BinaryVar("y", shape=[4])
    i3, i4, iN = ql.Element("i", belong_to=(0, 3)), ql.Element("i", belong_to=(0, 4)), ql.Element("i", belong_to=N)
    xb, y3v, y4v = V("B", "x"), V("B", "y", (3,)), V("B", "y", (4,))
    return [
        (N, [P("N")]),
        (N1[0], [P("N", 1)]),
        (M, [P("M")]),
        (x, [xb]),
        # Twins: other objects of the same structure (LaTeX and description texts do not count).
        (ql.Placeholder("M"), [P("M")], "twin"),
        (ql.Placeholder("M", latex=r"\mu"), [P("M")], "twin"),
        (ql.BinaryVar("x"), [xb], "twin"),
        (ql.BinaryVar("x", description="another text"), [xb], "twin"),
        (ql.IntegerVar("x", lower_bound=0, upper_bound=3), [V("I", "x", (), 0, 3)]),  # clashes by kind
        (ql.BinaryVar("N"), [V("B", "N")]),  # a variable named like a placeholder
        (y3[1], [y3v]),
        (y4[2], [y4v]),  # clashes by dimension (shape)
        (ql.BinaryVar("y"), [V("B", "y")]),
        (ql.ContinuousVar("z", lower_bound=0, upper_bound=1), [V("C", "z", (), 0, 1)]),
        (ql.IntegerVar("w", lower_bound=0, upper_bound=N), [V("I", "w", (), 0, "N"), P("N")]),
        (ql.sum(i3, y3[i3]), [E("i", 3), y3v, E("i", 3)]),
        (ql.sum(i4, y4[i4]), [E("i", 4), y4v, E("i", 4)]),
        (ql.sum(iN, N1[iN]), [P("N"), E("i", "N"), P("N", 1), P("N"), E("i", "N")]),
    ]


VOCABULARY = vocabulary()


def random_sum(rng, terms, need_variable):
    """An expression of one to three distinct terms (at least one holding a variable when asked) and
    its operands in walk order."""
    with_variable = [k for k, t in enumerate(terms) if any(o[0] == "variable" for o in t[1])]
    picked = rng.sample(range(len(terms)), rng.randint(1, 3))
    if need_variable and not set(picked) & set(with_variable):
        picked[rng.randrange(len(picked))] = rng.choice(with_variable)
    picked = [terms[k] for k in dict.fromkeys(picked)]
    return functools.reduce(operator.add, [t[0] for t in picked]), [o for t in picked for o in t[1]]


def random_item(rng, terms):
    """(object to add, kind, name, operand lists in walk order: one per side or expression)."""
    kind = rng.choice(["objective", "objective", "constraint", "constraint", "constraint", "penalty", "penalty"])
    if kind == "objective":
        if rng.random() < 0.2:
            return rng.randint(-3, 3), kind, None, [[]]
        expr, ops = random_sum(rng, terms, False)
        return expr, kind, None, [ops]
    name = rng.choice(NAMES)
    if kind == "penalty":
        expr, ops = random_sum(rng, terms, True)
        return ql.CustomPenaltyTerm(name, expr), kind, name, [ops]
    left, left_ops = random_sum(rng, terms, True)
    right, right_ops = random_sum(rng, terms, False) if rng.random() < 0.6 else (rng.randint(0, 5), [])
    sense = rng.choice([operator.le, operator.eq, operator.ge])
    return ql.Constraint(name, sense(left, right)), kind, name, [left_ops, right_ops]


class Scan:
    """The problem as the rule sees it: the objective's operands, and per map key the part's own name,
    its operands (a constraint's left side, then its right side) and its text."""

    def __init__(self):
        self.objective = ([], repr(ql.NumberLit(0)))
        self.constraints = {}
        self.penalties = {}

    def clashes(self, kind, name, sides):
        known = {}
        parts = []
        if kind != "objective":
            parts.append(self.objective[0])
        for key in sorted(self.constraints, key=lambda k: k.encode()):
            if not (kind == "constraint" and key == name):
                parts.append(self.constraints[key][1])
        for key in sorted(self.penalties, key=lambda k: k.encode()):
            if not (kind == "penalty" and self.penalties[key][0] == name):
                parts.append(self.penalties[key][1])
        for ops in parts:
            for o in ops:
                if o[0] != "element":
                    known.setdefault(o[2] if o[0] == "variable" else o[1], o)
        elements, found = {}, []
        for ops in sides:
            for o in ops:
                table, key = (elements, o[1]) if o[0] == "element" else (known, o[2] if o[0] == "variable" else o[1])
                if table.setdefault(key, o) != o and key not in found:
                    found.append(key)
            if found:
                break  # a clash on a constraint's left side is reported alone
        return found

    def add(self, obj, kind, name, sides):
        found = self.clashes(kind, name, sides)
        if found:
            return DUP + ", ".join(found)
        ops = [o for side in sides for o in side]
        if kind == "objective":
            self.objective = (ops, repr(ql.NumberLit(obj)) if isinstance(obj, int) else repr(obj))
        else:
            (self.constraints if kind == "constraint" else self.penalties)[name] = (name, ops, str(obj))
        return None

    def snapshot(self):
        order = lambda d: sorted(d, key=lambda k: k.encode())  # noqa: E731
        return (
            self.objective[1],
            [(k, self.constraints[k][2]) for k in order(self.constraints)],
            [(k, self.penalties[k][2]) for k in order(self.penalties)],
        )


def snapshot(p):
    return (
        repr(p.objective),
        [(k, str(c)) for k, c in p.constraints.items()],
        [(k, str(t)) for k, t in p.custom_penalty_terms.items()],
    )


def run(problem, scan, rng, terms, steps):
    outcomes = set()
    for _ in range(steps):
        obj, kind, name, sides = random_item(rng, terms)
        expected = scan.add(obj, kind, name, sides)
        try:
            problem += obj
            got = None
        except ql.ModelingError as e:
            got = str(e)
        assert got == expected, (kind, name, str(obj))
        assert snapshot(problem) == scan.snapshot()
        outcomes.add(expected is None)
    return outcomes


@pytest.mark.parametrize("twins", [False, True])
@pytest.mark.parametrize("seed", range(8))
def test_iadd_matches_plain_scan(seed, twins):
    rng = random.Random(seed)
    terms = [t for t in VOCABULARY if twins or len(t) == 2]
    outcomes = run(ql.Problem("p"), Scan(), rng, terms, 120)
    assert outcomes == {True, False}  # both accepted and refused additions were met


@pytest.mark.parametrize("seed", range(8))
def test_iadd_on_decoded_problem_matches_plain_scan(pb, seed):
    """A decoded problem is not checked: it may hold different variables of one name, and file parts
    under keys other than their own names. Constraints are then left out by key, penalty terms by
    their own name, and the first stored operand of a name (in key order) is the one compared."""
    rng = random.Random(1000 + seed)
    scan = Scan()
    message = pb.Problem()
    message.ParseFromString(_field(pb, ql.Problem("decoded"), "problem"))
    for _ in range(rng.randint(2, 6)):
        obj, kind, name, sides = random_item(rng, VOCABULARY)
        if kind == "objective":
            continue
        key = rng.choice(NAMES)
        ops = [o for side in sides for o in side]
        if kind == "constraint":
            message.constraints[key].ParseFromString(_field(pb, obj, "constraint"))
            scan.constraints[key] = (name, ops, str(obj))
        else:
            message.custom_penalty_terms[key].ParseFromString(_field(pb, obj, "custom_penalty_term"))
            scan.penalties[key] = (name, ops, str(obj))
    problem = ql.from_protobuf(pb.Header(version=1, problem=message).SerializeToString())
    assert snapshot(problem) == scan.snapshot()
    run(problem, scan, rng, VOCABULARY, 60)


def _field(pb, obj, field):
    header = pb.Header()
    header.ParseFromString(ql.to_protobuf(obj))
    return getattr(header, field).SerializeToString()
