"""Building a problem with `+=` and rendering it as LaTeX.

Part 1: problems of 10, 100 and 1,000 constraints, each a forall family over an explicit sum of 100
terms; the time of one `+=` and of the LaTeX text.

Part 2: the PuLP habit of one named row per `+=`, each row over a few subscripted variables, for
constraints and for custom penalty terms. Every `+=` checks the new row's names against what the
problem holds; the time of one `+=` should not grow with the number of rows already there (goal: at
n = 10^5 within 1.5x of n = 10^3). Building 10^4 rows (expressions, row objects and `+=`) is timed
against Pyomo building the same rows as named components of a concrete model (goal: no slower). The
peer is a bench-only dependency (`make bench` installs it); a missing peer is reported and skipped.
"""

import importlib.util
import time

import quenlith as ql
from timing import best

TERMS = 100

N = ql.Placeholder("N")
w = ql.Placeholder("w", ndim=2)
i = ql.Element("i", belong_to=N)
x = ql.BinaryVar("x", shape=[N, TERMS])


def family(k):
    s = 0
    for t in range(TERMS):
        s = s + w[k, t] * x[i, t]
    return ql.Constraint(f"c{k:04d}", s <= 1, forall=i)


def build(n, constraints):
    p = ql.Problem("bench")
    p += ql.sum(i, x[i, 0])
    start = time.perf_counter()
    for c in constraints[:n]:
        p += c
    return p, time.perf_counter() - start


constraints = [family(k) for k in range(1_000)]
print(f"{'constraints':>11} {'us per +=':>10} {'latex ms':>9} {'latex us/constraint':>20}")
per_add = {}
for n in (10, 100, 1_000):
    add_time = min(build(n, constraints)[1] for _ in range(3))
    p, _ = build(n, constraints)
    latex = best(p._repr_latex_, 3)
    per_add[n] = add_time / n * 1e6
    print(f"{n:>11} {per_add[n]:>10.1f} {latex * 1e3:>9.2f} {latex / n * 1e6:>20.1f}")
print(f"per-+= time ratio n=1000 / n=100: {per_add[1_000] / per_add[100]:.2f} (1 = constant, 10 = linear growth)")

# ---- part 2: many named rows --------------------------------------------------------------------------

ROW_SIZES = (1_000, 10_000, 100_000)
PEER_ROWS = 10_000

c = ql.Placeholder("c", ndim=1)
y = ql.IntegerVar("y", shape=[N], lower_bound=0, upper_bound=5)
z = ql.BinaryVar("z", shape=[N])


def row_constraint(k, n):
    return ql.Constraint(f"r{k}", z[k] + 2 * y[k] - z[(k + 1) % n] <= c[k])


def row_penalty(k, n):
    return ql.CustomPenaltyTerm(f"p{k}", (z[k] + y[k] - z[(k + 1) % n] - c[k]) ** 2)


def add_rows(items):
    p = ql.Problem("rows")
    start = time.perf_counter()
    for item in items:
        p += item
    return time.perf_counter() - start


def build_rows(make, n):
    p = ql.Problem("rows")
    for k in range(n):
        p += make(k, n)
    return p


def pyomo_model(n):
    import pyomo.environ as pyo

    m = pyo.ConcreteModel()
    m.c = pyo.Param(range(n), mutable=True, initialize=1.0)
    m.y = pyo.Var(range(n), domain=pyo.Integers, bounds=(0, 5))
    m.z = pyo.Var(range(n), domain=pyo.Binary)
    return m


def pyomo_constraints(m, n):
    import pyomo.environ as pyo

    for k in range(n):
        m.add_component(f"r{k}", pyo.Constraint(expr=m.z[k] + 2 * m.y[k] - m.z[(k + 1) % n] <= m.c[k]))


def pyomo_penalties(m, n):
    import pyomo.environ as pyo

    for k in range(n):
        m.add_component(f"p{k}", pyo.Expression(expr=(m.z[k] + m.y[k] - m.z[(k + 1) % n] - m.c[k]) ** 2))


have_pyomo = importlib.util.find_spec("pyomo") is not None
for kind, make, peer in (("constraints", row_constraint, pyomo_constraints), ("penalty terms", row_penalty, pyomo_penalties)):
    print(f"\nnamed {kind}, one per +=")
    print(f"{'rows':>8} {'us per +=':>10}")
    per_row = {}
    for n in ROW_SIZES:
        items = [make(k, n) for k in range(n)]
        # Small sizes take little time: more runs keep the machine's noise out of the ratio.
        per_row[n] = min(add_rows(items) for _ in range(10 if n < 100_000 else 3)) / n * 1e6
        print(f"{n:>8} {per_row[n]:>10.2f}")
    first, last = ROW_SIZES[0], ROW_SIZES[-1]
    print(f"per-+= time ratio n={last} / n={first}: {per_row[last] / per_row[first]:.2f} (goal <= 1.5)")
    ours = best(lambda: build_rows(make, PEER_ROWS), 3)
    print(f"building {PEER_ROWS} rows: quenlith {ours * 1e3:.1f} ms", end="")
    if not have_pyomo:
        print("; Pyomo not installed")
        continue
    theirs = float("inf")
    for _ in range(3):
        m = pyomo_model(PEER_ROWS)
        start = time.perf_counter()
        peer(m, PEER_ROWS)
        theirs = min(theirs, time.perf_counter() - start)
    print(f", Pyomo {theirs * 1e3:.1f} ms, Pyomo / quenlith {theirs / ours:.2f} (goal >= 1)")
