"""Sample and SampleSet: construction, indexing, iteration, equality, feasibility and selections."""

import math
import re

import pytest

from quenlith import experimental as xp

UUID4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")


def violation(total, name="c"):
    return xp.Violation(name, total, {})


def sample(objective=0.0, constraints=(), penalties=(), run_id="r", **kw):
    c = {f"c{i}": violation(t, f"c{i}") for i, t in enumerate(constraints)}
    p = {f"p{i}": violation(t, f"p{i}") for i, t in enumerate(penalties)}
    return xp.Sample(run_id=run_id, eval=xp.EvaluationResult(objective, constraints=c, penalties=p), **kw)


# ---- Sample ------------------------------------------------------------------------------------------

def test_sample_defaults_and_fresh_run_ids():
    a, b = xp.Sample(), xp.Sample()
    assert a.num_occurrences == 1 and a.run_info == {} and a.var_values == {}
    assert a.eval.objective == 0.0 and a.eval.constraints == {} and a.eval.penalties == {}
    assert UUID4.match(a.run_id) and UUID4.match(b.run_id) and a.run_id != b.run_id
    assert a != b
    assert UUID4.match(xp.Sample(run_id=None).run_id)
    assert xp.Sample(run_id="").run_id == ""


@pytest.mark.parametrize("count, stored", [(0, 0), (2**64 - 1, 2**64 - 1), (True, 1), (3, 3)])
def test_sample_counts(count, stored):
    assert xp.Sample(count).num_occurrences == stored


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        (dict(num_occurrences=None), TypeError, "argument 'num_occurrences': 'NoneType' object cannot be interpreted as an integer"),
        (dict(num_occurrences=1.0), TypeError, "argument 'num_occurrences': 'float' object cannot be interpreted as an integer"),
        (dict(num_occurrences="1"), TypeError, "argument 'num_occurrences': 'str' object cannot be interpreted as an integer"),
        (dict(num_occurrences=-1), OverflowError, "can't convert negative int to unsigned"),
        (dict(num_occurrences=2**64), OverflowError, None),
        (dict(run_id=1), TypeError, "argument 'run_id': 'int' object cannot be converted to 'PyString'"),
        (dict(run_info=[]), TypeError, "argument 'run_info': 'list' object cannot be converted to 'PyDict'"),
        (dict(run_info={1: 1}), TypeError, "argument 'run_info': 'int' object cannot be converted to 'PyString'"),
        (dict(var_values={"x": 1}), TypeError, "argument 'var_values': 'int' object cannot be converted to 'SparseVarValues'"),
        (dict(var_values=[]), TypeError, "argument 'var_values': 'list' object cannot be converted to 'PyDict'"),
        (dict(eval=1), TypeError, "argument 'eval': 'int' object cannot be converted to 'EvaluationResult'"),
        (dict(num_occurrences=-1, run_id=1), OverflowError, None),
    ],
)
def test_sample_constructor_errors(kwargs, error, text):
    with pytest.raises(error) as info:
        xp.Sample(**kwargs)
    assert type(info.value) is error
    if text is not None:
        assert str(info.value) == text


def test_sample_keeps_the_dict_key_of_each_variable():
    s = xp.Sample(var_values={"x": xp.SparseVarValues("y", {}, [])})
    assert list(s.var_values) == ["x"] and s.var_values["x"].name == "y"


def test_sample_equality():
    def make(obj=1.5, **kw):
        return xp.Sample(2, "r", {"k": [1, "a"]}, {"x": xp.SparseVarValues("x", {(0,): 1.0}, [2])},
                         xp.EvaluationResult(obj, constraints={"c": violation(0.5)}), **kw)

    assert make() == make() and not (make() != make())
    assert make() != make(obj=2.5)
    assert make(math.nan) != make(math.nan)
    s = make(math.nan)
    assert s != s and not (s == s)
    assert (make() == 1) is False and (make() != 1) is True
    with pytest.raises(TypeError):
        make() < make()
    with pytest.raises(TypeError):
        hash(make())
    assert sample(0.0) == sample(-0.0)


