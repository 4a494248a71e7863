"""The instance-data dict of load_mps: keys, their order and absence, value types, numbering of rows
and columns, bounds, RANGES rows and the swap-remove orders that the numbering follows."""
import math

import numpy as np
import pytest

import quenlith as ql

INF = math.inf

# Binary, integer and real columns in the objective and in rows of all three types.
FULL = """NAME full
OBJSENSE MAX
ROWS
 N obj
 E e
 L l
 G g
COLUMNS
 M 'MARKER' 'INTORG'
 i1 e 1 l 2
 i2 g 3 obj 4
 b1 e 5 obj 1.5
 M 'MARKER' 'INTEND'
 r1 obj 6 e 7
 r2 l 8 g 9
 r3 g 10
RHS
 rhs e 11 obj 12
 rhs l 13
BOUNDS
 UP bnd b1 1
 UP bnd r1 -5
 UP bnd r2 0
 LO bnd r3 -2
 UP bnd i1 4
 LO bnd i2 -1
ENDATA
"""

ALL_KEYS = ["ni", "nb", "nr", "b", "ui", "li", "ci", "ei", "coli", "cb", "eb", "colb",
            "ur", "lr", "cr", "er", "colr", "eq_idx", "lte_idx", "gte_idx"]


def test_full_dict(write_mps):
    _, d = ql.load_mps(write_mps(FULL))
    assert list(d) == ALL_KEYS
    assert (d["ni"], d["nb"], d["nr"]) == (2, 1, 3)
    # Row 0 is the objective row: its right-hand side is kept, its lists are empty, no index list has it.
    assert d["b"] == [12.0, 11.0, 13.0, 0.0]
    assert (d["eq_idx"], d["lte_idx"], d["gte_idx"]) == ([1], [2], [3])
    assert d["ei"] == [[], [1.0], [2.0], [3.0]] and d["coli"] == [[], [0], [0], [1]]
    assert d["eb"] == [[], [5.0], [], []] and d["colb"] == [[], [0], [], []]
    assert d["er"] == [[], [7.0], [8.0], [9.0, 10.0]] and d["colr"] == [[], [0], [1], [1, 2]]
    expected_arrays = {
        "ui": [4, INF], "li": [0, -1], "ci": [0, 4], "cb": [1.5],
        "ur": [-5, 0, INF], "lr": [-INF, 0, -2], "cr": [6, 0, 0],
    }
    for key, values in expected_arrays.items():
        array = d[key]
        assert type(array) is np.ndarray and array.dtype == np.float64 and array.shape == (len(values),), key
        assert array.flags.c_contiguous and array.flags.writeable
        assert array.tolist() == values, key


def test_value_types(write_mps):
    _, d = ql.load_mps(write_mps(FULL))
    assert all(type(d[k]) is int for k in ("ni", "nb", "nr"))
    assert all(type(v) is float for v in d["b"])
    for key in ("ei", "eb", "er"):
        assert all(type(row) is list and all(type(v) is float for v in row) for row in d[key])
    for key in ("coli", "colb", "colr", "eq_idx", "lte_idx", "gte_idx"):
        flat = [v for row in d[key] for v in (row if isinstance(row, list) else [row])]
        assert all(type(v) is int for v in flat), key


@pytest.mark.parametrize(
    "columns, bounds, keys",
    [
        # Only continuous columns: no integer or binary keys.
        (" x obj 1 c 1\n", "", ["ni", "nb", "nr", "b", "ur", "lr", "cr", "er", "colr", "eq_idx", "lte_idx", "gte_idx"]),
        # Binary columns without objective coefficients: no "cb", but "eb" and "colb".
        (" M 'MARKER' 'INTORG'\n x c 1\n M 'MARKER' 'INTEND'\n", " UP bnd x 1\n",
         ["ni", "nb", "nr", "b", "eb", "colb", "eq_idx", "lte_idx", "gte_idx"]),
        # Integer columns, one of which has an objective entry of 0: "ci" is present.
        (" M 'MARKER' 'INTORG'\n x c 1 obj 0\n y c 2\n M 'MARKER' 'INTEND'\n", "",
         ["ni", "nb", "nr", "b", "ui", "li", "ci", "ei", "coli", "eq_idx", "lte_idx", "gte_idx"]),
        # Integer columns without objective entries: no "ci".
        (" M 'MARKER' 'INTORG'\n x c 1\n M 'MARKER' 'INTEND'\n", "",
         ["ni", "nb", "nr", "b", "ui", "li", "ei", "coli", "eq_idx", "lte_idx", "gte_idx"]),
    ],
)
def test_keys_left_out(write_mps, columns, bounds, keys):
    _, d = ql.load_mps(write_mps("ROWS\n N obj\n L c\nCOLUMNS\n" + columns + "BOUNDS\n" + bounds + "ENDATA\n"))
    assert list(d) == keys


