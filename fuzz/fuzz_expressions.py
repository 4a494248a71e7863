"""Fuzzes the expression core: random trees from every class and operator, with hostile operands.

    python fuzz/fuzz_expressions.py                       # until stopped
    python fuzz/fuzz_expressions.py --runs 2000           # a fixed number of cases
    python fuzz/fuzz_expressions.py --seed 7 --start 123  # replay case 123 of seed 7 first

Each case builds a tree, prints it in the three forms, compares it, reads its getters, relabels nodes
with set_latex and prints again, sometimes in a thread with a small stack. A build or a use may raise
one of the documented exceptions; anything else (an internal failure, a SystemError, a crash) is a bug
and stops the run with the seed and case that replay it.
"""
import argparse
import math
import os
import random
import sys
import threading

# The in-place build, or the package folder QUENLITH_PACKAGE_DIR names (the sanitizer build).
sys.path.insert(0, os.environ.get("QUENLITH_PACKAGE_DIR")
                or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))

import quenlith as ql  # noqa: E402

ALLOWED = (ql.ModelingError, TypeError, ValueError, ZeroDivisionError, IndexError, OverflowError,
           RecursionError)


class Hostile:
    """An operand whose number protocols misbehave: raise, return absurd values, or relabel a node."""

    def __init__(self, rng, victims):
        self.mode = rng.randrange(5)
        self.victims = victims
        self.rng = rng

    def __index__(self):
        if self.mode == 0:
            raise ValueError("hostile index")
        if self.mode == 1:
            return 2 ** 80
        if self.mode == 2 and self.victims:
            self.rng.choice(self.victims).set_latex("H")
        return 3

    def __float__(self):
        if self.mode == 3:
            raise ArithmeticError("hostile float")
        return math.nan


class Case:
    def __init__(self, rng):
        self.rng = rng
        self.N = ql.Placeholder("N")
        self.a = ql.Placeholder("a", ndim=1)
        self.m = ql.Placeholder("m", ndim=2)
        self.i = ql.Element("i", belong_to=self.N)
        self.j = ql.Element("j", belong_to=(0, self.N))
        self.k = ql.Element("k", belong_to=self.a)
        self.x = ql.BinaryVar("x", shape=[self.N])
        self.y = ql.IntegerVar("y", lower_bound=0, upper_bound=self.N)
        self.z = ql.ContinuousVar("z", shape=[self.N, 3], lower_bound=-1.5, upper_bound=self.m)
        self.nodes = []

    def leaf(self):
        r = self.rng
        odd = [
            lambda: Hostile(r, self.nodes),
            lambda: ql.Placeholder(r.choice(["p", "q\x00r", "ß_1", ""]), ndim=r.choice([0, 0, 1])),
            lambda: "text",
            lambda: None,
            lambda: r.choice([math.inf, -math.inf, math.nan, 1e308, 2 ** 70]),
        ]
        variables = [lambda: self.x[self.i], lambda: self.y, lambda: self.z[self.i, 1]]
        plain = [
            lambda: r.randint(-5, 5),
            lambda: r.choice([0.5, -0.0, 2.25]),
            lambda: ql.NumberLit(r.randint(-3, 3)),
            lambda: self.N,
            lambda: self.i,
            lambda: self.j,
            lambda: self.k,
            lambda: self.a[self.i],
            lambda: self.m[self.i, self.j],
            lambda: self.m[self.i][self.j],
            lambda: self.a.len_at(0),
        ]
        pick = r.random()
        group = odd if pick < 0.08 else variables if pick < 0.2 else plain
        return r.choice(group)()

    def expression(self, depth):
        r = self.rng
        if depth <= 0 or r.random() < 0.2:
            return self.leaf()
        u = lambda: self.expression(depth - 1)  # noqa: E731
        ops = [
            lambda: u() + u(), lambda: u() - u(), lambda: u() * u(), lambda: u() / u(),
            lambda: u() ** u(), lambda: u() % u(), lambda: -u(), lambda: pow(u(), u(), u()),
            lambda: ql.abs(u()), lambda: ql.ceil(u()), lambda: ql.floor(u()),
            lambda: ql.ln(u()), lambda: ql.log10(u()), lambda: ql.log2(u()),
            lambda: ql.min(u(), u()), lambda: ql.max(u(), u(), u()),
            lambda: ql.sum(self.i, u()), lambda: ql.prod((self.j, self.condition(1)), u()),
            lambda: ql.sum([self.i, self.j], u()), lambda: self.x[:].sum(),
            lambda: self.a[u()], lambda: self.m[u(), u()],
        ]
        return r.choice(ops)()

    def condition(self, depth):
        r = self.rng
        e = lambda: self.expression(depth)  # noqa: E731
        if depth <= 0 or r.random() < 0.5:
            return r.choice([lambda: e() == e(), lambda: e() != e(), lambda: e() < e(), lambda: e() <= e(),
                             lambda: e() > e(), lambda: e() >= e()])()
        c = lambda: self.condition(depth - 1)  # noqa: E731
        return r.choice([lambda: c() & c(), lambda: c() | c(), lambda: c() ^ c()])()

    def deep(self):
        r = self.rng
        e = self.N
        step = r.choice([ql.abs, lambda v: v ** 2, lambda v: ql.min(v, 1), lambda v: ql.sum(self.i, v),
                         lambda v: -v, lambda v: v % 3])
        for _ in range(r.choice([100, 2000, 7000])):
            e = step(e)
        return e