@pytest.mark.parametrize(
    "constraints, penalties, epsilon, feasible",
    [
        ((), (), None, True),
        ((0.5, -0.5), (), None, True),
        ((1e-8,), (), None, True),
        ((1.5e-8,), (), None, False),
        ((), (1e9,), None, True),
        ((1.0,), (), 2, True),
        ((), (), -1.0, False),
        ((), (), 0.0, True),
        ((math.nan,), (), None, False),
        ((), (), math.nan, False),
        ((math.inf, -math.inf), (), None, False),
    ],
)
def test_is_feasible(constraints, penalties, epsilon, feasible):
    s = sample(constraints=constraints, penalties=penalties)
    got = s.is_feasible() if epsilon is None else s.is_feasible(epsilon=epsilon)
    assert got is feasible


def test_is_feasible_refuses_non_numbers():
    with pytest.raises(TypeError, match="^argument 'epsilon': "):
        sample().is_feasible(None)
    with pytest.raises(TypeError, match="^argument 'epsilon': "):
        xp.SampleSet().feasibles("x")


# ---- SampleSet core ----------------------------------------------------------------------------------

def test_sample_set_defaults():
    a = xp.SampleSet()
    assert len(a) == 0 and not a and a.data == []
    assert UUID4.match(a.set_id) and len(a.set_id) == 36
    assert a.set_info == {} and a.run_info == {} and a.run_times == {}
    assert str(a.measuring_time) == str(xp.MeasuringTime())
    assert xp.SampleSet() != xp.SampleSet()
    assert xp.SampleSet(set_id="x") == xp.SampleSet(set_id="x")
    assert xp.SampleSet(set_id="x", set_info=None) == xp.SampleSet(set_id="x", set_info={})


def test_indexing():
    s0, s1 = sample(1.0, run_id="a"), sample(2.0, run_id="b")
    ss = xp.SampleSet([s0, s1], set_id="s")
    assert len(ss) == 2 and bool(ss)
    assert ss[0] == s0 and ss[1] == s1 and ss[True] == s1
    assert ss[0] is not ss[0] and ss[0] == ss[0] and ss.data[0] == ss[0]
    with pytest.raises(IndexError, match="^SampleSet index out of range$"):
        ss[2]
    with pytest.raises(IndexError, match="^SampleSet index out of range$"):
        ss[2**63]
    with pytest.raises(OverflowError):
        ss[-1]
    with pytest.raises(OverflowError):
        ss[2**64]
    for bad in (slice(0, 1), 1.0, "0"):
        with pytest.raises(TypeError) as info:
            ss[bad]
        assert str(info.value).startswith("argument 'idx': ")


def test_iteration_copies_the_samples_once():
    samples = [sample(float(i), run_id=str(i)) for i in range(3)]
    ss = xp.SampleSet(samples, set_id="s")
    it = iter(ss)
    assert iter(it) is it
    got = [next(it), next(it), next(it)]
    assert got == samples and all(type(x) is xp.Sample for x in got)
    for _ in range(2):
        with pytest.raises(StopIteration):
            next(it)
    assert list(ss) == samples


def test_data_accepts_any_sequence():
    samples = [sample(1.0), sample(2.0)]
    a = xp.SampleSet(samples, set_id="s")
    assert xp.SampleSet(tuple(samples), set_id="s") == a
    b = xp.SampleSet(a, set_id="other", set_info={"k": 1})
    assert b.data == samples and b.set_info == {"k": 1}


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        (dict(data="ab"), TypeError, "argument 'data': Can't extract `str` to `Vec`"),
        (dict(data=None), TypeError, "argument 'data': 'NoneType' object cannot be converted to 'Sequence'"),
        (dict(data=(x for x in [])), TypeError, "argument 'data': 'generator' object cannot be converted to 'Sequence'"),
        (dict(data={}), TypeError, "argument 'data': 'dict' object cannot be converted to 'Sequence'"),
        (dict(data=[1]), TypeError, "argument 'data': 'int' object cannot be converted to 'Sample'"),
        (dict(set_id=None), TypeError, "argument 'set_id': 'NoneType' object cannot be converted to 'PyString'"),
        (dict(set_info=[]), TypeError, "argument 'set_info': 'list' object cannot be converted to 'PyDict'"),
        (dict(run_info={1: 1}), TypeError, "argument 'run_info': 'int' object cannot be converted to 'PyString'"),
        (dict(set_info={"k": {1}}), TypeError, "argument 'set_info': Unsupported type: set"),
        (dict(measuring_time=None), TypeError,
         "argument 'measuring_time': 'NoneType' object cannot be converted to 'MeasuringTime'"),
        (dict(run_times=None), TypeError, "argument 'run_times': 'NoneType' object cannot be converted to 'PyDict'"),
        (dict(run_times={"r": None}), TypeError, "argument 'run_times': 'NoneType' object cannot be converted to 'MeasuringTime'"),
    ],
)
def test_sample_set_constructor_errors(kwargs, error, text):
    with pytest.raises(error) as info:
        xp.SampleSet(**kwargs)
    assert str(info.value) == text


