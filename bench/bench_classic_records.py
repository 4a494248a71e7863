"""Classic records: copying dense samples in and out, and the sparse conversion.

Record from a dense 10^4 x 10^3 float64 array (read as 10^4 samples) and back through its `solution`
getter, against numpy.copy of the same array; Record.to_sparse of one 1%-dense 10^6 vector against
numpy.nonzero of the same data. Goal: within 2x of the peer.
"""


import numpy as np

import quenlith as ql
from timing import best


rng = np.random.default_rng(0)
matrix = rng.random((10_000, 1_000))
record = ql.Record({"x": matrix}, [1] * 10_000)

t_in = best(lambda: ql.Record({"x": matrix}, [1] * 10_000))
t_out = best(lambda: record.solution)
t_copy = best(lambda: np.copy(matrix))
print(f"Record from a 10^4 x 10^3 array  {t_in * 1e3:8.1f} ms   numpy.copy {t_copy * 1e3:7.1f} ms   ratio {t_in / t_copy:5.2f}")
print(f"Record.solution back to arrays   {t_out * 1e3:8.1f} ms   numpy.copy {t_copy * 1e3:7.1f} ms   ratio {t_out / t_copy:5.2f}")

vector = np.zeros(1_000_000)
vector[rng.choice(1_000_000, 10_000, replace=False)] = rng.random(10_000) + 1.0
dense = ql.Record({"v": [vector]}, [1])
t_sparse = best(lambda: dense.to_sparse())
t_nonzero = best(lambda: np.nonzero(vector))
print(f"to_sparse of a 1%-dense 10^6     {t_sparse * 1e3:8.1f} ms   numpy.nonzero {t_nonzero * 1e3:4.1f} ms   ratio {t_sparse / t_nonzero:5.2f}")
