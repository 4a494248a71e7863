"""Building a problem with `+=` and rendering it as LaTeX.

Problems of 10, 100 and 1,000 constraints, each a forall family over an explicit sum of 100 terms.
Every `+=` checks the new constraint against the whole problem for variables that share a name, so
its cost grows with the size of the problem; the table shows by how much.
"""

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
    add_time = min(build(n, constraints)[1] for _ in range(3 if n < 1_000 else 1))
    p, _ = build(n, constraints)
    latex = best(p._repr_latex_, 3)
    per_add[n] = add_time / n * 1e6
    print(f"{n:>11} {per_add[n]:>10.1f} {latex * 1e3:>9.2f} {latex / n * 1e6:>20.1f}")
print(f"per-+= time ratio n=1000 / n=100: {per_add[1_000] / per_add[100]:.2f} (1 = constant, 10 = linear growth)")
