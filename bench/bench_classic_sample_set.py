"""Classic sample sets: a set of 10^4 samples of a 10^3-element variable.

SampleSet.from_dict, to_pandas, feasible and lowest, each against building the same pandas DataFrame
directly from the same arrays (the table to_pandas makes). Goal: to_pandas within 1.5x of that.
to_pandas hands out new arrays (the set's values are never shared), so a second peer builds the
frame from fresh copies of the arrays: that is the work to_pandas cannot avoid.
"""


import numpy as np
import pandas as pd

import quenlith as ql
from timing import best


n, m = 10_000, 1_000
rng = np.random.default_rng(0)
samples = list(rng.random((n, m)))
energy = rng.random(n)
objective = rng.random(n)
violation = np.where(rng.random(n) < 0.5, 0.0, 1.0)
data = {
    "record": {"solution": {"x": samples}, "num_occurrences": [1] * n},
    "evaluation": {"energy": energy, "objective": objective, "constraint_violations": {"c": violation}},
    "measuring_time": {},
}
s = ql.SampleSet.from_dict(data)


def direct_frame(copy=False):
    columns = {
        "solution[x]": [np.copy(a) for a in samples] if copy else samples,
        "num_occurrences": [1] * n,
        "energy": energy.tolist(),
        "objective": objective.tolist(),
        "constraint_forall": None,
        "constraint_values": None,
        "constraint_violation[c]": violation.tolist(),
    }
    return pd.DataFrame.from_dict(columns)


t_peer = best(direct_frame)
t_copy_peer = best(lambda: direct_frame(copy=True))
print(f"peer: pandas.DataFrame.from_dict of the same arrays {t_peer * 1e3:8.1f} ms")
print(f"peer: the same from copies of the arrays            {t_copy_peer * 1e3:8.1f} ms")
for name, fn in (
    ("SampleSet.from_dict", lambda: ql.SampleSet.from_dict(data)),
    ("SampleSet.to_pandas", lambda: s.to_pandas()),
    ("SampleSet.feasible", lambda: s.feasible()),
    ("SampleSet.lowest", lambda: s.lowest()),
):
    t = best(fn)
    print(f"{name:<22} {t * 1e3:8.1f} ms   ratio to the peer {t / t_peer:6.2f}   to the copying peer {t / t_copy_peer:5.2f}")
