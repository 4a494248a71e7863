"""feasible, infeasible, lowest and concatenate."""

import math

import numpy as np
import pytest

import quenlith as ql
from sample_set_support import make_set


def counts(s):
    return s.record.num_occurrences


def test_no_constraint_violations():
    s = make_set(metadata={"k": 1})
    f = s.feasible()
    assert f == s and f.metadata is s.metadata
    i = s.infeasible()
    assert counts(i) == [] and i.record.solution == {"x": []} and i.evaluation.energy.tolist() == []
    # Every sample is feasible without constraints, so the lowest objective alone decides.
    low = s.lowest()
    assert counts(low) == [1] and low.evaluation.objective.tolist() == [0.0] and low.metadata is s.metadata


def test_two_constraints():
    s = make_set({"c1": [0.0, 1.0, 0.0], "c2": [0.0, 0.0, 2e-9]})
    assert counts(s.feasible()) == [1, 1] and s.feasible().evaluation.energy.tolist() == [0.0, 2.0]
    assert s.infeasible().evaluation.energy.tolist() == [1.0]


@pytest.mark.parametrize(
    "total, rtol, atol, feasible",
    [
        (1e-8, 1e-5, 1e-8, True),
        (2e-8, 1e-5, 1e-8, False),
        (-1e-9, 1e-5, 1e-8, True),
        (0.0, 0.0, 0.0, True),
        (-0.0, 0.0, 0.0, True),
        (1e-300, 0.0, 0.0, False),
        (1.0, 1.0, 0.0, True),
        (math.inf, 1e-5, 1e-8, False),
        (-math.inf, 1.0, 1.0, False),
        (math.nan, 1e-5, 1e-8, False),
    ],
)
def test_tolerance_edges(total, rtol, atol, feasible):
    s = make_set({"c": [total]}, counts=[1])
    assert len(counts(s.feasible(rtol, atol))) == int(feasible)
    assert len(counts(s.infeasible(rtol=rtol, atol=atol))) == int(not feasible)


def test_tolerance_conversion():
    s = make_set({"c": [0.0, 0.0, 0.0]})
    assert counts(s.feasible(1, True)) == [1, 1, 1]
    with pytest.raises(TypeError, match="^argument 'rtol': must be real number, not str$"):
        s.feasible("x")
    with pytest.raises(TypeError, match="^argument 'atol': "):
        s.lowest(atol=[])
    with pytest.raises(TypeError, match="unexpected keyword argument 'tol'"):
        s.infeasible(tol=1)


@pytest.mark.parametrize("lengths", [(3, 2), (2, 3), (2, 1, 3)])
def test_violation_lists_of_different_lengths(lengths):
    violations = {f"c{k}": [0.0] * n for k, n in enumerate(lengths)}
    s = make_set(violations)
    for method in (s.feasible, s.infeasible, s.lowest):
        with pytest.raises(ValueError, match="^the constraint violations of 'c1' hold"):
            method()


@pytest.mark.parametrize(
    "objective, kept",
    [
        ([3.0, 1.0, 1.0, 2.0], [1, 2]),
        ([math.nan, 5.0], [1]),
        ([math.nan, math.nan], []),
        ([math.inf, math.nan], [0]),
        ([0.0, -0.0], [0, 1]),
    ],
)
@pytest.mark.parametrize("constrained", [True, False], ids=["all-feasible", "no-constraints"])
def test_lowest(objective, kept, constrained):
    n = len(objective)
    s = make_set({"c": [0.0] * n} if constrained else {}, objective=objective, counts=list(range(1, n + 1)))
    lowest = s.lowest()
    assert counts(lowest) == [k + 1 for k in kept]
    assert lowest.evaluation.objective.tolist() == pytest.approx([objective[k] for k in kept], nan_ok=True)


def test_lowest_only_among_feasible():
    s = make_set({"c": [1.0, 0.0, 0.0]}, objective=[-5.0, 2.0, 1.0])
    assert counts(s.lowest()) == [1]
    none = make_set({"c": [1.0, 1.0, 1.0]})
    assert counts(none.lowest()) == [] and none.lowest().record.solution == {"x": []}


def test_lowest_without_constraints_takes_the_objective_samples():
    # Only the samples that have an objective value take part; the record follows the positions.
    s = make_set(objective=[2.0, 1.0], counts=[4, 5, 6])
    low = s.lowest()
    assert counts(low) == [5] and low.evaluation.objective.tolist() == [1.0]
    assert counts(make_set(objective=[]).lowest()) == []


def test_lowest_with_a_short_objective_list():
    s = make_set({"c": [0.0, 0.0, 0.0]}, objective=[1.0])
    with pytest.raises(IndexError, match="^the objective holds 1 values, but sample 1 is feasible$"):
        s.lowest()


def test_no_feasible_sample_keeps_names_and_forall():
    s = make_set({"c": [1.0, 1.0, 1.0]}, constraint_forall={"c": [[0]]}, penalty={"p": [1.0, 2.0, 3.0]}, metadata={})
    f = s.feasible()
    assert counts(f) == [] and f.record.solution == {"x": []}
    assert f.evaluation.penalty["p"].tolist() == [] and f.evaluation.constraint_violations["c"].tolist() == []
    assert f.evaluation.constraint_forall["c"].tolist() == [[0]]
    assert f.measuring_time == s.measuring_time and f.metadata is s.metadata


