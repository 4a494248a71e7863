"""Memory per operand: resident-set growth per `c[k]`, per `x[k]` and per term of a sum, n = 10^5.

Each figure is the growth of the process's resident set while n objects are made and kept, divided by
n, Python objects included (goals: at most 250 bytes per `c[k]` and per `x[k]`, at most 120 per term
of `s = s + c[k] * x[k]`, the product included).
"""

import gc

import quenlith as ql

N = 100_000


def resident():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


def grown(make):
    gc.collect()
    before = resident()
    kept = make()
    after = resident()
    return kept, (after - before) / N


c = ql.Placeholder("c", ndim=1)
x = ql.BinaryVar("x", shape=[N])
cs, per_c = grown(lambda: [c[k] for k in range(N)])
xs, per_x = grown(lambda: [x[k] for k in range(N)])
products, per_product = grown(lambda: [a * b for a, b in zip(cs, xs)])


def build():
    s = 0
    for p in products:
        s = s + p
    return s


total, per_term = grown(build)
print(f"{'operand':<34}{'bytes':>8}{'goal':>8}")
rows = (
    ("c[k]", per_c, 250),
    ("x[k]", per_x, 250),
    ("c[k] * x[k] (the product node)", per_product, None),
    ("its place in the sum", per_term, None),
    ("one term of the sum (both)", per_product + per_term, 120),
)
for name, value, goal in rows:
    print(f"{name:<34}{value:>8.0f}{(goal or ''):>8}")
