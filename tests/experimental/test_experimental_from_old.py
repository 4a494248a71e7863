"""from_old_sampleset: classic sample sets converted row by row into experimental ones."""

import re

import numpy as np
import pytest

import quenlith as ql
from quenlith import experimental as xp

UUID4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")


def classic(solution, num_occurrences, metadata=None, **evaluation):
    return ql.SampleSet(ql.Record(solution, num_occurrences), ql.Evaluation(**evaluation),
                        ql.MeasuringTime(ql.SolvingTime(1.0), total=5.0), metadata=metadata)


def dense_example(metadata=None):
    return classic({"x": [np.array([0.0, 2.0]), np.array([1.0, 0.0])]}, [3, 1], metadata,
                   energy=[9.0, 9.0], objective=[1.5, 2.5], constraint_values=[{}, {}])


def test_dense_rows():
    s = xp.from_old_sampleset(dense_example())
    first, second = s
    assert first.var_values["x"].shape == (2,) and first.var_values["x"].values == {(1,): 2.0}
    assert second.var_values["x"].values == {(0,): 1.0}
    assert [x.num_occurrences for x in s] == [3, 1]
    assert [x.eval.objective for x in s] == [1.5, 2.5]
    for x in s:
        assert x.var_values["x"].var_type == xp.VarType.CONTINUOUS
        assert x.eval.constraints == {} and x.eval.penalties == {} and x.run_info == {}
        assert UUID4.match(x.run_id)
    assert len({first.run_id, second.run_id, s.set_id}) == 3 and UUID4.match(s.set_id)
    # The classic timing and energies are not carried over.
    assert str(s.measuring_time) == str(xp.MeasuringTime()) and s.run_times == {} and s.run_info == {}


@pytest.mark.parametrize(
    "coo, shape, values",
    [
        (([[0, 1, 1], [1, 0, 2]], [1.0, 2.0, 0.0], (2, 3)), (2, 3), {(0, 1): 1.0, (1, 0): 2.0, (1, 2): 0.0}),
        (([], [4.0, 5.0], ()), (), {(): 4.0}),
        (([], [], ()), (), {(): 0.0}),
        (([[0, 0]], [1.0, 2.0], (3,)), (3,), {(0,): 2.0}),
        (([[0, 1, 2]], [1.0], (3,)), (3,), {(0,): 1.0}),
    ],
)
def test_sparse_rows(coo, shape, values):
    s = xp.from_old_sampleset(classic({"x": [coo]}, [1], objective=[0.0], constraint_values=[{}]))
    x = s[0].var_values["x"]
    assert x.shape == shape and x.values == values


def test_constraints_and_penalties():
    ev = dict(objective=[0.0, 1.0], constraint_violations={"c": [0.5, 0.0]},
              constraint_forall={"c": [[0], [1], [2]], "unused": [[0]]},
              constraint_values=[{"c": [0.5, 0.0]}, {"c": [0.0, 0.0, 1.0], "other": [1.0]}], penalty={"p": [2.0, 3.0]})
    s = xp.from_old_sampleset(classic({}, [1, 1], **ev))
    c0 = s[0].eval.constraints["c"]
    assert c0.name == "c" and c0.total_violation == 0.5 and c0.expr_values == {(0,): 0.5, (1,): 0.0}
    assert s[1].eval.constraints["c"].expr_values == {(0,): 0.0, (1,): 0.0, (2,): 1.0}
    assert list(s[1].eval.constraints) == ["c"]
    p = s[0].eval.penalties["p"]
    assert p.name == "p" and p.total_violation == 2.0 and p.expr_values == {}
    assert s[1].eval.penalties["p"].total_violation == 3.0
    assert s[0].is_feasible() is False and s[1].is_feasible() is True


def test_variables_missing_from_later_rows_are_left_out():
    s = xp.from_old_sampleset(classic({"x": [np.array([1.0])], "y": [np.array([1.0]), np.array([2.0])]}, [1, 1],
                                      objective=[0.0, 0.0], constraint_values=[{}, {}]))
    assert set(s[0].var_values) == {"x", "y"} and set(s[1].var_values) == {"y"}


@pytest.mark.parametrize(
    "metadata, set_info",
    [
        ({"solver": "s", "n": 3}, {"solver": "s", "n": 3}),
        (None, {}),
        ({"bad": {1, 2}}, {}),
        ({1: "int key"}, {}),
    ],
)
def test_metadata_becomes_set_info_when_it_converts(metadata, set_info):
    assert xp.from_old_sampleset(dense_example(metadata)).set_info == set_info


def test_metadata_is_read_as_it_is_at_the_call_and_left_unchanged():
    old = dense_example({"k": 1})
    old.metadata["k"] = [1, (2, None)]
    assert xp.from_old_sampleset(old).set_info == {"k": [1, [2, None]]}
    assert old.metadata == {"k": [1, (2, None)]}


def test_empty_objective_gives_no_samples_but_keeps_metadata():
    old = classic({"x": [np.array([1.0])]}, [1], {"k": "v"}, objective=[], constraint_violations={"c": []})
    s = xp.from_old_sampleset(old)
    assert len(s) == 0 and s.set_info == {"k": "v"}


def test_experimental_sets_are_copied():
    s = xp.SampleSet([xp.Sample(run_id="r")], set_id="id", set_info={"a": 1})
    c = xp.from_old_sampleset(s)
    assert c == s and c is not s and c.set_id == "id"


@pytest.mark.parametrize("arg, name", [(None, "NoneType"), ({}, "dict"), (1, "int"), (ql.Record({}, []), "quenlith.Record")])
def test_other_arguments_are_refused(arg, name):
    with pytest.raises(TypeError) as info:
        xp.from_old_sampleset(arg)
    assert str(info.value) == f"Input type must be SampleSet, but was {name}"


@pytest.mark.parametrize(
    "solution, num_occurrences, evaluation, field",
    [
        ({}, [1], dict(objective=[0.0, 1.0], constraint_values=[{}]), "`constraint_values`"),
        ({}, [1], dict(objective=[0.0, 1.0], constraint_values=[{}, {}]), "`num_occurrences`"),
        ({}, [1, 1], dict(objective=[0.0, 1.0], constraint_values=[{}, {}], constraint_violations={"c": [0.0]},
                          constraint_forall={"c": []}), '`constraint_violations` of "c"'),
        ({}, [1], dict(objective=[0.0], constraint_values=[{}], penalty={"p": []}), '`penalty` of "p"'),
        ({}, [1], dict(objective=[0.0], constraint_values=[{"c": []}], constraint_violations={"c": [0.0]}),
         "`constraint_forall`"),
        ({}, [1], dict(objective=[0.0], constraint_values=[{}], constraint_violations={"c": [0.0]},
                       constraint_forall={"c": []}), "`constraint_values` of sample 0"),
        ({"x": [([[0], [0, 1]], [1.0, 2.0], (2, 2))]}, [1], dict(objective=[0.0], constraint_values=[{}]),
         "`non_zero_indices`"),
    ],
)
def test_columns_that_do_not_cover_every_row_are_refused(solution, num_occurrences, evaluation, field):
    old = classic(solution, num_occurrences, **evaluation)
    with pytest.raises(ValueError) as info:
        xp.from_old_sampleset(old)
    assert str(info.value).startswith("cannot convert the classic sample set: ") and field in str(info.value)