def test_objective_coefficients_fill_zeros(write_mps):
    _, d = ql.load_mps(write_mps("ROWS\n N obj\n L c\nCOLUMNS\n x c 1\n y obj 0\n z obj 3 c 1\nENDATA\n"))
    assert d["cr"].tolist() == [0.0, 0.0, 3.0]


BOUND_TABLE = [
    (" UP bnd x -5\n", -INF, -5.0),
    # A lone zero upper bound fixes the column at zero; only a negative one frees it below.
    (" UP bnd x 0\n", 0.0, 0.0),
    (" UP bnd x -0\n", 0.0, 0.0),
    (" UP bnd x -0.5\n", -INF, -0.5),
    (" UP bnd x 3\n", 0.0, 3.0),
    (" LO bnd x -2\n", -2.0, INF),
    ("", 0.0, INF),
    (" LO bnd x 1\n UP bnd x 0\n", 1.0, 0.0),
    (" LO bnd x -3\n UP bnd x 0\n", -3.0, 0.0),
    (" FX bnd x 4\n", 4.0, 4.0),
    (" MI bnd x\n", -INF, INF),
    (" UP bnd x 3\n MI bnd x\n", -INF, 3.0),
    (" FR bnd x\n", -INF, INF),
    (" PL bnd x\n", 0.0, INF),
    (" LO bnd x 1e400\n", INF, INF),
]
# The column x as a continuous column and as an integer column, with the keys of its bound arrays.
COLUMN_KINDS = {
    "continuous": (" x obj 1\n", "lr", "ur"),
    "integer": (" M 'MARKER' 'INTORG'\n x obj 1\n M 'MARKER' 'INTEND'\n", "li", "ui"),
}


def bounds_model(kind, bounds):
    return "ROWS\n N obj\nCOLUMNS\n" + COLUMN_KINDS[kind][0] + "BOUNDS\n" + bounds + "ENDATA\n"


@pytest.mark.parametrize("kind", list(COLUMN_KINDS))
@pytest.mark.parametrize("bounds, lower, upper", BOUND_TABLE)
def test_column_bounds(write_mps, kind, bounds, lower, upper):
    _, d = ql.load_mps(write_mps(bounds_model(kind, bounds)))
    _, lower_key, upper_key = COLUMN_KINDS[kind]
    assert (d[lower_key][0], d[upper_key][0]) == (lower, upper)


@pytest.mark.parametrize("kind", list(COLUMN_KINDS))
@pytest.mark.parametrize("bounds", [" UP bnd x 0\n", " UP bnd x 3\n", " LO bnd x -3\n UP bnd x 0\n"])
def test_upper_bounds_agree_with_highspy(write_mps, kind, bounds):
    # (Readers differ on a lone negative upper bound; here it frees the column below.)
    highspy = pytest.importorskip("highspy")
    path = write_mps(bounds_model(kind, bounds), plain=True)
    _, d = ql.load_mps(path)
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    assert h.readModel(path) in (highspy.HighsStatus.kOk, highspy.HighsStatus.kWarning)
    lp = h.getLp()
    _, lower_key, upper_key = COLUMN_KINDS[kind]
    assert (d[lower_key][0], d[upper_key][0]) == (lp.col_lower_[0], lp.col_upper_[0])


@pytest.mark.parametrize(
    "bounds, kind",
    [
        (" UP bnd x 1\n", "nb"),
        (" UP bnd x 1\n LO bnd x 0\n", "nb"),
        (" UP bnd x 1\n LO bnd x -0.0\n", "nb"),
        (" UP bnd x 1\n LO bnd x -1\n", "ni"),
        (" UP bnd x 1.5\n", "ni"),
        ("", "ni"),
        (" BV bnd x\n", "nb"),
    ],
)
def test_binary_promotion_of_integer_columns(write_mps, bounds, kind):
    _, d = ql.load_mps(write_mps("ROWS\n N obj\nCOLUMNS\n M 'MARKER' 'INTORG'\n x obj 1\n"
                                 " M 'MARKER' 'INTEND'\nBOUNDS\n" + bounds + "ENDATA\n"))
    assert d[kind] == 1 and d["ni"] + d["nb"] + d["nr"] == 1


