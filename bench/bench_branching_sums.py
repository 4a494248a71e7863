"""Sums and products built in branching ways cost the same per step whatever the size of the sum.

Each pattern runs a loop whose every step builds on a sum of n terms; the bench prints the cost per
step at n = 10^3, 10^4 and 10^5 and the ratio of the cost per step at 10^5 to that at 10^3 (flat in n:
a ratio near 1; the goal is at most 1.5 for each pattern). Copying the whole sum on a step would make
that ratio about 100.
"""


import quenlith as ql
from timing import best

STEPS = 2_000
PHASE = 32  # the number of terms of one chunk


def grown(n, xs):
    # a sum of n terms built the usual way
    s = 0
    for k in range(n):
        s = s + xs[k]
    return s


def side_branch(s, xs, ys):
    # s2 = s + a[k]; s = s + p[k]: two sums sharing one partial sum
    for a, p in zip(xs, ys):
        s2 = s + a
        s = s + p
    return s, s2


def side_constant(s, xs, ys):
    for p in ys:
        s2 = s + 1
        s = s + p
    return s, s2


def products(p, xs, ys):
    # q = p * b; p = p * a
    for a, b in zip(xs, ys):
        q = p * b
        p = p * a
    return p, q


def grown_once(s, xs, ys):
    # appending to a sum that has already been appended to: s + y, s + 1, s - t on one grown s
    s + xs[0]
    for y, t in zip(xs, ys):
        s + y
        s + 1
        s - t
    return s


def from_left(s, xs, ys):
    # s = (a + b) + s: the left sum's terms come first
    for a, b in zip(xs, ys):
        s = (a + b) + s
    return s


def merged(s, xs, ys):
    # s = s + (a - b): a small sum merged into the running one
    for a, b in zip(xs, ys):
        s = s + (a - b)
    return s


x = ql.BinaryVar("x", shape=[100_000 + PHASE])
y = ql.BinaryVar("y", shape=[STEPS])
z = ql.BinaryVar("z", shape=[STEPS])
xs = [x[k] for k in range(100_000 + PHASE)]
ys = [y[k] for k in range(STEPS)]
zs = [z[k] for k in range(STEPS)]

patterns = [
    ("s2 = s + a; s = s + p", side_branch, "sum"),
    ("s2 = s + 1; s = s + p", side_constant, "sum"),
    ("q = p * b; p = p * a", products, "product"),
    ("s + y, s + 1, s - t", grown_once, "sum"),
    ("s = (a + b) + s", from_left, "sum"),
    ("s = s + (a - b)", merged, "sum"),
]
sizes = (1_000, 10_000, 100_000)
print(f"{'pattern':<24}" + "".join(f"{'ns/step n=' + format(n, ','):>20}" for n in sizes) + f"{'ratio 1e5/1e3':>15}")
worst = 0.0
for name, fn, kind in patterns:
    per_step = []
    for n in sizes:
        # A step copies at most one chunk of a sum's last terms, however long the sum; how many
        # depends on where the sum's length falls within a chunk, so each size is measured at
        # several lengths spread over one chunk and the costs averaged.
        t = 0.0
        for m in range(n, n + PHASE, PHASE // 4):
            if kind == "sum":
                start = grown(m, xs)
            else:
                start = xs[0]
                for k in range(1, m):
                    start = start * xs[k]
            t += best(fn, 3, start, ys, zs) / STEPS * 1e9
        per_step.append(t / 4)
    ratio = per_step[-1] / per_step[0]
    worst = max(worst, ratio)
    print(f"{name:<24}" + "".join(f"{t:>20.0f}" for t in per_step) + f"{ratio:>15.2f}")
print(f"worst per-step ratio n=1e5 / n=1e3: {worst:.2f} (goal <= 1.5)")

# Structural equality of two sums built apart (no shared nodes): time per term.
n = 100_000
c = ql.Placeholder("c", ndim=1)
left = grown(n, [c[k] * xs[k] for k in range(n)])
right = grown(n, [c[k] * xs[k] for k in range(n)])
assert ql.is_same(left, right)
print(f"is_same of two 10^5-term sums built apart: {best(ql.is_same, 3, left, right) / n * 1e9:.0f} ns/term")
