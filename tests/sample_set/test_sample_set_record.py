"""Record: solution readings, properties, text forms, equality, dict and JSON forms."""

import math

import numpy as np
import pytest

import quenlith as ql

SOLUTION_ERROR = (
    "Failed to extract a solution. The solution must be a dict of str to a list of numpy.ndarray or "
    "Tuple[List[List[int]], List[int|float], Tuple[int,..]]."
)
DENSE = {"y": [np.array([0.0, 0.0, 1.0]), np.array([0.0, 1.0, 0.0])]}
SPARSE = {"y": [(([2],), [1.0], (3,)), (([1],), [1.0], (3,))]}


def test_class_surface():
    assert ql.Record.__text_signature__ == "(solution, num_occurrences)"
    assert ql.Record.__doc__.startswith("A class for representing a record.")
    names = ["to_dict", "from_dict", "to_json", "from_json", "is_dense", "is_sparse", "to_dense", "to_sparse", "to_pandas"]
    assert [n for n in vars(ql.Record) if n in names] == names
    assert ql.Record.to_dense.__doc__.startswith("Return a `Record` object whose solution is dense.")
    with pytest.raises(TypeError):
        hash(ql.Record({}, []))


@pytest.mark.parametrize(
    "solution, dense",
    [
        ({}, False),
        ({"x": []}, False),
        (DENSE, True),
        (SPARSE, False),
        ({"x": [[[[0, 1]], [1.0, 2.0], [2]]]}, False),
        ({"x": np.zeros((3, 2))}, True),
        ({"x": np.zeros((0, 2))}, False),
        ({"x": [np.float64(1.0) * np.ones((2, 2))[:, 0]]}, True),
    ],
)
def test_solution_kind(solution, dense):
    r = ql.Record(solution, [])
    assert r.is_dense() is dense and r.is_sparse() is (not dense)


@pytest.mark.parametrize(
    "solution",
    [
        {"x": [np.array([1, 2])]},
        {"x": [np.array([1.0], dtype=np.float32)]},
        {"x": [np.array([1.0], dtype=">f8")]},
        {"x": [np.array([1.0])], "y": [(([0],), [1.0], (1,))]},
        {"x": [[[[0, 1]], [1.0, 2.0], (2,)]]},
        {"x": [(([-1],), [1.0], (1,))]},
        {"x": [(([0],), ["a"], (1,))]},
        {"x": "abc"},
        {1: []},
        {"x": np.ones(3)},
        [],
        1,
    ],
)
def test_solution_type_error(solution):
    with pytest.raises(TypeError) as info:
        ql.Record(solution, [])
    assert str(info.value) == "argument 'solution': " + SOLUTION_ERROR
    r = ql.Record({}, [1])
    with pytest.raises(TypeError, match="^argument 'solution': Failed to extract"):
        r.solution = solution
    assert r == ql.Record({}, [1])


def test_rows_of_a_matrix_and_strided_views():
    r = ql.Record({"x": np.arange(6.0).reshape(3, 2)}, [1, 1, 1])
    assert [a.tolist() for a in r.solution["x"]] == [[0.0, 1.0], [2.0, 3.0], [4.0, 5.0]]
    view = np.arange(12.0).reshape(3, 4)[:, ::2]
    r = ql.Record({"x": [view, view.T]}, [1, 1])
    assert r.solution["x"][0].tolist() == view.tolist() and r.solution["x"][1].tolist() == view.T.tolist()
    r = ql.Record({"x": np.arange(12.0).reshape(4, 3)[::2]}, [1, 1])
    assert [a.tolist() for a in r.solution["x"]] == [[0.0, 1.0, 2.0], [6.0, 7.0, 8.0]]


def test_getters_copy():
    arr = np.array([1.0, 2.0])
    r = ql.Record({"x": [arr]}, [1])
    arr[0] = 9.0
    got = r.solution["x"][0]
    got[1] = 7.0
    assert r.solution["x"][0].tolist() == [1.0, 2.0]
    assert r.solution is not r.solution
    assert ql.Record(SPARSE, [1, 2]).solution == SPARSE