def test_sample_set_constructor_takes_only_data_by_position():
    with pytest.raises(TypeError):
        xp.SampleSet([], "id")


def test_sample_set_properties_and_equality():
    mt = xp.MeasuringTime(xp.SolvingTime(1.0))
    ss = xp.SampleSet(set_id="s", set_info={"b": True, "a": 2}, run_info={"r": "x", "q": None},
                      measuring_time=mt, run_times={"r": xp.MeasuringTime(), "nobody": mt})
    assert ss.set_info == {"b": 1, "a": 2} and type(ss.set_info["b"]) is int
    assert 'set_info={"a": 2, "b": 1}' in str(ss)
    assert ss.run_info == {"r": "x", "q": None}
    assert str(ss.measuring_time) == str(mt) and ss.measuring_time is not ss.measuring_time
    assert set(ss.run_times) == {"r", "nobody"}
    assert 'run_times={"nobody": MeasuringTime(' in str(ss)
    assert (ss == 1) is False and (ss != 1) is True
    with pytest.raises(TypeError):
        ss < ss
    with pytest.raises(TypeError):
        hash(ss)
    nan = xp.SampleSet(set_id="s", measuring_time=xp.MeasuringTime(xp.SolvingTime(math.nan)))
    assert nan != nan
    nan_info = xp.SampleSet(set_id="s", run_info={"r": math.nan})
    assert nan_info != nan_info


def test_texts_differ_only_where_a_sample_has_violations():
    plain = xp.SampleSet([sample(1.0)], set_id="s")
    assert str(plain) == repr(plain)
    with_c = xp.SampleSet([xp.Sample(run_id="r", eval=xp.EvaluationResult(
        constraints={"c": xp.Violation("c", 1.0, {(0,): 1.0})}))], set_id="s")
    assert str(with_c) != repr(with_c)
    assert "expr_values={(0,): 1}" in repr(with_c) and "... )" in str(with_c)


# ---- selections and combinations --------------------------------------------------------------------

def test_feasibles():
    ss = xp.SampleSet([sample(1.0), sample(2.0, constraints=[1.0]), sample(3.0)], set_id="s",
                      set_info={"k": 1}, run_info={"r": 1}, run_times={"r": xp.MeasuringTime()})
    f = ss.feasibles()
    assert [x.eval.objective for x in f] == [1.0, 3.0]
    assert f.set_id == "s" and f.set_info == {"k": 1} and f.run_info == {"r": 1} and list(f.run_times) == ["r"]
    assert [x.eval.objective for x in ss.feasibles(epsilon=1.0)] == [1.0, 2.0, 3.0]
    assert len(ss.feasibles(math.nan)) == 0
    every = xp.SampleSet([sample(1.0)], set_id="t")
    assert every.feasibles() == every
    empty = xp.SampleSet(set_id="e", set_info={"a": 1})
    assert empty.feasibles() == empty


