"""Dict forms of the experimental records: what to_dict writes, what from_dict reads, and the reader's
messages."""

import math

import pytest

from quenlith import experimental as xp

SOLVING = {"compiling_time": 0.0, "transpiling_time": 0.0, "preprocess_time": 0.0, "solving_time": 0.0,
           "decoding_time": 0.0, "postprocess_time": 0.0}
SYSTEM = {"posting_time": None, "request_queuing_time": None, "fetching_problem_time": None,
          "fetching_result_time": None, "deserialize_time": None}
TIME = {"solving_time": SOLVING, "system_time": SYSTEM}
EVAL = {"objective": 0.0, "constraints": {}, "penalties": {}}
VAR = {"name": "x", "values": [((0,), 1.0)], "shape": (3,), "var_type": "BINARY"}


def sample_form(**changes):
    form = {"run_id": "r", "num_occurrences": 1, "run_info": {}, "var_values": {}, "eval": dict(EVAL)}
    form.update(changes)
    return form


def set_form(**changes):
    form = {"data": [], "set_id": "s", "set_info": {}, "run_info": {}, "measuring_time": TIME, "run_times": {}}
    form.update(changes)
    return form


def read_sample(form):
    return xp.Sample.from_dict(form)


def full_sample():
    v = xp.Violation("c", 0.5, {(0, 1): 0.25, (): -1.0})
    return xp.Sample(
        num_occurrences=2**63 - 1,
        run_id="run",
        run_info={"solver": "s", "n": 3, "f": 1.5, "l": [None, {"k": "v"}]},
        var_values={"x": xp.SparseVarValues("x", {(0,): 1.0, (2,): 2.5}, [3], xp.VarType.BINARY),
                    "s": xp.SparseVarValues("s", {(): 4.0}, [])},
        eval=xp.EvaluationResult(1.5, constraints={"c": v}, penalties={"p": xp.Violation("p", 2.0, {})}),
    )


def test_sample_written_form():
    form = full_sample().to_dict()
    assert list(form) == ["run_id", "num_occurrences", "run_info", "var_values", "eval"]
    assert form["num_occurrences"] == 2**63 - 1
    assert form["var_values"]["x"] == {"name": "x", "values": form["var_values"]["x"]["values"], "shape": (3,),
                                       "var_type": "BINARY"}
    assert sorted(form["var_values"]["x"]["values"]) == [((0,), 1.0), ((2,), 2.5)]
    assert list(form["eval"]) == ["objective", "constraints", "penalties"]
    c = form["eval"]["constraints"]["c"]
    assert list(c) == ["name", "total_violation", "expr_values"]
    assert sorted(c["expr_values"]) == [((), -1.0), ((0, 1), 0.25)]
    assert form["eval"]["penalties"]["p"] == {"name": "p", "total_violation": 2.0, "expr_values": []}


def test_round_trips():
    s = full_sample()
    assert xp.Sample.from_dict(s.to_dict()) == s
    ss = xp.SampleSet(
        [s, xp.Sample(run_id="other")], set_id="set", set_info={"a": [1, 2]}, run_info={"run": {"x": None}},
        measuring_time=xp.MeasuringTime(xp.SolvingTime(1, 2, 3, 4, 5, 6), xp.SystemTime(0.5, None, 0.25)),
        run_times={"run": xp.MeasuringTime(system_time=xp.SystemTime(deserialize_time=1.0))},
    )
    back = xp.SampleSet.from_dict(ss.to_dict())
    assert back == ss and back.set_id == "set"
    empty = xp.SampleSet()
    form = empty.to_dict()
    assert form == {"data": [], "set_id": empty.set_id, "set_info": {}, "run_info": {}, "measuring_time": TIME,
                    "run_times": {}}
    assert xp.SampleSet.from_dict(form) == empty


def test_unsigned_integers_written_over_the_whole_range_read_back():
    s = xp.Sample(num_occurrences=2**64 - 1, run_id="r",
                  var_values={"x": xp.SparseVarValues("x", {(2**64 - 1,): 1.0}, [2**64 - 1])})
    form = s.to_dict()
    assert form["num_occurrences"] == 2**64 - 1
    assert xp.Sample.from_dict(form) == s


