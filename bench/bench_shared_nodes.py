"""Walks over shared nodes: time against depth for a condition c_k = c_{k-1} & c_{k-1} (2**depth paths,
depth + 2 nodes) and a subscript s_k = q[s_{k-1}, s_{k-1}].

Each walk that does not depend on the path (extract_variables, the decision-variable check of a
conditional sum, the scope check of a forall condition, the name check of Problem +=) is timed at depths
10 to 40 and against a chain of the same number of nodes without sharing (c_k = c_{k-1} & leaf_k): a
walk that visits a shared node once keeps the ratio near 1 at every depth, one that follows every path
doubles its time per level and never finishes at depth 40.
"""

import quenlith as ql
from timing import best

a = ql.Placeholder("a")
x = ql.BinaryVar("x", shape=[a])
i = ql.Element("i", a)
p = ql.Placeholder("p", ndim=1)
q = ql.Placeholder("q", ndim=2)


def shared_condition(depth):
    c = p[i] == 1
    for _ in range(depth):
        c = c & c
    return c


def chained_condition(depth):
    c = p[i] == 1
    for k in range(depth):
        c = c & (p[i] == k)
    return c


def shared_subscript(depth):
    s = q[i, i]
    for _ in range(depth):
        s = q[s, s]
    return s


def chained_subscript(depth):
    s = q[i, i]
    for k in range(depth):
        s = q[s, k]
    return s


def problem_add(c):
    pr = ql.Problem("pr")
    pr += ql.sum((i, c), x[i])
    pr += ql.Constraint("k", x[i] == 1, forall=[(i, c)])
    return pr


WALKS = [
    ("extract_variables(condition)", shared_condition, chained_condition, ql.extract_variables),
    ("extract_variables(subscript)", shared_subscript, chained_subscript, ql.extract_variables),
    ("sum((i, condition), x[i])", shared_condition, chained_condition, lambda c: ql.sum((i, c), x[i])),
    ("Constraint(forall=(i, condition))", shared_condition, chained_condition,
     lambda c: ql.Constraint("k", x[i] == 1, forall=[(i, c)])),
    ("Problem += sum and constraint", shared_condition, chained_condition, problem_add),
]
DEPTHS = [10, 20, 30, 40]

print(f"{'walk':<36} " + " ".join(f"{'depth ' + str(d) + ' us':>12}" for d in DEPTHS) + f" {'shared/chain at ' + str(DEPTHS[-1]):>19}")
for name, shared, chained, walk in WALKS:
    times = []
    for d in DEPTHS:
        tree = shared(d)
        times.append(best(lambda: walk(tree), 5))
    chain = chained(DEPTHS[-1])
    t_chain = best(lambda: walk(chain), 5)
    print(f"{name:<36} " + " ".join(f"{t * 1e6:>12.1f}" for t in times) + f" {times[-1] / t_chain:>19.2f}")
