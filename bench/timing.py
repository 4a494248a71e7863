"""The one timing rule of the benches: the best of a few runs, since the machines are shared and noisy."""

import time


def best(fn, runs=3, *args):
    """The shortest wall time of `runs` calls of fn(*args), in seconds."""
    t = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        fn(*args)
        t = min(t, time.perf_counter() - start)
    return t