@pytest.mark.parametrize(
    "form, message",
    [
        # records and their fields
        (sample_form(eval=None), "invalid type: Option value, expected struct PyEvaluation"),
        ({k: v for k, v in sample_form().items() if k != "eval"}, "missing field `eval`"),
        ({}, "missing field `run_id`"),
        (sample_form(run_id=5), "invalid type: integer `5`, expected a string"),
        (sample_form(num_occurrences=True), "invalid type: boolean `true`, expected u64"),
        (sample_form(num_occurrences=1.0), "invalid type: floating point `1.0`, expected u64"),
        (sample_form(num_occurrences=-1), "invalid value: integer `-1`, expected u64"),
        (sample_form(num_occurrences="1"), 'invalid type: string "1", expected u64'),
        (sample_form(run_info=None), "invalid type: Option value, expected a map"),
        (sample_form(run_info=[]), "invalid type: sequence, expected a map"),
        (sample_form(run_info={"k": True}), "data did not match any variant of untagged enum InfoValue"),
        (sample_form(run_info={"k": [1, {"a": False}]}), "data did not match any variant of untagged enum InfoValue"),
        (sample_form(run_info={1: 1}), "invalid type: integer `1`, expected a string"),
        (sample_form(eval={"objective": True, "constraints": {}, "penalties": {}}),
         "invalid type: boolean `true`, expected f64"),
        (sample_form(eval={"objective": 1.5}), "missing field `constraints`"),
        (sample_form(eval=[1.5]), "invalid length 1, expected struct PyEvaluation with 3 elements"),
        (sample_form(eval={"objective": 0.0, "constraints": {"c": {"name": "c"}}, "penalties": {}}),
         "missing field `total_violation`"),
        (sample_form(eval={"objective": 0.0, "constraints": {"c": ["c", 1.5]}, "penalties": {}}),
         "invalid length 2, expected struct PyViolation with 3 elements"),
        (sample_form(eval={"objective": 0.0, "constraints": {"c": {}}, "penalties": {}}), "missing field `name`"),
        (sample_form(eval={"objective": 0.0, "constraints": {"c": "c"}, "penalties": {}}),
         'invalid type: string "c", expected struct PyViolation'),
        (sample_form(eval={"objective": 0.0, "constraints": {"c": {"name": 1, "total_violation": "x", "expr_values": []}},
                           "penalties": {}}),
         'invalid type: string "x", expected f64'),
        (sample_form(eval={"objective": 0.0, "penalties": {}, "constraints": {"c": {"name": "c", "total_violation": 1.0,
                                                                                   "expr_values": [], 0: 1}}}),
         "invalid type: integer `0`, expected field identifier"),
        # the key met first is the dict's last one
        (dict(sample_form(run_id=1), eval=None), "invalid type: Option value, expected struct PyEvaluation"),
        ({**sample_form(), (1, 2): 0}, "invalid type: sequence, expected field identifier"),
        ({**sample_form(), None: 0}, "invalid type: Option value, expected field identifier"),
        ({**sample_form(), 1.0: 0}, "invalid type: floating point `1.0`, expected field identifier"),
        # variables
        (sample_form(var_values={"x": dict(VAR, var_type="binary")}),
         "unknown variant `binary`, expected one of `CONTINUOUS`, `INTEGER`, `BINARY`"),
        (sample_form(var_values={"x": dict(VAR, var_type=2)}), "invalid type: integer `2`, expected enum PyVarType"),
        (sample_form(var_values={"x": {k: v for k, v in VAR.items() if k != "var_type"}}), "missing field `var_type`"),
        (sample_form(var_values={"x": ["x", [], ()]}), "invalid length 3, expected struct PyVarValue with 4 elements"),
        (sample_form(var_values={"x": dict(VAR, shape=[2, -1])}), "invalid value: integer `-1`, expected usize"),
        (sample_form(var_values={"x": dict(VAR, shape=5)}), "invalid type: integer `5`, expected a sequence"),
        (sample_form(var_values={"x": dict(VAR, name=None)}), "invalid type: Option value, expected a string"),
        # association lists
        (sample_form(var_values={"x": dict(VAR, values={(0,): 1.0})}),
         "invalid type: map, expected failed to parse sparse var values -- key must be a tuple of unsigned integers"),
        (sample_form(var_values={"x": dict(VAR, values=[[[0, -1], 1.0]])}), "invalid value: integer `-1`, expected usize"),
        (sample_form(var_values={"x": dict(VAR, values=[[[0], True]])}), "invalid type: boolean `true`, expected f64"),
        (sample_form(var_values={"x": dict(VAR, values=[[5, 1.0]])}), "invalid type: integer `5`, expected a sequence"),
        (sample_form(var_values={"x": dict(VAR, values=[[[0]]])}), "invalid length 1, expected a tuple of size 2"),
        (sample_form(var_values={"x": dict(VAR, values=[[]])}), "invalid length 0, expected a tuple of size 2"),
        (sample_form(var_values={"x": dict(VAR, values=[7])}), "invalid type: integer `7`, expected a tuple of size 2"),
        (sample_form(var_values={"x": dict(VAR, values=[[[True], 1.0]])}), "invalid type: boolean `true`, expected usize"),
        (sample_form(run_id='a"\n'), None),
    ],
)
def test_reader_messages(form, message):
    if message is None:
        assert read_sample(form).run_id == 'a"\n'
        return
    with pytest.raises(RuntimeError) as info:
        read_sample(form)
    assert type(info.value) is RuntimeError and str(info.value) == message


