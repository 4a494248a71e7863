"""Public netlib and MIPLIB instances read by load_mps agree with highspy's reader: numbers of rows,
columns and non-zeros, row bounds and coefficients, column bounds, integrality and objective
coefficients. Neither reader's names are compared: rows and columns are matched as multisets.

Allowances for the two readers' conventions: a ranged row is one row with two finite sides in highspy
and two rows (a >= row and a <= row) here; free rows are dropped by highspy and are in no index list
here; highspy drops matrix entries of magnitude up to 1e-9; a binary column has no bound arrays here
(its bounds are 0 and 1); an integer column without bounds is [0, +inf) here and [0, 1] in highspy."""
import math
import os
from collections import Counter

import numpy as np
import pytest

import quenlith as ql

from mps_files import mps_data_dir

highspy = pytest.importorskip("highspy")

INF = math.inf
FOLDER = mps_data_dir()
VALID = ["25fv47", "adlittle", "afiro", "egout", "flugpl", "gas11", "gesa2", "lseu", "p0548", "small_mip",
         "sp150x300d"]
SMALL_ENTRY = 1e-9


def ours(path):
    _, d = ql.load_mps(path)
    columns = []
    for n, lower, upper, cost, integral in (("nb", None, None, "cb", True), ("ni", "li", "ui", "ci", True),
                                            ("nr", "lr", "ur", "cr", False)):
        count = d[n]
        if count == 0:
            continue
        lo = d[lower] if lower else np.zeros(count)
        up = d[upper] if upper else np.ones(count)
        c = d.get(cost, np.zeros(count))
        for j in range(count):
            bounds = (float(lo[j]), float(up[j]))
            if n == "ni" and bounds == (0.0, INF):
                bounds = (0.0, 1.0)
            columns.append((integral,) + bounds + (float(c[j]),))
    rows = []
    for key, sides in (("eq_idx", lambda b: (b, b)), ("lte_idx", lambda b: (-INF, b)),
                       ("gte_idx", lambda b: (b, INF))):
        for r in d[key]:
            values = [v for e in ("eb", "ei", "er") if e in d for v in d[e][r] if abs(v) > SMALL_ENTRY]
            rows.append(sides(d["b"][r]) + (tuple(sorted(values)),))
    return d, columns, rows


def theirs(path):
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    assert h.readModel(path) in (highspy.HighsStatus.kOk, highspy.HighsStatus.kWarning)
    lp = h.getLp()
    a = lp.a_matrix_
    start, index, value = list(a.start_), list(a.index_), list(a.value_)
    integrality = list(lp.integrality_) or [0] * lp.num_col_
    row_values = [[] for _ in range(lp.num_row_)]
    columns = []
    for j in range(lp.num_col_):
        for i, v in zip(index[start[j]:start[j + 1]], value[start[j]:start[j + 1]]):
            row_values[i].append(v)
        columns.append((int(integrality[j]) != 0, float(lp.col_lower_[j]), float(lp.col_upper_[j]),
                        float(lp.col_cost_[j])))
    rows = []
    for i in range(lp.num_row_):
        lo, up, values = lp.row_lower_[i], lp.row_upper_[i], tuple(sorted(row_values[i]))
        if lo == -INF and up == INF:
            continue
        if lo != up and lo > -INF and up < INF:
            rows += [(lo, INF, values), (-INF, up, values)]
        else:
            rows.append((lo, up, values))
    return lp, columns, rows


@pytest.mark.skipif(FOLDER is None, reason="the shared MPS data folder is absent")
@pytest.mark.parametrize("name", VALID)
def test_agrees_with_highspy(name):
    path = os.path.join(FOLDER, f"{name}.mps.gz")
    d, our_columns, our_rows = ours(path)
    lp, their_columns, their_rows = theirs(path)
    assert d["nb"] + d["ni"] + d["nr"] == lp.num_col_
    assert len(our_rows) == len(their_rows)
    assert sum(len(r[2]) for r in our_rows) == sum(len(r[2]) for r in their_rows)
    assert Counter(our_columns) == Counter(their_columns)
    assert Counter(our_rows) == Counter(their_rows)
    problem, _ = ql.load_mps(path)
    assert len(problem.constraints) == 3