def test_selection_with_short_lists():
    s = make_set({"c": [0.0, 1.0, 0.0]}, objective=[0.0, 1.0, 2.0], counts=[1, 2])
    f = s.feasible()  # position 2 lies beyond the record: the record becomes the empty sparse one
    assert f.record == ql.Record({}, [])
    assert f.evaluation.objective.tolist() == [0.0, 2.0]
    dense = ql.SampleSet(ql.Record({"x": [np.ones(1)]}, [1]), ql.Evaluation(energy=[0.0], constraint_violations={"c": [0.0, 1.0, 0.0]}), ql.MeasuringTime())
    selected = dense.feasible()
    assert selected.record == ql.Record({}, []) and selected.record.is_sparse()
    assert selected.evaluation.energy.tolist() == []
    within = ql.SampleSet(ql.Record({"x": [np.ones(1)] * 3}, [1, 2, 3]), ql.Evaluation(constraint_violations={"c": [0.0, 1.0, 0.0]}), ql.MeasuringTime())
    assert within.feasible().record == ql.Record({"x": [np.ones(1)] * 2}, [1, 3])


# ---- concatenate ----------------------------------------------------------------------------------


def two_sets():
    a = ql.SampleSet(
        ql.Record({"x": [(([0],), [1.0], (1,))] * 2}, [1, 2]),
        ql.Evaluation(energy=[0.5, 1.5], constraint_violations={"c": [0.0, 1.0]}, constraint_forall={"c": [[0]]}),
        ql.MeasuringTime(total=1.0),
        {"a": 1},
    )
    b = ql.SampleSet(
        ql.Record({"x": [(([0],), [2.0], (1,))] * 3, "y": [((), [], ())] * 3}, [3, 4, 5]),
        ql.Evaluation(energy=[2.5, 3.5, 4.5], constraint_violations={"c": [0.0] * 3, "d": [1.0] * 3},
                      constraint_forall={"d": [[1]]}),
        ql.MeasuringTime(total=2.0),
        {"b": 2},
    )
    return a, b


def test_concatenate_two():
    a, b = two_sets()
    c = ql.concatenate([a, b])
    assert c.record.num_occurrences == [1, 2, 3, 4, 5]
    assert len(c.record.solution["x"]) == 5 and len(c.record.solution["y"]) == 3
    assert c.evaluation.energy.tolist() == [0.5, 1.5, 2.5, 3.5, 4.5]
    assert c.evaluation.constraint_violations["c"].tolist() == [0.0, 1.0, 0.0, 0.0, 0.0]
    assert c.evaluation.constraint_violations["d"].tolist() == [1.0] * 3
    assert c.evaluation.constraint_forall["d"].tolist() == [[1]] and list(c.evaluation.constraint_forall) == ["d"]
    assert c.measuring_time == ql.MeasuringTime() and c.metadata == {}
    assert c.metadata is not a.metadata and c.metadata is not b.metadata
    assert ql.concatenate((a, b)) == c
    assert ql.concatenate([b, a]).evaluation.constraint_forall["c"].tolist() == [[0]]


def test_concatenate_one_and_empty(dense_record):
    a, _ = two_sets()
    one = ql.concatenate([a])
    assert one == a and one.metadata is a.metadata
    dense = ql.SampleSet(dense_record, ql.Evaluation(), ql.MeasuringTime())
    assert ql.concatenate([dense]) == dense
    with pytest.raises(ValueError, match="^empty list is invalid$"):
        ql.concatenate([])


@pytest.mark.parametrize("position", [0, 1, 2])
def test_concatenate_refuses_dense(dense_record, position):
    a, b = two_sets()
    sets = [a, b]
    sets.insert(position, ql.SampleSet(dense_record, ql.Evaluation(), ql.MeasuringTime()))
    with pytest.raises(ValueError, match="^Failed to extend the sparse solution with the dense solution\\.$"):
        ql.concatenate(sets)


@pytest.mark.parametrize(
    "arg, message",
    [
        ("ab", "^argument 'sample_sets': "),
        (1, "^argument 'sample_sets': 'int' object cannot be converted to 'Sequence'$"),
        ((s for s in []), "^argument 'sample_sets': 'generator' object cannot be converted to 'Sequence'$"),
        ([ql.Record({}, [])], "^argument 'sample_sets': 'quenlith.Record' object cannot be converted to 'SampleSet'$"),
    ],
)
def test_concatenate_argument_errors(arg, message):
    with pytest.raises(TypeError, match=message):
        ql.concatenate(arg)


def test_concatenate_signature():
    assert ql.concatenate.__text_signature__ == "(sample_sets)"
    assert ql.concatenate.__doc__.rstrip().endswith("This function will be deprecated in v1.1.0.")
    a, _ = two_sets()
    assert ql.concatenate(sample_sets=[a]) == a