@pytest.mark.parametrize(
    "form, message",
    [
        ({k: v for k, v in set_form().items() if k != "run_times"}, "missing field `run_times`"),
        ({k: v for k, v in set_form().items() if k not in ("data", "set_id")}, "missing field `data`"),
        (set_form(set_id=5), "invalid type: integer `5`, expected a string"),
        (set_form(data={}), "invalid type: map, expected a sequence"),
        (set_form(data=[["r", 1, {}, {}]]), "invalid length 4, expected struct PySample with 5 elements"),
        (set_form(data=[1.5]), "invalid type: floating point `1.5`, expected struct PySample"),
        (set_form(measuring_time=[[0.0] * 3, [None] * 5]), "invalid length 3, expected struct PySolvingTime with 6 elements"),
        (set_form(measuring_time={"solving_time": {k: v for k, v in SOLVING.items() if k != "decoding_time"},
                                  "system_time": {}}), "missing field `decoding_time`"),
        (set_form(measuring_time={}), "missing field `solving_time`"),
        (set_form(measuring_time={"solving_time": SOLVING, "system_time": {"posting_time": True}}),
         "invalid type: boolean `true`, expected f64"),
        (set_form(measuring_time={"solving_time": dict(SOLVING, solving_time=None), "system_time": {}}),
         "invalid type: Option value, expected f64"),
        (set_form(measuring_time="t"), 'invalid type: string "t", expected struct PyMeasuringTime'),
        (set_form(run_times={"r": 1}), "invalid type: integer `1`, expected struct PyMeasuringTime"),
    ],
)
def test_sample_set_reader_messages(form, message):
    with pytest.raises(RuntimeError) as info:
        xp.SampleSet.from_dict(form)
    assert str(info.value) == message


@pytest.mark.parametrize(
    "form",
    [
        # wrapped under the record's type name, by position, with extra keys and elements
        {"PySample": sample_form(), "other": 1},
        sample_form(extra={"anything": [1, "x", None, 2.5, True]}),
        sample_form(eval=[0.0, {}, {}, "ignored"]),
        sample_form(eval={"PyEvaluation": EVAL}),
        sample_form(eval={"objective": 0, "constraints": {}, "penalties": {}}),
        sample_form(eval={"objective": 0.0, "constraints": {"c": ["c", 1.5, [], 9]}, "penalties": {}}),
        sample_form(var_values={"x": ["x", [((0,), 1.0)], [3], "BINARY", "ignored"]}),
        sample_form(var_values={"x": dict(VAR, var_type={"BINARY": None})}),
        sample_form(var_values={"x": dict(VAR, values=[[[0], 2], ((0,), 1.0, 9)], shape=[3])}),
    ],
)
def test_reader_accepts_the_other_forms(form):
    s = read_sample(form)
    assert s.run_id == "r"
    if "var_values" in form and form["var_values"]:
        x = s.var_values["x"]
        assert x.values == {(0,): 1.0} and x.shape == (3,)


