"""Time to build typical models: microseconds per model (best of several rounds).

knapsack: one sum objective and one capacity condition.
tsp: a quadratic objective over three nested indices with a modulo subscript, assignment sums, and a
conditional sum; with `Problem`/`Constraint` available, the constraints carry forall lists (single and
conditional), so the forall duplicate and scope checks are part of the time.
"""

import time

import quenlith as ql


def knapsack():
    v = ql.Placeholder("v", ndim=1)
    w = ql.Placeholder("w", ndim=1)
    W = ql.Placeholder("W")
    N = v.len_at(0, latex="N")
    x = ql.BinaryVar("x", shape=[N])
    i = ql.Element("i", belong_to=(0, N))
    objective = ql.sum(i, v[i] * x[i])
    capacity = ql.sum(i, w[i] * x[i]) <= W
    if hasattr(ql, "Problem") and hasattr(ql, "Constraint"):
        problem = ql.Problem("knapsack", sense=ql.ProblemSense.MAXIMIZE)
        problem += objective
        problem += ql.Constraint("capacity", capacity)
        return problem
    return objective, capacity


def tsp():
    d = ql.Placeholder("d", ndim=2)
    N = d.len_at(0, latex="N")
    x = ql.BinaryVar("x", shape=[N, N])
    i = ql.Element("i", belong_to=(0, N))
    j = ql.Element("j", belong_to=(0, N))
    t = ql.Element("t", belong_to=(0, N))
    objective = ql.sum([i, j, t], d[i, j] * x[t, i] * x[(t + 1) % N, j])
    one_city = ql.sum(i, x[t, i]) == 1
    one_time = ql.sum(t, x[t, i]) == 1
    no_self = ql.sum([i, (j, j != i)], d[i, j] * x[i, j]) <= ql.sum(i, d[i, i])
    if hasattr(ql, "Problem") and hasattr(ql, "Constraint"):
        problem = ql.Problem("tsp")
        problem += objective
        problem += ql.Constraint("one-city", one_city, forall=t)
        problem += ql.Constraint("one-time", one_time, forall=[i])
        problem += ql.Constraint("pairs", x[i, j] + x[j, i] <= 1, forall=[i, (j, j != i)])
        return problem
    return objective, one_city, one_time, no_self


def per_model_us(build, rounds=7, repeat=200):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        for _ in range(repeat):
            build()
        best = min(best, (time.perf_counter() - start) / repeat)
    return best * 1e6


for name, build in (("knapsack", knapsack), ("tsp", tsp)):
    print(f"{name:10s} {per_model_us(build):10.1f} us/model")
