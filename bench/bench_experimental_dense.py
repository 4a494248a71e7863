"""Experimental sample sets from dense arrays and back: 10^5 samples of one variable with 10^2 values.

SampleSet.from_array stores each array sparsely (only the non-zero values, keyed by their index) and
Sample.to_dense expands it again; the peer is plain NumPy doing the same copies: each array copied
in, and a new dense array per sample handed back out.
"""


import numpy as np

from quenlith import experimental as xp
from timing import best

N_SAMPLES = 100_000
N_VALUES = 100


rng = np.random.default_rng(1)
dense = rng.random((N_SAMPLES, N_VALUES))
dense[dense < 0.5] = 0.0  # half of the values are zeros, as in a typical binary solution
samples = [{"x": row} for row in dense]


def ours():
    ss = xp.SampleSet.from_array(samples)
    return [s.to_dense() for s in ss]


def numpy_peer():
    stored = [{k: np.array(v, copy=True) for k, v in d.items()} for d in samples]
    return [{k: np.array(v, copy=True) for k, v in d.items()} for d in stored]


check = ours()
assert all(np.array_equal(c["x"], d["x"]) for c, d in zip(check, samples))
t_ours = best(ours)
t_peer = best(numpy_peer)
print(f"{N_SAMPLES} samples x {N_VALUES} values, from dense arrays and back to dense")
print(f"quenlith.experimental: {t_ours * 1e3:8.1f} ms")
print(f"plain NumPy copies:    {t_peer * 1e3:8.1f} ms")
print(f"ratio quenlith / NumPy: {t_ours / t_peer:.2f} (goal: within 3)")