def test_wrapping_key_is_read_only_when_it_holds_a_dict():
    assert xp.Sample.from_dict({**sample_form(), "PySample": 5}).run_id == "r"
    assert xp.SampleSet.from_dict({"PySampleSet": set_form()}).set_id == "s"
    s = xp.SampleSet.from_dict(set_form(measuring_time={"PyMeasuringTime": TIME, "x": 1}))
    assert s.measuring_time.total() == 0.0
    times = xp.SampleSet.from_dict(set_form(measuring_time=[[1, 2, 3, 4, 5, 6], [None, 1, None, None, None]]))
    assert times.measuring_time.total() == 22.0
    sys_only = xp.SampleSet.from_dict(set_form(measuring_time={"solving_time": SOLVING, "system_time": {}}))
    assert sys_only.measuring_time.view_system_time().posting_time is None


@pytest.mark.parametrize(
    "info, value",
    [(None, None), ("t", "t"), (2, 2), (2.5, 2.5), ((), []), ([1, (2, 3)], [1, [2, 3]]), ({"a": [None]}, {"a": [None]})],
)
def test_info_values_read_from_dict_forms(info, value):
    got = read_sample(sample_form(run_info={"k": info})).run_info["k"]
    assert got == value and type(got) is type(value)


@pytest.mark.parametrize(
    "form",
    [
        sample_form(num_occurrences=2**64),
        sample_form(num_occurrences=-(2**63) - 1),
        sample_form(run_info={"k": [2**64]}),
        sample_form(ignored=[-(2**70)]),
        sample_form(eval={"objective": 2**64, "constraints": {}, "penalties": {}}),
    ],
)
def test_ints_beyond_64_bits_raise_overflow_error(form):
    with pytest.raises(OverflowError):
        read_sample(form)


@pytest.mark.parametrize("foreign", [{1, 2}, b"ab", object(), 1j])
def test_values_of_foreign_types_are_refused_even_under_ignored_keys(foreign):
    for form in (sample_form(ignored=[foreign]), sample_form(run_info={"k": foreign}), sample_form(run_id=foreign)):
        with pytest.raises(TypeError, match="dict form cannot hold a value of type"):
            read_sample(form)


def test_deeply_nested_dict_forms_raise_recursion_error():
    deep = []
    for _ in range(100_000):
        deep = [deep]
    for form in (sample_form(ignored=deep), sample_form(run_info={"k": deep})):
        with pytest.raises(RecursionError):
            read_sample(form)


@pytest.mark.parametrize("arg", [[], None, "x", 1])
def test_from_dict_takes_only_dicts(arg):
    for cls in (xp.Sample, xp.SampleSet):
        with pytest.raises(TypeError) as info:
            cls.from_dict(arg)
        assert str(info.value) == f"argument 'dict': '{type(arg).__name__}' object cannot be converted to 'PyDict'"


def test_nan_survives_the_dict_form_but_compares_unequal():
    s = xp.Sample(run_id="r", eval=xp.EvaluationResult(math.nan))
    back = xp.Sample.from_dict(s.to_dict())
    assert math.isnan(back.eval.objective) and back != s


def test_a_key_whose_comparison_empties_the_form_does_not_pull_it_from_under_the_reader():
    holder = []

    class Meddling(str):
        def __hash__(self):
            return hash("PySample")

        def __eq__(self, other):
            holder.clear()
            return False

    holder.append({**sample_form(), Meddling("x"): 1})
    form = set_form(data=holder)
    s = xp.SampleSet.from_dict(form)
    assert len(s) == 1 and s[0].run_id == "r" and holder == []
