"""The instance-data dict of a QPLIB load: 44 keys in order, terms regrouped by variable kind,
positions within the kinds, sorted terms, halved diagonals, clamped bounds."""
import math

import pytest

from qplib_support import BINARY, INTEGER, KINDS, MIXED, load, minimal

KEYS = [
    "ni", "nb", "nr", "ui", "ur", "li", "lr",
    "q0_bb", "q0_bi", "q0_br", "q0_ii", "q0_ir", "q0_rr",
    "q0_col_bb", "q0_col_bi", "q0_col_br", "q0_col_ii", "q0_col_ir", "q0_col_rr",
    "b0_b", "b0_i", "b0_r",
    "bb", "ii", "rr", "bi", "br", "ir",
    "col_bb", "col_ii", "col_rr", "col_bi", "col_br", "col_ir",
    "b", "i", "r", "col_b", "col_i", "col_r",
    "gte_idx", "constr_c_l", "lte_idx", "constr_c_u",
]


@pytest.mark.parametrize("text", [MIXED, BINARY, INTEGER, minimal()])
def test_qplib_dict_has_the_44_keys_in_order(tmp_path, text):
    _, data = load(tmp_path, text)
    assert list(data) == KEYS


def test_qplib_dict_of_a_mixed_instance(tmp_path):
    # Checked by hand: variables 1 and 4 continuous (positions 0, 1), 2 binary, 3 integer.
    _, data = load(tmp_path, MIXED)
    empty3 = [[], [], []]
    assert data == {
        "ni": 1, "nb": 1, "nr": 2,
        "ui": [10.0], "ur": [10.0, 10.0], "li": [0.0], "lr": [0.0, 0.0],
        # (1, 1) 4.0 continuous diagonal, halved; (3, 1) integer x continuous; (2, 4) binary x continuous
        "q0_bb": [], "q0_bi": [], "q0_br": [-1.5], "q0_ii": [], "q0_ir": [2.0], "q0_rr": [2.0],
        "q0_col_bb": [], "q0_col_bi": [], "q0_col_br": [(0, 1)], "q0_col_ii": [], "q0_col_ir": [(0, 0)],
        "q0_col_rr": [(0, 0)],
        "b0_b": [1.5], "b0_i": [1.5], "b0_r": [1.5, -2.0],
        "bb": empty3, "ii": [[1.0], [], []], "rr": empty3, "bi": empty3, "br": [[], [1.0], []], "ir": empty3,
        "col_bb": empty3, "col_ii": [[(0, 0)], [], []], "col_rr": empty3, "col_bi": empty3,
        "col_br": [[], [(0, 0)], []], "col_ir": empty3,
        "b": [[], [], [-1.0]], "i": empty3, "r": [[1.0], [3.0], []],
        "col_b": [[], [], [0]], "col_i": empty3, "col_r": [[0], [1], []],
        # lower bounds: only constraint 2 is finite; upper bounds: constraint 3 equals infinity
        "gte_idx": [1], "constr_c_l": [0.0], "lte_idx": [0, 1], "constr_c_u": [5.0, 5.0],
    }
    assert type(data["q0_col_br"][0]) is tuple
    assert all(type(v) is float for v in data["ur"]) and type(data["nr"]) is int


def test_qplib_kind_groups_positions_and_term_order(tmp_path):
    _, data = load(tmp_path, KINDS)
    assert (data["nb"], data["ni"], data["nr"]) == (2, 1, 1)
    # (3, 1) comes before (3, 3); the diagonal is halved, the off-diagonal term kept as read.
    assert data["q0_bb"] == [4.0, 2.0] and data["q0_col_bb"] == [(1, 0), (1, 1)]
    # integer x binary lands in bi with the binary position first; continuous x integer in ir
    assert data["q0_bi"] == [1.0] and data["q0_col_bi"] == [(0, 0)]
    assert data["q0_ir"] == [1.0] and data["q0_col_ir"] == [(0, 0)]
    # dense linear coefficients: the default for every variable not listed
    assert data["b0_b"] == [1.5, -2.0] and data["b0_i"] == [1.5] and data["b0_r"] == [1.5]


