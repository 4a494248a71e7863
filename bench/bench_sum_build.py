"""Building a sum term by term in a Python loop must be near-linear: time per term for growing n."""


import quenlith as ql
from timing import best


def operands(n):
    c = ql.Placeholder("c", ndim=1)
    x = ql.BinaryVar("x", shape=[n])
    return [c[k] for k in range(n)], [x[k] for k in range(n)]


def plain(cs, xs):
    # s = s + c[k] * x[k]: no constant in the sum
    s = 0
    for c, x in zip(cs, xs):
        s = s + c * x
    return s


def with_constant(cs, xs):
    # a constant that stays the last term while terms are inserted before it
    s = 1
    for c, x in zip(cs, xs):
        s = s + c * x + 1
    return s


def merged(cs, xs):
    # each step merges a two-term sum (with its own constant) into the running sum
    s = 0
    for c, x in zip(cs, xs):
        s = s + (c * x - 1)
    return s


cases = [("s + c*x", plain), ("s + c*x + 1", with_constant), ("s + (c*x - 1)", merged)]
print(f"{'n':>8} " + " ".join(f"{name + ' ns/term':>22}" for name, _ in cases))
per_term = {}
for n in (1_000, 10_000, 100_000):
    cs, xs = operands(n)
    runs = 5 if n < 100_000 else 3
    per_term[n] = [best(fn, runs, cs, xs) / n * 1e9 for _, fn in cases]
    print(f"{n:>8} " + " ".join(f"{t:>22.1f}" for t in per_term[n]))
ratio = max(b / a for a, b in zip(per_term[1_000], per_term[100_000]))
print(f"per-term time ratio n=1e5 / n=1e3 (worst case): {ratio:.2f}")
