"""Dense NumPy arrays and the sparse variable values: SparseVarValues.from_array / to_dense,
Sample.from_dense_arrays / to_dense and SampleSet.from_array."""

import math
import re

import numpy as np
import pytest

from quenlith import experimental as xp

UUID4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
BASE = np.arange(24, dtype=np.float64).reshape(4, 6) % 5


@pytest.mark.parametrize(
    "array, values, shape",
    [
        (np.array([[0.0, 1.5], [0.0, -0.0]]), {(0, 1): 1.5}, (2, 2)),
        (np.array(3.0), {(): 3.0}, ()),
        (np.array(0.0), {}, ()),
        (np.zeros((2, 3)), {}, (2, 3)),
        (np.zeros((0, 3)), {}, (0, 3)),
        (np.array([1.0, 2.0]).astype("<f8"), {(0,): 1.0, (1,): 2.0}, (2,)),
        (np.array([[0.0, 2.0], [3.0, 0.0]]).T, {(1, 0): 2.0, (0, 1): 3.0}, (2, 2)),
        (np.arange(6.0)[::-2], {(0,): 5.0, (1,): 3.0, (2,): 1.0}, (3,)),
    ],
)
def test_from_array(array, values, shape):
    v = xp.SparseVarValues.from_array("x", array)
    assert v.values == values and v.shape == shape and v.var_type == xp.VarType.CONTINUOUS
    back = v.to_dense()
    assert back.dtype == np.float64 and back.shape == array.shape and back.flags.c_contiguous and back.flags.writeable
    np.testing.assert_array_equal(back, np.where(array == 0.0, 0.0, array))


@pytest.mark.parametrize(
    "view",
    [BASE.T, BASE[::2, 1::2], BASE[::-1, ::-3], np.asfortranarray(BASE), BASE.reshape(2, 2, 6)[:, ::-1]],
)
def test_strided_views_read_in_logical_order(view):
    v = xp.SparseVarValues.from_array("x", view)
    c = np.ascontiguousarray(view)
    assert v.values == {k: c[k] for k in zip(*np.nonzero(c))}
    np.testing.assert_array_equal(v.to_dense(), c)


def test_nan_kept_and_negative_zero_dropped():
    v = xp.SparseVarValues.from_array("x", np.array([math.nan, -0.0, 1.0]), xp.VarType.INTEGER)
    assert set(v.values) == {(0,), (2,)} and math.isnan(v.values[(0,)])
    assert v.var_type == xp.VarType.INTEGER
    d = v.to_dense()
    assert math.isnan(d[0]) and d[1] == 0.0 and math.copysign(1.0, d[1]) == 1.0


@pytest.mark.parametrize(
    "array",
    [
        np.array([1, 2]),
        np.array([1.0], dtype=np.float32),
        np.array([1.0], dtype=">f8"),
        np.array([True]),
        np.array([1.0], dtype=object),
        [1.0, 2.0],
        1.0,
    ],
)
def test_from_array_refuses_what_is_no_native_float64_array(array):
    with pytest.raises(TypeError) as info:
        xp.SparseVarValues.from_array("x", array)
    assert re.fullmatch(r"argument 'array': '[\w.]+' object cannot be converted to 'PyArray<T, D>'", str(info.value))


@pytest.mark.parametrize(
    "values, shape, key_text, shape_text",
    [
        ({(0, 1): 1.0}, [2], "0, 1", "2"),
        ({(0, 2): 1.0}, [2, 2], "0, 2", "2, 2"),
        ({(0,): 1.0}, [], "0", ""),
        ({(): 1.0}, [3], "", "3"),
        ({(0, 0): 1.0}, [0, 3], "0, 0", "0, 3"),
    ],
)
def test_to_dense_index_errors(values, shape, key_text, shape_text):
    with pytest.raises(IndexError) as info:
        xp.SparseVarValues("x", values, shape).to_dense()
    assert str(info.value) == (
        f"Failed to index dense array by sparse index TupleKey([{key_text}]). "
        f"This is likely due to a shape mismatch. Array shape was: [{shape_text}]"
    )