@pytest.mark.parametrize(
    "counts, error, message",
    [
        ("12", TypeError, "^argument 'num_occurrences': "),
        (5, TypeError, "^argument 'num_occurrences': 'int' object cannot be converted to 'Sequence'$"),
        ([1.0], TypeError, "^argument 'num_occurrences': 'float' object cannot be interpreted as an integer$"),
        ([-1], OverflowError, "^can't convert negative int to unsigned$"),
        ([2**64], OverflowError, "too big"),
    ],
)
def test_count_conversion(counts, error, message):
    with pytest.raises(error, match=message):
        ql.Record({}, counts)
    r = ql.Record({}, [])
    with pytest.raises(error, match=message):
        r.num_occurrences = counts


def test_counts_accept_index_objects():
    assert ql.Record({}, (True, np.int64(3), 4)).num_occurrences == [1, 3, 4]


def test_delete_refused():
    r = ql.Record({}, [])
    for attr in ("solution", "num_occurrences"):
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(r, attr)


@pytest.mark.parametrize(
    "record, text",
    [
        (ql.Record({}, []), "Record(solution={}, num_occurrences=[])"),
        (ql.Record(DENSE, [1, 2]), "Record(solution={'y': [[0, 0, 1], [0, 1, 0]]}, num_occurrences=[1, 2])"),
        (ql.Record(SPARSE, [1, 2]),
         "Record(solution={'y': [(([2],), [1.0], (3,)), (([1],), [1.0], (3,))]}, num_occurrences=[1, 2])"),
        (ql.Record({"x": [(([0, 1], [1, 0]), [1e-5, 1e16], (2, 2)), ((), [], ())]}, [1]),
         "Record(solution={'x': [(([0, 1], [1, 0]), [1e-5, 1e16], (2, 2)), ((), [], ())]}, num_occurrences=[1])"),
        (ql.Record({"x": [np.array([[1.0, 2.0], [3.0, 4.0]])]}, [1]),
         "Record(solution={'x': [[[1, 2],\n [3, 4]]]}, num_occurrences=[1])"),
        (ql.Record({"x": [np.arange(8.0).reshape(2, 2, 2)]}, [1]),
         "Record(solution={'x': [[[[0, 1],\n  [2, 3]],\n\n [[4, 5],\n  [6, 7]]]]}, num_occurrences=[1])"),
        (ql.Record({"x": [np.array(2.5), np.zeros((2, 0)), np.array([-0.0, math.nan, math.inf, 1e20])]}, [1]),
         "Record(solution={'x': [2.5, [[]], [-0, NaN, inf, 100000000000000000000]]}, num_occurrences=[1])"),
        (ql.Record({"b": [], "a": [], "B": []}, []), "Record(solution={'B': [], 'a': [], 'b': []}, num_occurrences=[])"),
    ],
)
def test_text_form(record, text):
    assert str(record) == repr(record) == text


def test_elision():
    assert str(ql.Record({"x": [np.arange(1000.0)]}, [1])) == (
        "Record(solution={'x': [[0, 1, 2, 3, 4, ..., 995, 996, 997, 998, 999]]}, num_occurrences=[1])"
    )
    whole = str(ql.Record({"x": [np.arange(499.0)]}, [1]))
    assert "..." not in whole and ", 498]]" in whole
    text = str(ql.Record({"x": [np.arange(600.0).reshape(20, 30)]}, [1]))
    lines = text.split("\n")
    assert lines[0] == "Record(solution={'x': [[[0, 1, 2, 3, 4, ..., 25, 26, 27, 28, 29],"
    assert lines[5] == " ...,"
    assert len(lines) == 11
    cube = str(ql.Record({"x": [np.zeros((10, 10, 10))]}, [1]))
    assert cube.count("\n\n ...,\n\n") == 1


def test_names_are_ordered_by_bytes():
    r = ql.Record({"b": [], "a": [], "B": [], "é": [], "z": []}, [])
    assert list(r.solution) == ["B", "a", "b", "z", "é"]
    assert list(r.to_dict()["solution"]) == ["B", "a", "b", "z", "é"]


def test_equality():
    nan = ql.Record({"x": [np.array([math.nan])]}, [1])
    assert nan != nan and not (nan == nan)
    assert ql.Record(DENSE, [1, 2]) != ql.Record(SPARSE, [1, 2])
    assert ql.Record(DENSE, [1, 2]) == ql.Record(DENSE, [1, 2])
    assert ql.Record({"x": [np.array([0.0])]}, [1]) == ql.Record({"x": [np.array([-0.0])]}, [1])
    assert ql.Record({}, [1]) != ql.Record({}, [2])
    assert (ql.Record({}, []) == 5) is False
    with pytest.raises(TypeError, match="^Comparison '<=' not supported for Record$"):
        ql.Record({}, []) <= ql.Record({}, [])


