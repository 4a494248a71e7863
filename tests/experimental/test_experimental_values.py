"""The value classes of quenlith.experimental: construction, properties, equality and conversion errors."""

import math
import sys

import numpy as np
import pytest

from quenlith import experimental as xp
from stack_support import run_in_small_stack


def chain(exc):
    """The exception and its causes as (type name, text) pairs."""
    out = []
    while exc is not None:
        out.append((type(exc).__name__, str(exc)))
        exc = exc.__cause__
    return out


# ---- tuple-keyed maps --------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "given, stored",
    [
        ({}, {}),
        ({(3,): 1}, {(3,): 1.0}),
        ({(): 2.5}, {(): 2.5}),
        ({(True, 2): 1.0}, {(1, 2): 1.0}),
        ({range(2): 1.0}, {(0, 1): 1.0}),
        ({(0, 1): 1.0, range(2): 2.0}, {(0, 1): 2.0}),
        ({(np.int64(4),): np.float64(0.5)}, {(4,): 0.5}),
        ({(0,): -0.0, (2**64 - 1,): math.inf}, {(0,): 0.0, (2**64 - 1,): math.inf}),
    ],
)
def test_tuple_map_extraction(given, stored):
    v = xp.SparseVarValues("x", given, [])
    assert v.values == stored
    assert all(type(k) is tuple and type(x) is float for k, x in v.values.items())
    assert xp.Violation("c", 0, given).expr_values == stored


@pytest.mark.parametrize(
    "values, causes",
    [
        ({"ab": 1.0}, [("TypeError", "failed to extract field TupleKey.0"), ("TypeError", "Can't extract `str` to `Vec`")]),
        ({5: 1.0}, [("TypeError", "failed to extract field TupleKey.0"),
                    ("TypeError", "'int' object cannot be converted to 'Sequence'")]),
        ({(1.5,): 1.0}, [("TypeError", "failed to extract field TupleKey.0"),
                         ("TypeError", "'float' object cannot be interpreted as an integer")]),
        ({(0, -1): 1.0}, [("TypeError", "failed to extract field TupleKey.0"),
                          ("OverflowError", "can't convert negative int to unsigned")]),
        ({(0,): "x"}, [("TypeError", "must be real number, not str")]),
        ({(0,): 10**400}, [("OverflowError", "int too large to convert to float")]),
        ([((0,), 1.0)], [("TypeError", "'list' object cannot be converted to 'PyDict'")]),
        (None, [("TypeError", "'NoneType' object cannot be converted to 'PyDict'")]),
    ],
)
def test_tuple_map_extraction_error_chains(values, causes):
    with pytest.raises(TypeError) as info:
        xp.SparseVarValues("x", values, [])
    assert chain(info.value) == [("TypeError", "argument 'values': failed to extract field TupleMap.0")] + causes
    with pytest.raises(TypeError) as info:
        xp.Violation("c", 1.0, expr_values=values)
    assert chain(info.value)[0] == ("TypeError", "argument 'expr_values': failed to extract field TupleMap.0")


def test_tuple_map_equality_ignores_order_and_follows_ieee():
    a = xp.Sample(run_id="r", var_values={"x": xp.SparseVarValues("x", {(0,): 0.0, (1,): 1.0}, [2])})
    b = xp.Sample(run_id="r", var_values={"x": xp.SparseVarValues("x", {(1,): 1.0, (0,): -0.0}, [2])})
    n = xp.Sample(run_id="r", var_values={"x": xp.SparseVarValues("x", {(0,): math.nan}, [2])})
    assert a == b
    assert n != n and not (n == n)


# ---- VarType -----------------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "left, right, equal",
    [
        (xp.VarType.BINARY, 2, True),
        (xp.VarType.BINARY, xp.VarType.BINARY, True),
        (xp.VarType.INTEGER, True, True),
        (xp.VarType.CONTINUOUS, 0, True),
        (xp.VarType.CONTINUOUS, np.int32(0), True),
        (xp.VarType.BINARY, xp.VarType.INTEGER, False),
        (xp.VarType.BINARY, "BINARY", False),
        (xp.VarType.BINARY, 2.0, False),
        (xp.VarType.BINARY, None, False),
    ],
)
def test_var_type_equality(left, right, equal):
    assert (left == right) is equal
    assert (left != right) is (not equal)