def test_qplib_terms_sorted_and_not_symmetrised(tmp_path):
    # 0-based (5, 1), (1, 5) and (1, 2), listed in that order.
    text = minimal(replace={2: "QCN", 4: "6"}, insert={5: ["3", "6 2 1.0", "2 6 2.0", "2 3 3.0"]})
    _, data = load(tmp_path, text)
    assert data["q0_rr"] == [3.0, 2.0, 1.0]
    assert data["q0_col_rr"] == [(1, 2), (1, 5), (5, 1)]


def test_qplib_positions_in_mixed_groups(tmp_path):
    # A binary x integer term on binary position 0 and integer position 2.
    text = minimal(replace={2: "QMN", 4: "4"}, insert={5: ["1", "4 1 1.0"], 13: ["1", "1", "1 2"]})
    _, data = load(tmp_path, text)
    assert (data["nb"], data["ni"]) == (1, 3)
    assert data["q0_col_bi"] == [(0, 2)]


def test_qplib_constraints_by_kind(tmp_path):
    _, data = load(tmp_path, INTEGER)
    # Constraint code L: no quadratic records; one linear record per constraint.
    assert data["bb"] == [] and data["col_bb"] == []
    assert data["b"] == [[1.0], []] and data["col_b"] == [[0], []]
    assert data["i"] == [[], [2.0]] and data["col_i"] == [[], [3]]
    assert data["r"] == [[], []]
    # every bound equals the file's infinity: no constraint has a finite bound
    assert data["gte_idx"] == data["lte_idx"] == data["constr_c_l"] == data["constr_c_u"] == []


def test_qplib_only_continuous_variables(tmp_path):
    _, data = load(tmp_path, minimal())
    assert (data["nb"], data["ni"], data["nr"]) == (0, 0, 2)
    assert data["b0_b"] == data["b0_i"] == data["ui"] == data["li"] == []
    assert list(data) == KEYS


# infinity 1e20; three variables, two constraints (one linear term each)
CLAMP = minimal(
    replace={2: "LCL", 4: "3", 8: "1e20", 9: "-1e20", 10: "2", 11: "1e20", 12: "1"},
    insert={5: "2", 8: ["2", "1 1 1.0", "2 2 1.0"], 9: ["-1e20", "1", "1 -1e30", "1e20", "1", "2 2e30"],
            11: ["2 1e20", "3 5e19"], 13: ["3 5e19"], 15: ["0", "0"]},
)


def test_qplib_bounds_clamped_to_infinity(tmp_path):
    _, data = load(tmp_path, CLAMP)
    # -1e20 and +1e20 as lower bounds both become -inf; 5e19 stays.
    assert data["lr"] == [-math.inf, -math.inf, 5e19]
    assert data["ur"] == [math.inf, math.inf, 5e19]
    # A constraint bound beyond infinity is kept and clamped; one equal to it is dropped.
    assert data["gte_idx"] == [0] and data["constr_c_l"] == [-math.inf]
    assert data["lte_idx"] == [1] and data["constr_c_u"] == [math.inf]


def test_qplib_clamped_integer_bound(tmp_path):
    # An integer variable whose upper bound equals the file's infinity.
    text = minimal(replace={2: "LIN", 11: "1e30"})
    _, data = load(tmp_path, text)
    assert data["ui"] == [math.inf, math.inf] and data["li"] == [0.0, 0.0]


def test_qplib_each_load_gives_new_objects(tmp_path):
    _, first = load(tmp_path, MIXED)
    first["r"][0].append(99.0)
    _, second = load(tmp_path, MIXED)
    assert second["r"] == [[1.0], [3.0], []]
