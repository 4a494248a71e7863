"""SampleSet: construction, the shared metadata dict, copies, equality, text, dict and JSON forms."""

import math

import numpy as np
import pytest

import quenlith as ql
from sample_set_support import make_set


def parts():
    return ql.Record({}, []), ql.Evaluation(), ql.MeasuringTime()


def test_class_surface():
    assert ql.SampleSet.__text_signature__ == "(record, evaluation, measuring_time, metadata=None)"
    assert ql.SampleSet.feasible.__text_signature__ == "($self, rtol=1e-5, atol=1e-8)"
    assert ql.SampleSet.lowest.__doc__.startswith(
        "Return a `SampleSet` with feasible solutions which has the lowest objective.")
    # feasible and lowest state the feasibility condition, infeasible its negation
    for method, condition in [("feasible", "\\\\leq"), ("lowest", "\\\\leq"), ("infeasible", ">")]:
        note = getattr(ql.SampleSet, method).__doc__.split("Note\n-----\n")[1]
        assert f"$|0 - v| {condition} \\\\mathrm{{atol}} + \\\\mathrm{{rtol}} \\\\cdot |v|$" in note
    names = ["to_dict", "from_dict", "to_json", "from_json", "to_pandas", "to_dense", "feasible", "infeasible",
             "lowest", "is_dense", "is_sparse", "get_backend_calculation_time"]
    assert [n for n in vars(ql.SampleSet) if n in names] == names
    with pytest.raises(TypeError):
        hash(ql.SampleSet(*parts()))


@pytest.mark.parametrize(
    "args, message",
    [
        (({}, ql.Evaluation(), ql.MeasuringTime()), "argument 'record': 'dict' object cannot be converted to 'Record'"),
        ((ql.Record({}, []), 1, ql.MeasuringTime()), "argument 'evaluation': 'int' object cannot be converted to 'Evaluation'"),
        ((ql.Record({}, []), ql.Evaluation(), ql.SolvingTime()),
         "argument 'measuring_time': 'quenlith.SolvingTime' object cannot be converted to 'MeasuringTime'"),
        ((ql.Record({}, []), ql.Evaluation(), ql.MeasuringTime(), []),
         "argument 'metadata': 'list' object cannot be converted to 'PyDict'"),
    ],
)
def test_construction_errors(args, message):
    with pytest.raises(TypeError) as info:
        ql.SampleSet(*args)
    assert str(info.value) == message


def test_metadata_identity_rules():
    a, b = ql.SampleSet(*parts()), ql.SampleSet(*parts(), None)
    assert a.metadata == {} and b.metadata == {} and a.metadata is not b.metadata
    shared = {}
    s1, s2 = ql.SampleSet(*parts(), shared), ql.SampleSet(*parts(), metadata=shared)
    shared["k"] = 1
    assert s1.metadata is shared and s2.metadata["k"] == 1
    assert s1.metadata is s1.metadata
    d = s1.to_dict()
    assert d["metadata"] is shared
    assert ql.SampleSet.from_dict(d).metadata is shared
    for derived in (s1.to_dense(), s1.feasible(), s1.infeasible(), ql.concatenate([s1])):
        assert derived.metadata is shared
    assert ql.concatenate([s1, s2]).metadata is not shared
    other = {"x": 1}
    s1.metadata = other
    assert s1.metadata is other and s2.metadata is shared
    with pytest.raises(TypeError, match="^argument 'metadata': 'NoneType' object cannot be converted to 'PyDict'$"):
        s1.metadata = None
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del s1.metadata


def test_parts_are_copied():
    record = ql.Record({}, [1])
    s = ql.SampleSet(record, ql.Evaluation(), ql.MeasuringTime())
    record.num_occurrences = [2]
    assert s.record.num_occurrences == [1]
    got = s.record
    got.num_occurrences = [5]
    assert s.record.num_occurrences == [1] and s.record is not s.record
    s.record = got
    assert s.record.num_occurrences == [5]
    with pytest.raises(TypeError, match="^argument 'record': 'dict' object cannot be converted to 'Record'$"):
        s.record = {}
    with pytest.raises(TypeError, match="^argument 'measuring_time': "):
        s.measuring_time = None
    for attr in ("record", "evaluation", "measuring_time"):
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(s, attr)


