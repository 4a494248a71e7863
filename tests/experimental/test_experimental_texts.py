"""Texts of the experimental result classes: the float text, sorted entries, signatures and defaults."""

import math
import re

import pytest

from quenlith import experimental as xp

UUID4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")


@pytest.mark.parametrize(
    "value, text",
    [
        (2.0, "2"),
        (1.5, "1.5"),
        (1e20, "100000000000000000000"),
        (1e-7, "0.0000001"),
        (-0.0, "-0"),
        (math.nan, "NaN"),
        (math.inf, "inf"),
        (-math.inf, "-inf"),
        (0.1, "0.1"),
        (-2.5, "-2.5"),
        (123456789.125, "123456789.125"),
        (2.0**64, "18446744073709552000"),
        (5e-324, "0." + "0" * 323 + "5"),
    ],
)
def test_float_text_in_every_class(value, text):
    assert str(xp.EvaluationResult(value)) == f"EvaluationResult(objective={text}, constraints={{}}, penalties={{}})"
    assert repr(xp.Violation("c", value, {})) == f'Violation(name="c", total_violation={text}, expr_values={{}})'
    assert str(xp.SolvingTime(value)).startswith(f"SolvingTime(compiling_time={text}, ")
    assert str(xp.SystemTime(deserialize_time=value)).endswith(f"deserialize_time={text})")
    assert str(xp.SparseVarValues("x", {(): value}, [])) == (
        f'SparseVarValues(name="x", values={{(): {text}}}, shape=(), var_type=VarType.CONTINUOUS)'
    )
    assert str(xp.Sample(run_id="r", run_info={"k": value})).startswith(f'Sample(run_id="r", num_occurrences=1, run_info={{"k": {text}}}')


def test_tuple_entries_sort_by_index_tuple():
    v = xp.Violation("c", 0.0, {(1,): 1, (0, 5): 2, (0,): 3, (10,): 4, (2, 0): 5, (): 6})
    assert repr(v) == (
        'Violation(name="c", total_violation=0, '
        "expr_values={(): 6, (0,): 3, (0, 5): 2, (1,): 1, (2, 0): 5, (10,): 4})"
    )


def test_name_entries_sort_by_bytes():
    c = {k: xp.Violation(k, 1.0, {}) for k in ["b", "a", "B", "a1", "é"]}
    text = str(xp.EvaluationResult(constraints=c))
    assert [m for m in re.findall(r'"(\w+|é)": Violation', text)] == ["B", "a", "a1", "b", "é"]


def test_info_map_entries_sort_but_nested_maps_keep_their_order():
    s = xp.SampleSet(set_id="s", set_info={"b": {"y": 1, "x": None}, "a": [1.0, "t", []], "B": {}})
    assert 'set_info={"B": {}, "a": [1, "t", []], "b": {"y": 1, "x": null}}' in str(s)


def test_texts_are_not_escaped():
    name = 'q"\\'
    assert repr(xp.Violation(name, 0, {})) == f'Violation(name="{name}", total_violation=0, expr_values={{}})'
    assert str(xp.Sample(run_id=name)).startswith(f'Sample(run_id="{name}"')
    assert f'set_id="{name}"' in str(xp.SampleSet(set_id=name))


def test_violation_text_form_leaves_out_expression_values():
    v = xp.Violation("c1", 1.5, {(0, 1): 0.5, (2,): 1.0})
    assert str(v) == 'Violation(name="c1", total_violation=1.5, ... )'
    assert repr(v) == 'Violation(name="c1", total_violation=1.5, expr_values={(0, 1): 0.5, (2,): 1})'
    big = xp.Violation("c", 0, {(i,): 1.0 for i in range(1000)})
    assert str(big).endswith(", ... )")


def test_embedding_classes_use_repr_in_repr_and_str_in_str():
    v = xp.Violation("c", 1.0, {(0,): 1.0})
    e = xp.EvaluationResult(2, constraints={"c": v})
    s = xp.Sample(run_id="r", eval=e)
    ss = xp.SampleSet([s], set_id="id")
    for outer in (e, s, ss):
        assert repr(v) in repr(outer) and str(v) not in repr(outer)
        assert str(v) in str(outer) and repr(v) not in str(outer)
    plain = xp.SampleSet([xp.Sample(run_id="r")], set_id="id")
    assert str(plain) == repr(plain)


def test_default_texts():
    assert str(xp.EvaluationResult()) == "EvaluationResult(objective=0, constraints={}, penalties={})"
    st = (
        "SolvingTime(compiling_time=0, transpiling_time=0, preprocess_time=0, solving_time=0, decoding_time=0, "
        "postprocess_time=0)"
    )
    sy = (
        "SystemTime(posting_time=None, request_queuing_time=None, fetching_problem_time=None, "
        "fetching_result_time=None, deserialize_time=None)"
    )
    mt = f"MeasuringTime(solving_time={st}, system_time={sy})"
    assert str(xp.SolvingTime()) == repr(xp.SolvingTime()) == st
    assert str(xp.SystemTime()) == sy
    assert str(xp.MeasuringTime()) == mt
    s = xp.Sample(run_id="r1", num_occurrences=2)
    assert str(s) == (
        'Sample(run_id="r1", num_occurrences=2, run_info={}, var_values={}, '
        "eval=EvaluationResult(objective=0, constraints={}, penalties={}))"
    )
    ss = xp.SampleSet()
    assert UUID4.match(ss.set_id)
    assert repr(ss) == (
        f'SampleSet(data=[], set_id="{ss.set_id}", set_info={{}}, run_info={{}}, measuring_time={mt}, run_times={{}})'
    )


