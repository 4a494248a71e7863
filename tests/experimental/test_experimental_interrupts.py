"""Interrupts and memory exhaustion met where a conversion's error is chained or dropped: they reach the
caller as themselves, while an ordinary exception keeps its chained or dropped outcome."""

import numpy as np
import pytest

import quenlith as ql
from quenlith import experimental as xp


class Index:
    def __init__(self, exc):
        self.exc = exc

    def __index__(self):
        raise self.exc


class Float:
    def __init__(self, exc):
        self.exc = exc

    def __float__(self):
        raise self.exc


def colliding_key(exc, name):
    """A str key that a lookup of `name` must compare with: its comparison raises."""

    class Key(str):
        def __hash__(self):
            return hash(name)

        def __eq__(self, other):
            raise exc

    return Key("extra")


EVAL = {"objective": 1.0, "constraints": {}, "penalties": {}}


def sample_form(extra_key):
    return {"run_id": "r", "num_occurrences": 1, "run_info": {}, "var_values": {}, "eval": EVAL, extra_key: 0}


def classic_set(metadata):
    return ql.SampleSet(ql.Record({"x": [np.array([0.0])]}, [1]), ql.Evaluation(objective=[1.0], constraint_values=[{}]),
                        ql.MeasuringTime(), metadata=metadata)


# (call given the exception, what an ordinary exception gives: a TypeError's text, or None for a
# conversion whose failed attempt is dropped)
PATHS = {
    "sparse values key": (lambda e: xp.SparseVarValues("x", {(Index(e),): 1.0}, []),
                          "argument 'values': failed to extract field TupleMap.0"),
    "sparse values value": (lambda e: xp.SparseVarValues("x", {(0,): Float(e)}, []),
                            "argument 'values': failed to extract field TupleMap.0"),
    "violation values key": (lambda e: xp.Violation("c", 0.5, {(1, Index(e)): 1.0}),
                             "argument 'expr_values': failed to extract field TupleMap.0"),
    "dict form type-name lookup": (lambda e: xp.Sample.from_dict(sample_form(colliding_key(e, "PySample"))), None),
    "old set's metadata": (lambda e: xp.from_old_sampleset(classic_set({"k": Index(e)})), None),
}


@pytest.mark.parametrize("exc", [KeyboardInterrupt, MemoryError])
@pytest.mark.parametrize("call", [p[0] for p in PATHS.values()], ids=list(PATHS))
def test_interrupt_or_memory_error_reaches_the_caller(call, exc):
    with pytest.raises(exc) as info:
        call(exc("raised inside"))
    assert info.type is exc and str(info.value) == "raised inside"


@pytest.mark.parametrize("call, chained", PATHS.values(), ids=list(PATHS))
def test_ordinary_exception_is_chained_or_dropped(call, chained):
    if chained is None:
        call(ValueError("raised inside"))
        return
    with pytest.raises(TypeError, match="^" + chained + "$") as info:
        call(ValueError("raised inside"))
    causes = []
    exc = info.value
    while exc is not None:
        causes.append(type(exc))
        exc = exc.__cause__
    assert causes[-1] is ValueError
