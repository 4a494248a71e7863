"""Printing a sum of n terms must be linear in n: time per term of str, repr and LaTeX.

Each term is a few nodes spread over the heap; once they no longer fit in the CPU caches (between
10^4 and 10^5 terms) every node costs a memory fetch, so the time per term rises once and then stays
flat for larger sums. A quadratic printer would instead grow tenfold per step.
"""


import quenlith as ql
from timing import best


def build_sum(n):
    # Alternating signs exercise the minus-sign rewriting of sum terms.
    xs = [ql.Placeholder(f"x{k}") for k in range(n)]
    s = 0
    for k, x in enumerate(xs):
        s = s + (k + 1) * x if k % 2 == 0 else s - (k + 1) * x
    return s + 1


print(f"{'n':>8} {'str ns/term':>12} {'repr ns/term':>13} {'latex ns/term':>14}")
per_term = {}
for n in (1_000, 10_000, 100_000):
    s = build_sum(n)
    runs = 5 if n < 100_000 else 3
    times = [best(f, runs) for f in (lambda: str(s), lambda: repr(s), lambda: s._repr_latex_())]
    per_term[n] = [t / n * 1e9 for t in times]
    print(f"{n:>8} {per_term[n][0]:>12.1f} {per_term[n][1]:>13.1f} {per_term[n][2]:>14.1f}")
for lo, hi in ((1_000, 10_000), (10_000, 100_000)):
    ratio = max(b / a for a, b in zip(per_term[lo], per_term[hi]))
    print(f"per-term time ratio n={hi} / n={lo} (worst of the three forms): {ratio:.2f}")