def test_equality(dense_record):
    assert ql.SampleSet(*parts(), {"a": 1}) == ql.SampleSet(*parts(), {"a": 1})
    assert ql.SampleSet(*parts(), {"a": 1}) != ql.SampleSet(*parts(), {"a": 2})
    nan = ql.SampleSet(ql.Record({}, []), ql.Evaluation(energy=[math.nan]), ql.MeasuringTime())
    assert nan != nan
    s = ql.SampleSet(*parts())
    assert (s == 1) is False and (s != 1) is True
    with pytest.raises(TypeError, match="^Comparison '<' not supported for SampleSet$"):
        s < s
    sparse = ql.SampleSet(dense_record.to_sparse(), ql.Evaluation(), ql.MeasuringTime())
    assert sparse != ql.SampleSet(dense_record, ql.Evaluation(), ql.MeasuringTime())

    class Boom:
        def __eq__(self, other):
            raise RuntimeError("boom")

    with pytest.raises(RuntimeError, match="boom"):
        ql.SampleSet(*parts(), {"a": Boom()}) == ql.SampleSet(*parts(), {"a": Boom()})


def test_text_forms():
    s = make_set(constraint_forall={"c": [[0]]}, metadata={"k": "v"})
    text, rep = str(s), repr(s)
    assert rep.startswith("SampleSet(record=Record(solution={'x': [(([0],), [1.0], (3,)),")
    assert ", evaluation=" + repr(s.evaluation) + ", measuring_time=" + str(s.measuring_time) in rep
    assert ", evaluation=" + str(s.evaluation) + ", measuring_time=" in text
    assert rep.endswith(", metadata={'k': 'v'})") and text.endswith(", metadata={'k': 'v'})")
    assert text.replace(str(s.evaluation), repr(s.evaluation)) == rep


@pytest.mark.parametrize("text", [str, repr])
def test_unprintable_metadata(monkeypatch, text):
    class Loud(dict):
        def __repr__(self):
            raise ValueError("no")

    seen = []
    monkeypatch.setattr("sys.unraisablehook", lambda u: seen.append(u.exc_type))
    s = ql.SampleSet(*parts(), Loud())
    assert text(s).endswith(", metadata=<unprintable Loud object>)")
    assert seen == [ValueError]


# An interrupt or memory exhaustion inside the metadata's text is no printing failure: it reaches the
# caller, and nothing is reported as unraisable.
@pytest.mark.parametrize("exc", [KeyboardInterrupt, MemoryError])
@pytest.mark.parametrize("text", [str, repr])
@pytest.mark.parametrize("inner", [False, True], ids=["metadata dict", "value in it"])
def test_interrupt_in_metadata_text_propagates(monkeypatch, text, exc, inner):
    class Stopped:
        def __repr__(self):
            raise exc("stop")

    class StoppedDict(dict):
        __repr__ = Stopped.__repr__

    seen = []
    monkeypatch.setattr("sys.unraisablehook", lambda u: seen.append(u.exc_type))
    s = ql.SampleSet(*parts(), {"k": Stopped()} if inner else StoppedDict())
    with pytest.raises(exc, match="^stop$"):
        text(s)
    assert seen == []


def test_dense_and_sparse(dense_record):
    s = ql.SampleSet(dense_record, ql.Evaluation(), ql.MeasuringTime())
    assert s.is_dense() and not s.is_sparse()
    again = s.to_dense()
    assert again == s and again is not s and again.metadata is s.metadata
    sparse = ql.SampleSet(dense_record.to_sparse(), ql.Evaluation(), ql.MeasuringTime())
    assert sparse.to_dense().record == dense_record
    broken = ql.SampleSet(ql.Record({"x": [(([3],), [1.0], (2,))]}, [1]), ql.Evaluation(), ql.MeasuringTime())
    with pytest.raises(IndexError, match="^Failed to get a mutable reference to the array at \\[3\\]"):
        broken.to_dense()


def test_dict_form():
    s = make_set(metadata={"k": [1, 2]})
    d = s.to_dict()
    assert list(d) == ["record", "evaluation", "measuring_time", "metadata"]
    assert d["measuring_time"]["total"] == 1.5 and list(d["evaluation"])[0] == "energy"
    assert ql.SampleSet.from_dict(d) == s
    assert ql.SampleSet.from_dict({k: d[k] for k in ("record", "evaluation", "measuring_time")}).metadata == {}