def test_sample_text_lists_variables_by_name():
    x = xp.SparseVarValues("x", {(0, 1): 1.0, (1, 0): 2.5}, (2, 3))
    s = xp.Sample(run_id="r", var_values={"x": x, "X": xp.SparseVarValues("X", {}, [5]), "a": x})
    text = str(s)
    assert text.index('"X": ') < text.index('"a": ') < text.index('"x": ')
    assert '"x": SparseVarValues(name="x", values={(0, 1): 1, (1, 0): 2.5}, shape=(2, 3), var_type=VarType.CONTINUOUS)' in text
    assert 'SparseVarValues(name="X", values={}, shape=(5,), var_type=VarType.CONTINUOUS)' in text


@pytest.mark.parametrize(
    "obj, signature",
    [
        (xp.Violation, "(name, total_violation, expr_values)"),
        (xp.EvaluationResult, "(objective=0.0, constraints=..., penalties=...)"),
        (xp.SparseVarValues, "(name, values, shape, var_type=...)"),
        (
            xp.SolvingTime,
            "(compiling_time=0.0, transpiling_time=0.0, preprocess_time=0.0, solving_time=0.0, "
            "decoding_time=0.0, postprocess_time=0.0)",
        ),
        (
            xp.SystemTime,
            "(posting_time=None, request_queuing_time=None, fetching_problem_time=None, "
            "fetching_result_time=None, deserialize_time=None)",
        ),
        (xp.MeasuringTime, "(solving_time=None, system_time=None)"),
        (xp.Sample, "(num_occurrences=1, run_id=None, run_info=None, var_values=None, eval=None)"),
        (xp.SampleSet, "(data=..., *, set_id=..., set_info=None, run_info=None, measuring_time=..., run_times=...)"),
        (xp.VarType, None),
        (xp.SparseVarValues.to_dense, "($self)"),
        (xp.SparseVarValues.from_array, "(name, array, var_type=...)"),
        (xp.SolvingTime.total, "($self)"),
        (xp.MeasuringTime.total, "($self)"),
        (xp.Sample.is_feasible, "($self, epsilon=1e-8)"),
        (xp.Sample.from_dense_arrays, "(dict, num_occurrences=1, var_types=None, run_id=None, meta_info=None)"),
        (xp.Sample.from_dict, "(dict)"),
        (xp.Sample.to_dict, "($self)"),
        (xp.Sample.to_dense, "($self)"),
        (xp.SampleSet.from_array, "(samples)"),
        (xp.SampleSet.concat, "(family)"),
        (xp.SampleSet.from_dict, "(dict)"),
        (xp.SampleSet.to_dict, "($self)"),
        (xp.SampleSet.feasibles, "($self, epsilon=1e-8)"),
        (xp.SampleSet.lowest, "($self, epsilon=1e-8)"),
        (xp.SampleSet.separate, "($self)"),
    ],
)
def test_text_signatures(obj, signature):
    assert obj.__text_signature__ == signature


def test_class_documentation():
    for cls in (xp.Violation, xp.EvaluationResult, xp.SparseVarValues, xp.SolvingTime, xp.SystemTime,
                xp.MeasuringTime, xp.SampleSet):
        assert cls.__doc__ == ""
    assert xp.VarType.__doc__ is None
    assert xp.Sample.__doc__.startswith(
        "A Sample representing an individual solution found by running the mathematical optimization model.")
    assert "`to_dense()`" in xp.Sample.__doc__
    assert xp.SampleSet.feasibles.__doc__.startswith("Returns a SampleSet containing only the feasible samples.")
    assert "Defaults to $1e-8$." in xp.SampleSet.lowest.__doc__
    assert xp.MeasuringTime.total.__doc__ == "Returns the total time measurred, across both `SolvingTime` and `SystemTime`."


def test_submodule_contents_and_class_identity():
    names = ["Violation", "EvaluationResult", "VarType", "SparseVarValues", "SolvingTime", "SystemTime",
             "MeasuringTime", "Sample", "SampleSet"]
    assert [n for n in xp.__all__ if n != "from_old_sampleset"] == names
    for n in names:
        cls = getattr(xp, n)
        assert cls.__module__ == "quenlith.experimental" and cls.__qualname__ == n
        with pytest.raises(TypeError):
            type("Derived", (cls,), {})
    it = iter(xp.SampleSet())
    assert type(it).__module__ == "quenlith.experimental" and type(it).__name__ == "SampleIter"
    assert not hasattr(xp, "SampleIter")
    for cls in (xp.VarType, type(it)):
        with pytest.raises(TypeError, match="^No constructor defined$"):
            cls()
