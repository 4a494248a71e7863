"""Dense and sparse conversion of records."""

import math

import numpy as np
import pytest

import quenlith as ql

MESSAGE = "Failed to get a mutable reference to the array at {}. This might be caused by the shape mismatch. shape: {}"


def sparse(*entries):
    return ql.Record({"x": list(entries)}, [1] * len(entries))


def dense_of(entry):
    return sparse(entry).to_dense().solution["x"][0]


@pytest.mark.parametrize(
    "entry, expected",
    [
        ((([0, 1, 1], [1, 0, 2]), [1.0, 2.0, 3.0], (2, 3)), [[0.0, 1.0, 0.0], [2.0, 0.0, 3.0]]),
        ((([0, 0],), [1.0, 2.0], (2,)), [2.0, 0.0]),
        (((), [], ()), 0.0),
        (((), [5.0, 7.0], ()), 5.0),
        ((([9],), [], (2,)), [0.0, 0.0]),
        (((), [], (2, 0)), np.zeros((2, 0)).tolist()),
    ],
)
def test_coo_to_dense(entry, expected):
    a = dense_of(entry)
    assert a.dtype == np.float64 and a.tolist() == expected


@pytest.mark.parametrize(
    "entry, position, shape",
    [
        ((([0], [3]), [1.0], (2, 3)), "[0, 3]", "[2, 3]"),
        ((([0],), [1.0], (2, 3)), "[0]", "[2, 3]"),
        (((), [1.0], (3,)), "[]", "[3]"),
        ((([1], [1], [0]), [1.0], (2, 2)), "[1, 1, 0]", "[2, 2]"),
    ],
)
def test_coo_to_dense_index_errors(entry, position, shape):
    with pytest.raises(IndexError) as info:
        dense_of(entry)
    assert str(info.value) == MESSAGE.format(position, shape)


def test_first_failure_is_reported():
    r = ql.Record({"b": [(([5],), [1.0], (1,))], "a": [(([0],), [1.0], (1,)), (([7],), [1.0], (2,))]}, [1, 1])
    with pytest.raises(IndexError, match=r"at \[7\]\. .* shape: \[2\]$"):
        r.to_dense()


def test_short_index_list_is_an_orderly_error():
    r = ql.Record({"x": [(([0, 1], [0]), [1.0, 2.0], (2, 2))]}, [1])
    with pytest.raises(IndexError, match="^the index list of axis 1 of sample 0 of 'x' holds 1 indices for 2 non-zero values$"):
        r.to_dense()


@pytest.mark.parametrize("shape", [(2**40, 2**40), (2**63, 2), (2**64 - 1, 2**64 - 1, 3)])
def test_shape_too_large(shape):
    r = ql.Record({"x": [(tuple([0] for _ in shape), [1.0], shape)]}, [1])
    with pytest.raises(ValueError, match="holds too many elements to allocate"):
        r.to_dense()


def test_dense_to_coo():
    a = np.array([[0.0, 1.0, 0.0], [2.0, 0.0, 3.0]])
    s = ql.Record({"x": [a]}, [1]).to_sparse()
    assert s.solution["x"] == [(([0, 1, 1], [1, 0, 2]), [1.0, 2.0, 3.0], (2, 3))]
    assert s.to_dense() == ql.Record({"x": [a]}, [1])
    special = ql.Record({"x": [np.array([-0.0, math.nan, math.inf, 5e-324])]}, [1]).to_sparse().solution["x"][0]
    assert special[0] == ([1, 2, 3],) and math.isnan(special[1][0]) and special[1][1:] == [math.inf, 5e-324]
    assert ql.Record({"x": [np.zeros((2, 0))]}, [1]).to_sparse().solution["x"] == [(([], []), [], (2, 0))]
    assert ql.Record({"x": [np.array(4.0), np.array(0.0)]}, [1]).to_sparse().solution["x"] == [((), [4.0], ()), ((), [], ())]
    column_major = np.asfortranarray(a)
    assert ql.Record({"x": [column_major]}, [1]).to_sparse() == s


def test_conversions_copy_and_keep_counts():
    d = ql.Record({"x": [np.ones(2)]}, [3])
    d2 = d.to_dense()
    assert d2 == d and d2 is not d and d2.num_occurrences == [3]
    s = ql.Record({"x": [(([0],), [1.0], (1,))]}, [4])
    assert s.to_sparse() == s and s.to_sparse() is not s
    assert ql.Record({}, []).to_dense() == ql.Record.from_json('{"solution":{"Dense":{}},"num_occurrences":[]}')
    assert ql.Record({"x": []}, []).to_dense().solution == {"x": []}