@pytest.mark.parametrize(
    "objectives, constraints, epsilon, kept",
    [
        ([1.0, 1.0 + 5e-9, 1.0 + 2e-8], None, 1e-8, [0, 1]),
        ([1.0, 1.0 + 5e-9, 1.0 + 2e-8], None, 0.0, [0]),
        ([math.nan, 2.0, 1.0, 1.0], None, 1e-8, [2, 3]),
        ([math.nan, math.nan], None, 1e-8, []),
        ([1.0, 2.0], None, -1.0, []),
        ([1.0, 0.5, 0.5], [[], [1.0], []], 1e-8, [2]),
        ([1.0], [[1.0]], 1e-8, []),
        ([], None, 1e-8, []),
        ([1.0, 1.0], None, math.nan, []),
    ],
)
def test_lowest(objectives, constraints, epsilon, kept):
    constraints = constraints or [[] for _ in objectives]
    samples = [sample(o, constraints=c, run_id=str(i)) for i, (o, c) in enumerate(zip(objectives, constraints))]
    got = xp.SampleSet(samples, set_id="s").lowest(epsilon)
    assert type(got) is list
    assert [x.run_id for x in got] == [str(i) for i in kept]


def test_separate():
    assert xp.SampleSet().separate() == {}
    ss = xp.SampleSet([sample(1.0, run_id="a"), sample(2.0, run_id="b"), sample(3.0, run_id="a")], set_id="s",
                      set_info={"k": "v"}, run_info={"a": 1, "z": 2},
                      run_times={"a": xp.MeasuringTime(xp.SolvingTime(1.0)), "z": xp.MeasuringTime()})
    parts = ss.separate()
    assert set(parts) == {"a", "b"}
    a, b = parts["a"], parts["b"]
    assert [x.eval.objective for x in a] == [1.0, 3.0] and [x.eval.objective for x in b] == [2.0]
    assert a.set_id != ss.set_id and b.set_id != a.set_id and UUID4.match(a.set_id)
    assert a.set_info == {"k": "v"} and a.run_info == {"a": 1} and list(a.run_times) == ["a"]
    assert a.run_times["a"].total() == 1.0 and str(a.measuring_time) == str(xp.MeasuringTime())
    assert b.run_info == {} and b.run_times == {}


def test_concat():
    st = xp.SolvingTime
    a = xp.SampleSet([sample(1.0, run_id="x")], set_id="a", set_info={"k": 1}, run_info={"r": "a", "only_a": 1},
                     measuring_time=xp.MeasuringTime(st(5.0)),
                     run_times={"r": xp.MeasuringTime(st(0.5), xp.SystemTime(1.0, 7.0)), "s": xp.MeasuringTime()})
    b = xp.SampleSet([sample(2.0, run_id="y"), sample(3.0, run_id="z")], set_id="b", run_info={"r": "b"},
                     run_times={"r": xp.MeasuringTime(st(0.5), xp.SystemTime(2.0, None))})
    c = xp.SampleSet.concat([a, b])
    assert [x.eval.objective for x in c] == [1.0, 2.0, 3.0]
    assert c.set_id not in ("a", "b") and c.set_info == {} and str(c.measuring_time) == str(xp.MeasuringTime())
    assert c.run_info == {"r": "b", "only_a": 1}
    r = c.run_times["r"]
    assert r.view_solving_time().compiling_time == 1.0
    sys_r = r.view_system_time()
    assert sys_r.posting_time == 3.0 and sys_r.request_queuing_time == 7.0 and sys_r.deserialize_time is None
    twice = xp.SampleSet.concat((a, a))
    assert len(twice) == 2 and twice.run_info == a.run_info
    assert twice.run_times["r"].view_system_time().posting_time == 2.0
    assert twice.run_times["r"].view_system_time().fetching_result_time is None
    empty = xp.SampleSet.concat([])
    assert len(empty) == 0 and UUID4.match(empty.set_id)


@pytest.mark.parametrize(
    "family, text",
    [
        ("ab", "argument 'family': Can't extract `str` to `Vec`"),
        (None, "argument 'family': 'NoneType' object cannot be converted to 'Sequence'"),
        ([xp.SampleSet(), 1], "argument 'family': 'int' object cannot be converted to 'SampleSet'"),
    ],
)
def test_concat_errors(family, text):
    with pytest.raises(TypeError) as info:
        xp.SampleSet.concat(family)
    assert str(info.value) == text