def test_var_type_behaviour():
    assert [int(t) for t in (xp.VarType.CONTINUOUS, xp.VarType.INTEGER, xp.VarType.BINARY)] == [0, 1, 2]
    assert str(xp.VarType.CONTINUOUS) == repr(xp.VarType.CONTINUOUS) == "VarType.CONTINUOUS"
    assert repr(xp.VarType.BINARY) == "VarType.BINARY"
    with pytest.raises(TypeError):
        xp.VarType.BINARY < xp.VarType.INTEGER
    with pytest.raises(TypeError):
        hash(xp.VarType.BINARY)
    with pytest.raises(TypeError):
        [1, 2, 3][xp.VarType.BINARY]
    got = xp.SparseVarValues("x", {}, [], xp.VarType.BINARY).var_type
    assert got == xp.VarType.BINARY and got is not xp.VarType.BINARY


# ---- SparseVarValues ---------------------------------------------------------------------------------

@pytest.mark.parametrize("shape", [(2, 3), [2, 3], range(2, 4)])
def test_sparse_var_values_shape_forms(shape):
    v = xp.SparseVarValues("x", {(0, 1): 1.0}, shape)
    assert v.shape == (2, 3) and v.name == "x" and v.var_type == xp.VarType.CONTINUOUS


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        (dict(name=1, values={}, shape=[]), TypeError, "argument 'name': 'int' object cannot be converted to 'PyString'"),
        (dict(name="x", values={}, shape="ab"), TypeError, "argument 'shape': Can't extract `str` to `Vec`"),
        (dict(name="x", values={}, shape=5), TypeError, "argument 'shape': 'int' object cannot be converted to 'Sequence'"),
        (dict(name="x", values={}, shape=[2, -1]), OverflowError, "can't convert negative int to unsigned"),
        (dict(name="x", values={}, shape=[2**64]), OverflowError, None),
        (dict(name="x", values={}, shape=[], var_type=None), TypeError,
         "argument 'var_type': 'NoneType' object cannot be converted to 'VarType'"),
        (dict(name="x", values={}, shape=[], var_type=2), TypeError,
         "argument 'var_type': 'int' object cannot be converted to 'VarType'"),
        (dict(name="x", values={}), TypeError, None),
    ],
)
def test_sparse_var_values_constructor_errors(kwargs, error, text):
    with pytest.raises(error) as info:
        xp.SparseVarValues(**kwargs)
    assert type(info.value) is error
    if text is not None:
        assert str(info.value) == text


def test_properties_are_copies_and_read_only():
    v = xp.SparseVarValues("x", {(0,): 1.0}, [2])
    d = v.values
    d[(1,)] = 5.0
    assert v.values == {(0,): 1.0}
    with pytest.raises(AttributeError):
        v.name = "y"
    viol = xp.Violation("c", 1.0, {})
    with pytest.raises(AttributeError):
        viol.name = "d"
    assert viol == viol and viol != xp.Violation("c", 1.0, {})
    assert hash(viol) == hash(viol)


# ---- Violation and EvaluationResult ------------------------------------------------------------------

def test_violation_construction():
    v = xp.Violation(name="c1", expr_values={(0, 1): 0.5}, total_violation=1)
    assert v.name == "c1" and v.total_violation == 1.0 and type(v.total_violation) is float
    assert v.expr_values == {(0, 1): 0.5}
    assert xp.Violation("c", True, {}).total_violation == 1.0
    assert repr(xp.Violation("", 0.0, {})) == 'Violation(name="", total_violation=0, expr_values={})'


@pytest.mark.parametrize(
    "args, error, text",
    [
        (("c", "1", {}), TypeError, "argument 'total_violation': must be real number, not str"),
        (("c", None, {}), TypeError, "argument 'total_violation': must be real number, not NoneType"),
        ((1, 1.0, {}), TypeError, "argument 'name': 'int' object cannot be converted to 'PyString'"),
        (("c", 1.0), TypeError, None),
        (("\ud800", 1.0, {}), UnicodeEncodeError, None),
    ],
)
def test_violation_constructor_errors(args, error, text):
    with pytest.raises(error) as info:
        xp.Violation(*args)
    if text is not None:
        assert str(info.value) == text