@pytest.mark.parametrize(
    "bounds, counts",
    [
        (" UP bnd x 1\n", (0, 0, 1)),  # continuous columns are never promoted
        (" UI bnd x 1\n", (0, 1, 0)),  # UI makes an integer column, which is then promoted
        (" LI bnd x 2\n", (1, 0, 0)),
        (" BV bnd x\n UI bnd x 4\n", (1, 1, 0)),  # held by two sets: counted in both
    ],
)
def test_bounds_that_change_the_kind(write_mps, bounds, counts):
    _, d = ql.load_mps(write_mps("ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 2\nBOUNDS\n" + bounds + "ENDATA\n"))
    assert (d["ni"], d["nb"], d["nr"]) == counts
    if counts == (1, 1, 0):
        # Its row coefficients go only to the first kind in the order binary, integer, real.
        assert d["eb"] == [[], [2.0]] and d["ei"] == [[], []]


def test_bv_on_continuous_column_swap_removes(write_mps):
    _, d = ql.load_mps(write_mps("ROWS\n N obj\n L c\nCOLUMNS\n a c 1\n b c 2\n c c 3\n d c 4\n"
                                 "BOUNDS\n BV bnd a\nENDATA\n"))
    # a leaves the continuous columns and d moves into its place: real columns are d, b, c.
    assert d["colr"] == [[], [1, 2, 0]] and d["er"] == [[], [2.0, 3.0, 4.0]]
    assert d["colb"] == [[], [0]] and d["eb"] == [[], [1.0]]


def test_promotion_follows_upper_bound_order(write_mps):
    text = ("ROWS\n N obj\n L c\nCOLUMNS\n M 'MARKER' 'INTORG'\n i1 c 1\n i2 c 2\n i3 c 3\n i4 c 4\n"
            " M 'MARKER' 'INTEND'\nBOUNDS\n UP bnd i3 1\n UP bnd i1 1\n UP bnd i2 5\nENDATA\n")
    _, d = ql.load_mps(write_mps(text))
    # Binary: i3, i1; integer after the swap-removes: i4, i2.
    assert d["colb"] == [[], [1, 0]] and d["eb"] == [[], [1.0, 3.0]]
    assert d["coli"] == [[], [1, 0]] and d["ei"] == [[], [2.0, 4.0]]
    assert d["ui"].tolist() == [INF, 5.0]


@pytest.mark.parametrize(
    "row_type, value, rhs, row_list, new_list, new_rhs",
    [
        ("E", "4", 10.0, "gte_idx", "lte_idx", 14.0),
        ("E", "-4", 10.0, "lte_idx", "gte_idx", 6.0),
        ("G", "-4", 10.0, "gte_idx", "lte_idx", 14.0),
        ("L", "4", 10.0, "lte_idx", "gte_idx", 6.0),
        ("E", "4", None, "gte_idx", "lte_idx", 4.0),
        ("N", "4", 10.0, None, None, 0.0),
    ],
)
def test_ranges(write_mps, row_type, value, rhs, row_list, new_list, new_rhs):
    text = (f"ROWS\n N obj\n {row_type} r\n L other\nCOLUMNS\n x r 1 other 5\n y r 2\nRHS\n"
            + (f" rhs r {rhs}\n" if rhs is not None else "") + f"RANGES\n rng r {value}\nENDATA\n")
    _, d = ql.load_mps(write_mps(text))
    # The ranged row keeps its number (1); the new row is the last row, with the same coefficients.
    assert d["b"] == [0.0, rhs or 0.0, 0.0, new_rhs]
    assert d["er"] == [[], [1.0, 2.0], [5.0], [1.0, 2.0]] and d["colr"][3] == d["colr"][1]
    lists = {k: d[k] for k in ("eq_idx", "lte_idx", "gte_idx")}
    expected = {"eq_idx": [], "lte_idx": [2], "gte_idx": []}
    if row_list:
        expected[row_list] = sorted(expected[row_list] + [1])
        expected[new_list] = sorted(expected[new_list] + [3])
    assert lists == expected


def test_repeated_pairs_keep_first_position_and_last_value(write_mps):
    _, d = ql.load_mps(write_mps("ROWS\n N obj\n L r\nCOLUMNS\n x r 1\n y r 2\n x r 3 obj 1\n x obj 2\nENDATA\n"))
    assert d["er"] == [[], [3.0, 2.0]] and d["colr"] == [[], [0, 1]] and d["cr"].tolist() == [2.0, 0.0]


def test_rows_without_type_count_in_numbering(write_mps):
    # A second N row is row 1 with its own coefficients but in no index list.
    _, d = ql.load_mps(write_mps("ROWS\n N obj\n N free\n G c\nCOLUMNS\n x obj 1 free 2\n x c 3\nENDATA\n"))
    assert d["er"] == [[], [2.0], [3.0]]
    assert (d["eq_idx"], d["lte_idx"], d["gte_idx"]) == ([], [], [2])
    assert d["cr"].tolist() == [1.0]