def test_dict_form():
    r = ql.Record(SPARSE, [1, 2])
    d = r.to_dict()
    assert list(d) == ["solution", "num_occurrences"] and d["num_occurrences"] == [1, 2]
    assert ql.Record.from_dict(d) == r
    assert ql.Record.from_dict(ql.Record(DENSE, [1, 2]).to_dict()) == ql.Record(DENSE, [1, 2])
    assert ql.Record.from_dict({}) == ql.Record({}, [])
    assert ql.Record.from_dict({"num_occurrences": [3], "other": 1}) == ql.Record({}, [3])
    with pytest.raises(TypeError) as info:
        ql.Record.from_dict({"solution": 1})
    assert str(info.value) == SOLUTION_ERROR
    with pytest.raises(TypeError, match="^argument 'dict': 'list' object cannot be converted to 'PyDict'$"):
        ql.Record.from_dict([])


def test_lengths_are_not_checked():
    r = ql.Record({"x": [(([0, 5],), [1.0], (1,))], "y": []}, [1, 2, 3])
    assert r.num_occurrences == [1, 2, 3] and len(r.solution["y"]) == 0


# ---- JSON ---------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "record, text",
    [
        (ql.Record(DENSE, [1, 2]), '{"solution":{"Dense":{"y":[{"v":1,"dim":[3],"data":[0.0,0.0,1.0]},'
         '{"v":1,"dim":[3],"data":[0.0,1.0,0.0]}]}},"num_occurrences":[1,2]}'),
        (ql.Record(SPARSE, [1, 2]), '{"solution":{"Sparse":{"y":[[[[2]],[1.0],[3]],[[[1]],[1.0],[3]]]}},'
         '"num_occurrences":[1,2]}'),
        (ql.Record({}, []), '{"solution":{"Sparse":{}},"num_occurrences":[]}'),
        (ql.Record({"x": [np.array(3.5)]}, [1]), '{"solution":{"Dense":{"x":[{"v":1,"dim":[],"data":[3.5]}]}},'
         '"num_occurrences":[1]}'),
    ],
)
def test_json_round_trip(record, text):
    assert record.to_json() == text
    assert ql.Record.from_json(text) == record


def test_json_accepts_more_than_it_writes():
    empty = ql.Record({}, [])
    assert ql.Record.from_json('{"num_occurrences":[],"solution":{"Sparse":{}},"extra":[1,{"a":null}]}') == empty
    dense = '{"solution":{"Dense":{}},"num_occurrences":[]}'
    assert ql.Record.from_json(dense).is_dense() and ql.Record.from_json(dense).to_json() == dense
    a = ql.Record.from_json('{"solution":{"Dense":{"x":[[1,[2],[0.5,1.5]]]}},"num_occurrences":[1]}')
    b = ql.Record.from_json('{"solution":{"Dense":{"x":[{"data":[0.5,1.5],"dim":[2],"v":1}]}},"num_occurrences":[1]}')
    assert a == b == ql.Record({"x": [np.array([0.5, 1.5])]}, [1])
    c = ql.Record.from_json(
        '[{"Sparse":{"x":[{"shape":[3],"non_zero_values":[1.0],"non_zero_indices":[[2]],"o":0}]}},[1]]'
    )
    assert c == ql.Record({"x": [(([2],), [1.0], (3,))]}, [1])
    later = ql.Record.from_json('{"solution":{"Sparse":{"x":[],"x":[[[[0]],[1],[1]]]}},"num_occurrences":[]}')
    assert len(later.solution["x"]) == 1


