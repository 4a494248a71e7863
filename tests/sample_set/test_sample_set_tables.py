"""pandas tables and the backend calculation-time report."""

import sys

import numpy as np
import pytest

import quenlith as ql
from build_under_test import run_python
from sample_set_support import make_set

pd = pytest.importorskip("pandas")


def test_record_table_columns(dense_record):
    r = ql.Record({"x": [np.ones(2)], "a": [np.zeros(1)]}, [1])
    table = r.to_pandas()
    assert list(table.columns) == ["solution[a]", "solution[x]", "num_occurrences"]
    assert isinstance(table["solution[x]"][0], np.ndarray) and table["solution[x]"][0].tolist() == [1.0, 1.0]
    assert list(ql.Record({}, [1, 2]).to_pandas().columns) == ["num_occurrences"]
    sparse = dense_record.to_sparse().to_pandas()
    assert sparse["solution[x]"][1] == (([1],), [2.0], (2,))


def test_evaluation_table_columns():
    e = ql.Evaluation(
        energy=[1.0, 2.0], objective=[3.0, 4.0], constraint_violations={"c2": [0.0, 1.0], "c1": [1.0, 0.0]},
        constraint_forall={"c1": [[0, 1]]}, constraint_values=[{"c1": [5.0]}, {"c1": [6.0]}], penalty={"p": [0.5, 0.5]},
    )
    table = e.to_pandas()
    assert list(table.columns) == ["energy", "objective", "constraint_forall", "constraint_values",
                                   "constraint_violation[c1]", "constraint_violation[c2]", "penalty[p]"]
    assert table["constraint_forall"][1] == {"c1": [[0, 1]]}
    assert table["constraint_values"][0] == {"c1": [5.0]}
    plain = ql.Evaluation(energy=[1.0], objective=[2.0]).to_pandas()
    assert plain["constraint_forall"][0] is None and plain["constraint_values"][0] is None


def test_sample_set_table():
    s = make_set({"c": [0.0, 1.0, 0.0]})
    table = s.to_pandas()
    assert list(table.columns) == ["solution[x]", "num_occurrences", "energy", "objective", "constraint_forall",
                                   "constraint_values", "constraint_violation[c]"]
    assert table.shape == (3, 7)


def test_lists_of_other_lengths_reach_pandas():
    with pytest.raises(ValueError):
        ql.Evaluation(energy=[1.0], objective=[1.0, 2.0]).to_pandas()


def test_without_pandas(monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)
    s = make_set()
    for obj in (s, s.record, s.evaluation):
        with pytest.raises(ModuleNotFoundError):
            obj.to_pandas()


def test_import_does_not_import_pandas():
    code = "import sys, quenlith; assert 'pandas' not in sys.modules and 'orjson' not in sys.modules"
    run_python(code, check=True)


# ---- calculation-time report ----------------------------------------------------------------------


def span(span_id, parent, start="2024-01-01T00:00:00.0Z", end="2024-01-01T00:00:01.0Z"):
    return {"start_time": start, "end_time": end, "context": {"span_id": span_id}, "parent_id": parent}


def report(metadata):
    return make_set(metadata=metadata).get_backend_calculation_time()


def test_report_tree():
    metadata = {
        "R": span("r", None, end="2024-01-01T00:00:09.0Z"),
        "A": span("a", "r", end="2024-01-01T00:00:00.5Z"),
        "B": span("b", "r"),
        "C": span("c", "b", end="2024-01-01T00:00:00.25Z"),
        "group": {"inner": span("i", "r")},
        "other": 3,
    }
    snapshot = repr(metadata)
    assert report(metadata) == {"R": {"A": 0.5, "B": {"C": 0.25}}}
    assert repr(metadata) == snapshot


def test_report_roots():
    assert report({}) == {}
    assert report({"x": {"parent_id": "p"}, "y": {"a": 1}, "z": 1}) == {}
    assert report({"R": span("r", None, end="2024-01-01T00:00:00.5Z")}) == {"R": 0.5}
    two = report({"S": span("s", None), "R": span("r", None, end="2024-01-01T00:00:02.0Z")})
    assert list(two.items()) == [("S", 1.0), ("R", 2.0)]


@pytest.mark.parametrize(
    "metadata, error",
    [
        ({"R": {"parent_id": None}}, KeyError),
        ({"R": span("r", None, end="2024-01-01T00:00:01")}, ValueError),
        ({"R": {"start_time": "2024-01-01T00:00:00.0Z", "parent_id": None}}, KeyError),
        ({1: span("r", None)}, TypeError),
    ],
)
def test_report_errors(metadata, error):
    with pytest.raises(error):
        report(metadata)