def test_evaluation_result_construction():
    e = xp.EvaluationResult()
    assert e.objective == 0.0 and e.constraints == {} and e.penalties == {}
    assert str(e) == repr(e)
    assert xp.EvaluationResult(3).objective == 3.0 and "objective=3," in str(xp.EvaluationResult(3))
    assert xp.EvaluationResult(True).objective == 1.0
    r = xp.EvaluationResult(constraints={"a": xp.Violation("b", 1.0, {})})
    (key, value), = r.constraints.items()
    assert key == "a" and value.name == "b"
    assert '"a": Violation(name="b"' in str(r)
    first, second = r.constraints, r.constraints
    assert first is not second and list(first) == list(second)
    first["z"] = None
    assert list(r.constraints) == ["a"]
    assert r == r and r != xp.EvaluationResult(constraints={"a": xp.Violation("b", 1.0, {})})


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        (dict(objective=None), TypeError, "argument 'objective': must be real number, not NoneType"),
        (dict(penalties=None), TypeError, "argument 'penalties': 'NoneType' object cannot be converted to 'PyDict'"),
        (dict(objective=None, constraints=None), TypeError, "argument 'objective': must be real number, not NoneType"),
        (dict(constraints=None), TypeError, "argument 'constraints': 'NoneType' object cannot be converted to 'PyDict'"),
        (dict(constraints={1: None}), TypeError, "argument 'constraints': 'int' object cannot be converted to 'PyString'"),
        (dict(constraints={"a": 1.0}), TypeError,
         "argument 'constraints': 'float' object cannot be converted to 'Violation'"),
        (dict(objective=10**400), OverflowError, "int too large to convert to float"),
        (dict(other=1), TypeError, None),
    ],
)
def test_evaluation_result_constructor_errors(kwargs, error, text):
    with pytest.raises(error) as info:
        xp.EvaluationResult(**kwargs)
    assert type(info.value) is error
    if text is not None:
        assert str(info.value) == text


# ---- timing records ----------------------------------------------------------------------------------

def test_timing_records():
    s = xp.SolvingTime(1.5, 2)
    assert s.compiling_time == 1.5 and s.transpiling_time == 2.0 and type(s.transpiling_time) is float
    assert "compiling_time=1.5, transpiling_time=2," in str(s)
    assert xp.SolvingTime().total() == 0.0
    assert xp.SystemTime(None).posting_time is None
    m = xp.MeasuringTime(xp.SolvingTime(solving_time=1.0), xp.SystemTime(posting_time=0.25, deserialize_time=0.5))
    assert m.total() == 1.75
    neg = xp.MeasuringTime(xp.SolvingTime(*([-0.0] * 6)))
    assert neg.total() == 0.0 and math.copysign(1.0, neg.total()) == -1.0
    assert math.isnan(xp.MeasuringTime(xp.SolvingTime(math.nan)).total())
    a, b = m.view_solving_time(), m.view_solving_time()
    assert a is not b and a != b and str(a) == str(b)
    assert m.view_system_time().posting_time == 0.25
    with pytest.raises(AttributeError):
        m.solving_time
    with pytest.raises(AttributeError):
        s.compiling_time = 2.0


@pytest.mark.parametrize(
    "make, text",
    [
        (lambda: xp.SolvingTime(None), "argument 'compiling_time': must be real number, not NoneType"),
        (lambda: xp.SystemTime(request_queuing_time="1"), "argument 'request_queuing_time': must be real number, not str"),
        (lambda: xp.MeasuringTime(xp.SystemTime()), "argument 'solving_time': 'SystemTime' object cannot be converted to 'SolvingTime'"),
        (lambda: xp.MeasuringTime(system_time=1), "argument 'system_time': 'int' object cannot be converted to 'SystemTime'"),
    ],
)
def test_timing_constructor_errors(make, text):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value).replace("quenlith.experimental.", "") == text


# ---- info values -------------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "given, back, text",
    [
        (True, 1, "1"),
        (None, None, "null"),
        (2**63, float(2**63), "9223372036854776000"),
        ((1, "a"), [1, "a"], '[1, "a"]'),
        (b"ab", [97, 98], "[97, 98]"),
        (range(3), [0, 1, 2], "[0, 1, 2]"),
        ([], [], "[]"),
        ({}, {}, "{}"),
        (-0.0, -0.0, "-0"),
        ('a"b', 'a"b', '"a"b"'),
        (np.float32(0.5), 0.5, "0.5"),
    ],
)
def test_info_value_conversion(given, back, text):
    s = xp.Sample(run_id="r", run_info={"k": given})
    value = s.run_info["k"]
    assert value == back and type(value) is type(back)
    assert f'run_info={{"k": {text}}}' in str(s)


@pytest.mark.parametrize(
    "given, type_name",
    [({1, 2}, "set"), ([{1}], "list"), ({"a": {1: 2}}, "dict"), (2**1024, "int"), (object(), "object")],
)
def test_info_value_refusals(given, type_name):
    with pytest.raises(TypeError) as info:
        xp.Sample(run_info={"k": given})
    assert str(info.value) == f"argument 'run_info': Unsupported type: {type_name}"