@pytest.mark.parametrize(
    "drop, replace, error, message",
    [
        ("record", None, ValueError, "the key 'record' is not included in the dict"),
        ("evaluation", None, ValueError, "the key 'evaluation' is not included in the dict"),
        ("measuring_time", None, ValueError, "the key 'measuring_time' is not included in the dict"),
        (None, ("record", []), TypeError, "the value of the key 'record' is not dict"),
        (None, ("evaluation", 1), TypeError, "the value of the key 'evaluation' is not dict"),
        (None, ("measuring_time", None), TypeError, "the value of the key 'measuring_time' is not dict"),
        (None, ("metadata", None), TypeError, "the value of the key 'metadata' is not dict"),
        (None, ("record", {"solution": 1}), TypeError, "Failed to extract a solution."),
        (None, ("evaluation", {"energy": None}), TypeError, "'NoneType' object cannot be converted to 'Sequence'"),
    ],
)
def test_from_dict_errors(drop, replace, error, message):
    d = make_set().to_dict()
    if drop:
        del d[drop]
    if replace:
        d[replace[0]] = replace[1]
    with pytest.raises(error) as info:
        ql.SampleSet.from_dict(d)
    assert str(info.value).startswith(message)


def test_from_dict_reports_in_key_order():
    # The record and the evaluation are read before the missing measuring time is noticed.
    with pytest.raises(TypeError, match="^Failed to extract"):
        ql.SampleSet.from_dict({"record": {"solution": 1}, "evaluation": {}})
    with pytest.raises(ValueError, match="'measuring_time'"):
        ql.SampleSet.from_dict({"record": {}, "evaluation": {}})
    with pytest.raises(TypeError, match="^argument 'dict': 'list' object cannot be converted to 'PyDict'$"):
        ql.SampleSet.from_dict([])


def test_json_round_trip(dense_record):
    s = make_set(metadata={"run": "a", "n": [1, 2.5]}, constraint_forall={"c": [[0, 1]]},
                 constraint_values=[{"c": [1.0]}] * 3, penalty={"p": [0.0, 1.0, 2.0]})
    text = s.to_json()
    assert text.startswith('{"record":{"solution":{"x":[[[[0]],[1.0],[3]],')
    back = ql.SampleSet.from_json(text)
    assert back == s and back.is_sparse()
    dense = ql.SampleSet(dense_record, ql.Evaluation(energy=[1.0, 2.0]), ql.MeasuringTime(), {"m": 1})
    text = dense.to_json()
    assert '"solution":{"x":[[1.0,0.0],[0.0,2.0]]}' in text
    assert ql.SampleSet.from_json(text) == dense
    cube = ql.SampleSet(ql.Record({"x": [np.arange(12.0).reshape(3, 2, 2), np.array(2.0)]}, [1, 1]),
                        ql.Evaluation(), ql.MeasuringTime())
    assert ql.SampleSet.from_json(cube.to_json()) == cube


def test_json_errors():
    with pytest.raises(TypeError, match="^'list' object cannot be converted to 'PyDict'$"):
        ql.SampleSet.from_json("[]")
    with pytest.raises(TypeError, match="^argument 'json': 'int' object cannot be converted to 'PyString'$"):
        ql.SampleSet.from_json(1)
    import orjson

    with pytest.raises(orjson.JSONDecodeError):
        ql.SampleSet.from_json("{")
    with pytest.raises(TypeError, match="^Failed to extract a solution"):
        ql.SampleSet.from_json(
            '{"record":{"solution":{"x":[["a"]]},"num_occurrences":[1]},"evaluation":{},"measuring_time":{}}')
    unwritable = ql.SampleSet(*parts(), {"f": object()})
    with pytest.raises(TypeError):
        unwritable.to_json()


def test_reentrant_assignment_is_refused():
    s = ql.SampleSet(*parts())

    class Sneaky:
        def __eq__(self, other):
            s.record = ql.Record({}, [9])
            return True

    s.metadata = {"a": Sneaky()}
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        s == ql.SampleSet(*parts(), {"a": 1})
    assert s.record.num_occurrences == []


def test_metadata_cycle_is_collected():
    import gc

    freed = []

    class Sentinel:
        def __del__(self):
            freed.append(True)

    s = ql.SampleSet(*parts())
    s.metadata["self"] = s
    s.metadata["sentinel"] = Sentinel()
    del s
    gc.collect()
    assert freed == [True]


def test_finalizer_sees_a_cleared_set():
    import gc

    seen = []

    class Probe:
        def __init__(self, s):
            self.s = s

        def __del__(self):
            seen.append((self.s.metadata, str(self.s).endswith("metadata={})")))

    s = ql.SampleSet(*parts())
    s.metadata["probe"] = Probe(s)
    del s
    gc.collect()
    assert len(seen) == 1