def test_to_dense_of_stored_values():
    assert xp.SparseVarValues("z", {}, []).to_dense().shape == ()
    assert xp.SparseVarValues("z", {(): 5.0}, []).to_dense()[()] == 5.0
    assert xp.SparseVarValues("z", {}, [0, 3]).to_dense().shape == (0, 3)
    d = xp.SparseVarValues("z", {(1, 2): 0.0, (0, 0): 7.0}, (2, 3)).to_dense()
    np.testing.assert_array_equal(d, [[7.0, 0, 0], [0, 0, 0.0]])


@pytest.mark.parametrize("shape", [[2**62, 4], [2**64 - 1], [2**63, 0], [3] * 70])
def test_to_dense_of_shapes_no_array_can_hold_raises(shape):
    with pytest.raises((ValueError, MemoryError)):
        xp.SparseVarValues("z", {}, shape).to_dense()


# ---- Sample.from_dense_arrays ------------------------------------------------------------------------

def test_from_dense_arrays_worked_example():
    s = xp.Sample.from_dense_arrays({"x": np.array([[0.0, 1.0, 2.0], [1.0, 0.0, 0.0]])})
    x = s.var_values["x"]
    assert x.shape == (2, 3) and x.var_type == xp.VarType.CONTINUOUS
    assert x.values == {(0, 1): 1.0, (0, 2): 2.0, (1, 0): 1.0}
    assert s.num_occurrences == 1 and UUID4.match(s.run_id) and s.run_info == {}
    assert s.eval.objective == 0.0 and s.eval.constraints == {} and s.eval.penalties == {}


@pytest.mark.parametrize(
    "value, values, shape",
    [
        ([0.0, 1.5], {(1,): 1.5}, (2,)),
        ([[0.5], [0.0]], {(0, 0): 0.5}, (2, 1)),
        ([0, 1.0], {(1,): 1.0}, (2,)),
        ([], {}, (0,)),
        (np.array(3.0), {(): 3.0}, ()),
        (np.array(0.0), {}, ()),
    ],
)
def test_from_dense_arrays_values(value, values, shape):
    x = xp.Sample.from_dense_arrays({"x": value}).var_values["x"]
    assert x.values == values and x.shape == shape


def test_from_dense_arrays_arguments():
    arrays = {"x": np.array([0.7, 0.0]), "y": [1.0]}
    s = xp.Sample.from_dense_arrays(arrays, 3, {"x": xp.VarType.BINARY, "z": xp.VarType.INTEGER}, "", {"k": 1})
    assert s.num_occurrences == 3 and s.run_id == "" and s.run_info == {"k": 1}
    assert s.var_values["x"].var_type == xp.VarType.BINARY and s.var_values["x"].values == {(0,): 0.7}
    assert s.var_values["y"].var_type == xp.VarType.CONTINUOUS and set(s.var_values) == {"x", "y"}
    assert UUID4.match(xp.Sample.from_dense_arrays({}, run_id=None).run_id)
    empty = xp.Sample.from_dense_arrays({})
    assert empty.var_values == {} and empty.to_dense() == {}


def test_input_arrays_are_copied():
    a = np.array([1.0, 0.0])
    s = xp.Sample.from_dense_arrays({"x": a})
    a[1] = 5.0
    assert s.var_values["x"].values == {(0,): 1.0}