def test_info_value_equality():
    def ss(info):
        return xp.SampleSet(set_id="s", set_info=info)

    assert ss({"a": 1}) != ss({"a": 1.0})
    assert ss({"a": "1"}) != ss({"a": 1})
    assert ss({"m": {"x": 1, "y": 2}}) == ss({"m": {"y": 2, "x": 1}})
    assert ss({"a": -0.0}) == ss({"a": 0.0})
    nan = ss({"a": [math.nan]})
    assert nan != nan
    assert ss(None) == ss({})


@pytest.mark.parametrize("depth", [5000, 100_000])
def test_info_values_nested_too_deep_raise_recursion_error(depth):
    value = []
    for _ in range(depth):
        value = [value]
    with pytest.raises(RecursionError):
        xp.Sample(run_info={"k": value})
    nested = {}
    for _ in range(depth):
        nested = {"a": nested}
    with pytest.raises(RecursionError):
        xp.SampleSet(set_info={"k": nested})


@pytest.mark.parametrize("kind", ["list", "dict"])
@pytest.mark.parametrize("depth", [499, 990, 5000])
def test_info_values_in_a_small_thread_stack_convert_or_raise_recursion_error(kind, depth):
    def work():
        value = []
        for _ in range(depth):
            value = [value] if kind == "list" else {"a": value}
        try:
            s = xp.Sample(run_id="r", run_info={"k": value})
        except RecursionError:
            return
        assert depth < 500  # deeper values are always refused
        str(s), repr(s)
        assert xp.Sample.from_dict(s.to_dict()) == s

    run_in_small_stack(work)


def test_info_values_built_deep_are_walked_in_a_small_thread_stack():
    value = []
    for _ in range(249):  # two levels each: 498 in all, just below the limit
        value = {"a": [value]}
    made = [xp.Sample(run_id="r", run_info={"k": value}), xp.SampleSet(set_id="s", set_info={"k": value})]

    def work():
        for obj in made:
            str(obj), repr(obj), obj.to_dict()
            assert obj == obj
        made.clear()  # the last references go in the small thread

    run_in_small_stack(work)


def test_info_values_nested_below_the_limit_round_trip():
    value = []
    for _ in range(200):
        value = [value, {"x": 1}]
    s = xp.Sample(run_id="r", run_info={"k": value})
    assert s.run_info["k"] == value
    assert xp.Sample.from_dict(s.to_dict()) == s


def test_info_values_deeper_than_a_raised_recursion_limit_still_fail_cleanly():
    old = sys.getrecursionlimit()
    sys.setrecursionlimit(1_000_000)
    try:
        value = []
        for _ in range(50_000):
            value = [value]
        with pytest.raises(RecursionError):
            xp.Sample(run_info={"k": value})
    finally:
        sys.setrecursionlimit(old)


def test_a_value_that_changes_its_dict_during_conversion_is_refused_cleanly():
    values = {}

    class Growing:
        def __float__(self):
            for i in range(100):
                values[(i + 10,)] = 1.0
            return 1.0

    class Emptying:
        def __index__(self):
            info.clear()
            return 1

    values[(0,)] = Growing()
    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        xp.SparseVarValues("x", values, [])
    info = {"a": Emptying(), "b": 1}
    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        xp.Sample(run_info=info)


class _OutOfMemoryIndex:
    def __index__(self):
        raise MemoryError


class _OutOfMemoryLength:
    def __len__(self):
        raise MemoryError

    def __getitem__(self, i):
        raise IndexError


class _FailingLength(_OutOfMemoryLength):
    def __len__(self):
        raise ValueError("no length")


@pytest.mark.parametrize(
    "call",
    [
        lambda: xp.VarType.BINARY == _OutOfMemoryIndex(),
        lambda: xp.VarType.BINARY != _OutOfMemoryIndex(),
        lambda: xp.SparseVarValues("x", {}, _OutOfMemoryLength()),
        lambda: xp.SampleSet.from_array(_OutOfMemoryLength()),
    ],
)
def test_memory_exhaustion_in_a_dropped_conversion_attempt_reaches_the_caller(call):
    with pytest.raises(MemoryError):
        call()


def test_an_ordinary_failure_of_an_optional_query_is_still_dropped():
    assert (xp.VarType.BINARY == _FailingLength()) is False
    assert xp.SparseVarValues("x", {}, _FailingLength()).shape == ()
    assert len(xp.SampleSet.from_array(_FailingLength())) == 0