def attempt(f):
    try:
        return f()
    except ALLOWED:
        return None


def use(case, node):
    if node is None or not hasattr(node, "_repr_latex_"):
        return
    case.nodes.append(node)
    for render in (str, repr, lambda n: n._repr_latex_()):
        attempt(lambda: render(node))
    attempt(lambda: node == node)
    attempt(lambda: node != case.N)
    for name in ("terms", "left", "right", "base", "exponent", "operand", "index", "condition",
                 "subscripts", "variable", "shape", "array", "axis", "value", "name", "ndim"):
        got = attempt(lambda: getattr(node, name, None))
        if isinstance(got, list):
            for t in got:
                attempt(lambda: str(t))
    if hasattr(node, "set_latex"):
        attempt(lambda: node.set_latex(case.rng.choice([None, "L", "\\alpha_{1}", "a\x00b"])))
        attempt(lambda: node._repr_latex_())
    if case.rng.random() < 0.05:
        def small():
            for render in (str, repr):
                attempt(lambda: render(node))
        old = threading.stack_size(256 * 1024)
        try:
            t = threading.Thread(target=small)
            t.start()
            t.join()
        finally:
            threading.stack_size(old)


def run_case(seed, n):
    rng = random.Random(f"{seed}:{n}")
    case = Case(rng)
    for _ in range(rng.randint(1, 4)):
        pick = rng.random()
        if pick < 0.6:
            node = attempt(lambda: case.expression(rng.randint(1, 5)))
        elif pick < 0.95:
            node = attempt(lambda: case.condition(rng.randint(0, 3)))
        else:
            node = attempt(case.deep)
        use(case, node)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=0, help="number of cases (0: until stopped)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--start", type=int, default=0, help="first case number")
    args = parser.parse_args()
    n = args.start
    try:
        while args.runs == 0 or n < args.start + args.runs:
            try:
                run_case(args.seed, n)
            except BaseException as e:
                if isinstance(e, KeyboardInterrupt):
                    raise
                print(f"case {n} of seed {args.seed} failed: {type(e).__name__}: {e}", file=sys.stderr)
                print(f"replay: python fuzz/fuzz_expressions.py --seed {args.seed} --start {n} --runs 1",
                      file=sys.stderr)
                raise
            n += 1
            if n % 1000 == 0:
                print(f"{n - args.start} cases", flush=True)
    except KeyboardInterrupt:
        pass
    print(f"{n - args.start} cases, seed {args.seed}: no failure")


if __name__ == "__main__":
    main()
