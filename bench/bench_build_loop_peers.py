"""The build loop `s = s + c[k] * x[k]` against PyQUBO and Pyomo: µs per term at n = 10^5 and the ratio
of each peer's time to ours. The peers are bench-only dependencies (`make bench` installs them); a peer
that is not installed is reported and skipped.
"""

import importlib.util
import time

import quenlith as ql

N = 100_000


def loop(cs, xs):
    s = 0
    for c, x in zip(cs, xs):
        s = s + c * x
    return s


def best(fn, runs=3):
    t = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        t = min(t, time.perf_counter() - start)
    return t


def quenlith_operands():
    c = ql.Placeholder("c", ndim=1)
    x = ql.BinaryVar("x", shape=[N])
    return [c[k] for k in range(N)], [x[k] for k in range(N)]


def pyqubo_operands():
    import pyqubo

    x = pyqubo.Array.create("x", shape=N, vartype="BINARY")
    return [pyqubo.Placeholder(f"c[{k}]") for k in range(N)], [x[k] for k in range(N)]


def pyomo_operands():
    import pyomo.environ as pyo

    m = pyo.ConcreteModel()
    m.c = pyo.Param(range(N), mutable=True, initialize=1.0)
    m.x = pyo.Var(range(N), domain=pyo.Binary)
    return [m.c[k] for k in range(N)], [m.x[k] for k in range(N)]


cs, xs = quenlith_operands()
ours = best(lambda: loop(cs, xs))
print(f"{'library':<10}{'us/term':>10}{'time / quenlith':>18}")
print(f"{'quenlith':<10}{ours / N * 1e6:>10.3f}{1.0:>18.2f}")
for name, module, make in (("PyQUBO", "pyqubo", pyqubo_operands), ("Pyomo", "pyomo", pyomo_operands)):
    if importlib.util.find_spec(module) is None:
        print(f"{name:<10}{'not installed':>28}")
        continue
    pcs, pxs = make()
    t = best(lambda: loop(pcs, pxs))
    print(f"{name:<10}{t / N * 1e6:>10.3f}{t / ours:>18.2f}")