@pytest.mark.parametrize(
    "text, message",
    [
        ('{"solution":{"Dense":{}}}', "missing field `num_occurrences`"),
        ('{"num_occurrences":[]}', "missing field `solution`"),
        ('{"solution":{"dense":{}},"num_occurrences":[]}', "unknown variant `dense`, expected `Sparse` or `Dense`"),
        ('{"solution":"Dense","num_occurrences":[]}', "invalid type: unit variant, expected newtype variant"),
        ('{"solution":{"Dense":{},"Sparse":{}},"num_occurrences":[]}', "expected value"),
        ('{"solution":{"Dense":{}', "EOF while parsing an object"),
        ('{"solution":[],"num_occurrences":[]}', "expected value"),
        ('{"solution":{"Dense":[]},"num_occurrences":[]}', "invalid type: sequence, expected a map"),
        ('{"solution":{"Dense":{"x":{}}},"num_occurrences":[]}', "invalid type: map, expected a sequence"),
        ('{"solution":{"Dense":{"x":[{"v":2,"dim":[],"data":[1]}]}},"num_occurrences":[]}', "unknown array version: 2"),
        ('{"solution":{"Dense":{"x":[{"v":1,"dim":[2,2],"data":[1,2]}]}},"num_occurrences":[]}',
         "data and dimension must match in size"),
        ('{"solution":{"Dense":{"x":[{"v":1,"dim":[4294967296,4294967296],"data":[]}]}},"num_occurrences":[]}',
         "data and dimension must match in size"),
        ('{"solution":{"Dense":{"x":[{"v":1,"dim":[1],"data":[1],"w":0}]}},"num_occurrences":[]}',
         "unknown field `w`, expected one of `v`, `dim`, `data`"),
        ('{"solution":{"Dense":{"x":[{"v":1,"v":1}]}},"num_occurrences":[]}', "duplicate field `v`"),
        ('{"solution":{"Dense":{"x":[{"dim":[]}]}},"num_occurrences":[]}', "missing field `v`"),
        ('{"solution":{"Dense":{"x":[{"v":1,"dim":[]}]}},"num_occurrences":[]}', "missing field `data`"),
        ('{"solution":{"Dense":{"x":[{"v":1,"data":[]}]}},"num_occurrences":[]}', "missing field `dim`"),
        ('{"solution":{"Dense":{"x":[{"v":256}]}},"num_occurrences":[]}', "invalid value: integer `256`, expected u8"),
        ('{"solution":{"Sparse":{"x":[[[],[]]]}},"num_occurrences":[]}',
         "invalid length 2, expected struct COOFormat with 3 elements"),
        ('{"solution":{"Sparse":{"x":[[[],[],[],[]]]}},"num_occurrences":[]}', "trailing characters"),
        ('{"solution":{"Sparse":{"x":[{"shape":[]}]}},"num_occurrences":[]}', "missing field `non_zero_indices`"),
        ('{"solution":{"Sparse":{"x":[1]}},"num_occurrences":[]}', "invalid type: integer `1`, expected struct COOFormat"),
        ('{"solution":{"Sparse":{"x":[[[[-1]],[],[]]]}},"num_occurrences":[]}', "invalid value: integer `-1`, expected usize"),
        ('{"solution":{"Sparse":{}},"num_occurrences":[1.0]}', "invalid type: floating point `1.0`, expected u64"),
        ('{"solution":{"Sparse":{}},"num_occurrences":[-1]}', "invalid value: integer `-1`, expected u64"),
        ('{"solution":{"Sparse":{"x":[[[],[null],[]]]}},"num_occurrences":[]}', "invalid type: null, expected f64"),
        ('{"solution":{"Sparse":{}},"num_occurrences":[]} {}', "trailing characters"),
        ("[]", "invalid length 0, expected struct PyRecord with 2 elements"),
        ('[{"Sparse":{}},[],1]', "trailing characters"),
        ("3", "invalid type: integer `3`, expected struct PyRecord"),
    ],
)
def test_json_errors(text, message):
    with pytest.raises(ValueError) as info:
        ql.Record.from_json(text)
    assert str(info.value).startswith(message + " at line 1 column ")


def test_json_nan_written_as_null_is_refused():
    text = ql.Record({"x": [np.array([math.nan])]}, [1]).to_json()
    assert '"data":[null]' in text
    with pytest.raises(ValueError, match="^invalid type: null, expected f64 at line 1 column"):
        ql.Record.from_json(text)


def test_json_array_with_very_many_axes():
    axes = 100_000
    text = ('{"solution":{"Dense":{"x":[{"v":1,"dim":[' + ",".join(["1"] * axes) + '],"data":[2.5]}]}},'
            '"num_occurrences":[1]}')
    r = ql.Record.from_json(text)
    assert str(r) == "Record(solution={'x': [" + "[" * axes + "2.5" + "]" * axes + "]}, num_occurrences=[1])"
    assert ql.Record.from_json(r.to_json()) == r
    assert r.to_sparse().to_dense() == r
    with pytest.raises(ValueError):
        r.solution  # NumPy arrays have at most 64 axes