UNION = (
    "failed to extract enum ArrayUnion ('NdArray | List')\n"
    "- variant NdArray (NdArray): TypeError: failed to extract field ArrayUnion::NdArray.0, caused by "
    "TypeError: '{t}' object cannot be converted to 'PyArray<T, D>'\n"
    "- variant List (List): TypeError: failed to extract field ArrayUnion::List.0, caused by "
    "TypeError: '{t}' object cannot be converted to 'PyList'"
)


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda: xp.Sample.from_dense_arrays({"x": 1.0}), TypeError, "argument 'dict': " + UNION.format(t="float")),
        (lambda: xp.Sample.from_dense_arrays({"x": np.array([1, 2])}), TypeError,
         "argument 'dict': " + UNION.format(t="numpy.ndarray")),
        (lambda: xp.Sample.from_dense_arrays({"x": (1.0,)}), TypeError, "argument 'dict': " + UNION.format(t="tuple")),
        (lambda: xp.Sample.from_dense_arrays(None), TypeError, "argument 'dict': 'NoneType' object cannot be converted to 'PyDict'"),
        (lambda: xp.Sample.from_dense_arrays({1: [1.0]}), TypeError, "argument 'dict': 'int' object cannot be converted to 'PyString'"),
        (lambda: xp.Sample.from_dense_arrays({"x": [0, 1]}), TypeError, "type mismatch:\n from=int64, to=float64"),
        (lambda: xp.Sample.from_dense_arrays({"x": [True]}), TypeError, "type mismatch:\n from=bool, to=float64"),
        (lambda: xp.Sample.from_dense_arrays({"x": [[1.0], [1.0, 2.0]]}), ValueError, None),
        (lambda: xp.Sample.from_dense_arrays({}, None), TypeError,
         "argument 'num_occurrences': 'NoneType' object cannot be interpreted as an integer"),
        (lambda: xp.Sample.from_dense_arrays({}, -1), OverflowError, None),
        (lambda: xp.Sample.from_dense_arrays({}, var_types=[]), TypeError,
         "argument 'var_types': 'list' object cannot be converted to 'PyDict'"),
        (lambda: xp.Sample.from_dense_arrays({}, var_types={"x": 2}), TypeError,
         "argument 'var_types': 'int' object cannot be converted to 'VarType'"),
        (lambda: xp.Sample.from_dense_arrays({}, run_id=1), TypeError,
         "argument 'run_id': 'int' object cannot be converted to 'PyString'"),
        (lambda: xp.Sample.from_dense_arrays({}, meta_info={"k": {1}}), TypeError,
         "argument 'meta_info': Unsupported type: set"),
        (lambda: xp.SampleSet.from_array("ab"), TypeError, "argument 'samples': Can't extract `str` to `Vec`"),
        (lambda: xp.SampleSet.from_array([1]), TypeError, "argument 'samples': 'int' object cannot be converted to 'PyDict'"),
        (lambda: xp.SampleSet.from_array(None), TypeError,
         "argument 'samples': 'NoneType' object cannot be converted to 'Sequence'"),
    ],
)
def test_dense_conversion_errors(call, error, text):
    with pytest.raises(error) as info:
        call()
    assert type(info.value) is error
    if text is not None:
        assert str(info.value) == text


# ---- SampleSet.from_array and Sample.to_dense --------------------------------------------------------

def test_sample_set_from_array():
    ss = xp.SampleSet.from_array([{"x": [1.0]}, {"y": np.array([0.0, 2.0])}])
    a, b = ss
    assert a.var_values["x"].values == {(0,): 1.0} and b.var_values["y"].values == {(1,): 2.0}
    assert a.run_id == b.run_id != ss.set_id and UUID4.match(a.run_id) and UUID4.match(ss.set_id)
    assert a.num_occurrences == b.num_occurrences == 1
    assert ss.run_info == {} and ss.run_times == {} and ss.set_info == {}
    assert xp.SampleSet.from_array(({"x": [1.0]},))[0].var_values["x"].values == {(0,): 1.0}
    empty = xp.SampleSet.from_array([])
    assert len(empty) == 0 and UUID4.match(empty.set_id)


def test_to_dense_gives_back_the_input_arrays():
    arrays = {"x": np.array([[0.0, 1.0, 2.0], [1.0, 0.0, 0.0]]), "s": np.array(2.5), "e": np.zeros((0,)),
              "t": BASE.T}
    dense = xp.Sample.from_dense_arrays(arrays).to_dense()
    assert set(dense) == set(arrays)
    for k, a in arrays.items():
        assert dense[k].shape == a.shape and dense[k].dtype == np.float64
        np.testing.assert_array_equal(dense[k], a)


def test_sample_to_dense_passes_the_index_error_on():
    s = xp.Sample(var_values={"x": xp.SparseVarValues("x", {(5,): 1.0}, [2])})
    with pytest.raises(IndexError, match="^Failed to index dense array by sparse index TupleKey"):
        s.to_dense()
