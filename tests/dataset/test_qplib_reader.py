"""The QPLIB reader as load_qplib shows it: layouts per problem type, separators, line endings,
numbers, and the error table with line numbers."""
import math
import os

import pytest

from qplib_support import BINARY, GENERAL, INTEGER, MIXED, QUADRATIC_CRLF, load, minimal, write

import quenlith as ql


@pytest.mark.parametrize(
    "text, counts",
    [
        (MIXED, {"nb": 1, "ni": 1, "nr": 2, "constraints": 3}),
        (BINARY, {"nb": 3, "ni": 0, "nr": 0, "constraints": 0}),
        (INTEGER, {"nb": 1, "ni": 4, "nr": 0, "constraints": 2}),
        (GENERAL, {"nb": 0, "ni": 2, "nr": 1, "constraints": 0}),
        (QUADRATIC_CRLF, {"nb": 0, "ni": 0, "nr": 2, "constraints": 1}),
        (minimal(), {"nb": 0, "ni": 0, "nr": 2, "constraints": 0}),
    ],
    ids=["QMQ", "LBN", "DIL", "CGB", "qcqX-crlf", "LCN"],
)
def test_qplib_layouts_per_problem_type(tmp_path, text, counts):
    _, data = load(tmp_path, text)
    assert {k: data[k] for k in ("nb", "ni", "nr")} == {k: counts[k] for k in ("nb", "ni", "nr")}
    # One linear record per constraint for every constraint code with constraint sections.
    assert len(data["r"]) == counts["constraints"]


@pytest.mark.parametrize("code", ["D", "C", "Q"])
def test_qplib_objective_codes_with_a_quadratic_section(tmp_path, code):
    _, data = load(tmp_path, minimal(replace={2: f"{code}CN"}, insert={5: ["1", "1 2 3.0"]}))
    assert data["q0_rr"] == [3.0]
    assert data["q0_col_rr"] == [(0, 1)]


@pytest.mark.parametrize("code, quadratic", [("L", False), ("D", True), ("C", True), ("Q", True)])
def test_qplib_constraint_codes(tmp_path, code, quadratic):
    # n = 2, m = 1; the quadratic constraint section comes only with D, C and Q.
    sections = ["1"]  # m
    body = (["1", "1 1 2 5.0"] if quadratic else []) + ["1", "1 2 1.0"]
    text = minimal(replace={2: f"LC{code}"}, insert={5: sections, 8: body, 9: ["0", "0", "9", "0"], 15: ["0", "0"]})
    _, data = load(tmp_path, text)
    assert data["r"] == [[1.0]] and data["col_r"] == [[1]]
    assert data["rr"] == ([[5.0]] if quadratic else [])
    assert data["col_rr"] == ([[(0, 1)]] if quadratic else [])
    assert data["gte_idx"] == [0] and data["lte_idx"] == [0]
    assert data["constr_c_l"] == [0.0] and data["constr_c_u"] == [9.0]


@pytest.mark.parametrize("code", ["N", "B"])
def test_qplib_constraint_codes_without_constraints(tmp_path, code):
    # The line after the variable count already belongs to the objective.
    _, data, extra = load(tmp_path, minimal(replace={2: f"LC{code}"}), load_extra_data=True)
    assert all(data[k] == [] for k in ("bb", "r", "col_r", "gte_idx", "lte_idx", "constr_c_l", "constr_c_u"))
    assert extra["default_starting_y"] == 0.0 and extra["starting_y"] == {} and extra["constr_names"] == {}


@pytest.mark.parametrize("token", ["lcn", "LCN", "Lcn", "LCNX", "lcn-extra"])
def test_qplib_problem_type_letter_case_and_extra_letters(tmp_path, token):
    _, data = load(tmp_path, minimal(replace={2: token}))
    assert data["nr"] == 2


@pytest.mark.parametrize("token, sense", [("minimize", "MINIMIZE"), ("MINIMIZE", "MINIMIZE"),
                                          ("Maximize", "MAXIMIZE"), ("maximize   the profit", "MAXIMIZE")])
def test_qplib_senses(tmp_path, token, sense):
    problem, _ = load(tmp_path, minimal(replace={3: token}))
    assert problem.sense == getattr(ql.ProblemSense, sense)


def test_qplib_variable_kinds_from_types_and_bounds(tmp_path):
    # Code I: only integer variables bounded by exactly 0 and 1 are binary; (1, 1) and (0, 0) stay
    # integer with their bounds, as do (1, 0) and (0, 2).
    _, data = load(tmp_path, INTEGER)
    assert (data["nb"], data["ni"]) == (1, 4)
    assert data["li"] == [1.0, 1.0, 0.0, 0.0] and data["ui"] == [1.0, 0.0, 2.0, 0.0]
    # Code G: types come from the file, bounds (0, 1) do not make a binary.
    _, data = load(tmp_path, GENERAL)
    assert (data["nb"], data["ni"], data["nr"]) == (0, 2, 1)
    assert data["li"] == [0.0, -5.0] and data["ui"] == [1.0, 5.0]
    # Code B: no bound or type sections, every variable binary.
    _, data = load(tmp_path, BINARY)
    assert (data["nb"], data["ni"], data["nr"]) == (3, 0, 0) and data["b0_b"] == [2.0, -1.0, 2.0]


def test_qplib_windows_line_endings_tabs_and_comments_between_entries(tmp_path):
    _, data = load(tmp_path, QUADRATIC_CRLF)
    assert data["q0_rr"] == [1.0] and data["q0_col_rr"] == [(0, 1)]
    assert data["rr"] == [[1.0]] and data["col_rr"] == [[(0, 0)]]
    assert data["r"] == [[1.0]] and data["col_r"] == [[1]]
    assert data["ur"] == [math.inf, math.inf]


@pytest.mark.parametrize(
    "entry, value",
    [
        ("2 2.5", 2.5),
        ("2 2.5 # a note", 2.5),
        ("2 2.5 trailing words", 2.5),
        ("2\t2.5", 2.5),
        ("+2 +2.5", 2.5),
        ("2 .5", 0.5),
        ("2 5.", 5.0),
        ("2 -1E+2", -100.0),
        ("2 -INF", -math.inf),
        ("2 infinity", math.inf),
        ("2 1e400", math.inf),
        ("2 1e-400", 0.0),
    ],
)
def test_qplib_entry_lines_accepted(tmp_path, entry, value):
    # Line 7 is the one listed linear objective coefficient.
    _, data = load(tmp_path, minimal(replace={6: "1"}, insert={7: entry}))
    assert data["b0_r"] == [0.0, value]


def test_qplib_nan_and_repeated_indices(tmp_path):
    _, data = load(tmp_path, minimal(replace={6: "1"}, insert={7: "1 nan"}))
    assert math.isnan(data["b0_r"][0])
    # A repeated index keeps the value of its last line, in maps and dense lists alike.
    text = minimal(replace={6: "3", 10: "2"}, insert={7: ["2 1.0", "1 4.0", "2 3.0"], 11: ["1 -1", "1 -2"]})
    _, data = load(tmp_path, text)
    assert data["b0_r"] == [4.0, 3.0]
    assert data["lr"] == [-2.0, 0.0]


def test_qplib_signed_count_below_zero_means_no_entries(tmp_path):
    _, data = load(tmp_path, minimal(replace={10: "-1"}))
    assert data["lr"] == [0.0, 0.0]


def test_qplib_leading_spaces_on_scalar_lines_and_blank_lines(tmp_path):
    text = minimal(replace={4: "   2", 8: "\t1e30"}, insert={5: ["", "   ", "# comment", "% comment", "! comment"]})
    _, data = load(tmp_path, text)
    assert data["nr"] == 2


@pytest.mark.parametrize(
    "text, message",
    [
        ("", "Unexpected end of file at line 0"),
        ("# only\n\n   \n! comments\n", "Unexpected end of file at line 4"),
        (minimal(replace={2: "QC"}), "Invalid problem type: QC (at line 2)"),
        (minimal(replace={2: "LXN"}), "Invalid problem type: LXN (at line 2)"),
        (minimal(replace={2: "LCé"}), "Invalid problem type: LCé (at line 2)"),
        (minimal(replace={3: "min"}), "Invalid OBJSENSE: min (at line 3)"),
        (minimal(replace={4: "-3"}), "invalid digit found in string (at line 4)"),
        (minimal(replace={4: "+"}), "invalid digit found in string (at line 4)"),
        (minimal(replace={4: "2.0"}), "invalid digit found in string (at line 4)"),
        (minimal(replace={4: "18446744073709551616"}), "number too large to fit in target type (at line 4)"),
        (minimal(replace={7: "abc"}), "invalid float literal (at line 7)"),
        (minimal(replace={7: "1e"}), "invalid float literal (at line 7)"),
        (minimal(replace={7: "0x10"}), "invalid float literal (at line 7)"),
        (minimal(replace={10: "3000000000"}), "number too large to fit in target type (at line 10)"),
        (minimal(replace={10: "-3000000000"}), "number too small to fit in target type (at line 10)"),
        (minimal(replace={14: "-1"}), "invalid digit found in string (at line 14)"),
        # entry lines
        (minimal(replace={6: "1"}, insert={7: "2  2.5"}), "cannot parse float from empty string (at line 7)"),
        (minimal(replace={6: "1"}, insert={7: " 2 2.5"}), "cannot parse integer from empty string (at line 7)"),
        (minimal(replace={6: "1"}, insert={7: "2"}), "Line 7 did not match expected formatting"),
        (minimal(replace={6: "1"}, insert={7: "2 # 2.5"}), "Line 7 did not match expected formatting"),
        (minimal(replace={6: "1"}, insert={7: "x 2.5"}), "invalid digit found in string (at line 7)"),
        (minimal(replace={6: "1"}, insert={7: "2 1,5"}), "invalid float literal (at line 7)"),
        # indices: 1-based, within the variables, constraints or list they select
        (minimal(replace={6: "1"}, insert={7: "0 1.0"}), "index 0 is out of range 1 to 2 (at line 7)"),
        (minimal(replace={6: "1"}, insert={7: "3 1.0"}), "index 3 is out of range 1 to 2 (at line 7)"),
        (minimal(replace={10: "1"}, insert={11: "5 1.0"}), "index 5 is out of range 1 to 2 (at line 11)"),
        (minimal(replace={14: "1"}, insert={15: "0 1.0"}), "index 0 is out of range: indices start at 1 (at line 15)"),
        (minimal(replace={17: "1"}, insert={18: "0 name"}), "index 0 is out of range: indices start at 1 (at line 18)"),
        # counts that no file of this size can describe
        (minimal(replace={4: "1000000000000000000"}),
         "the count 1000000000000000000 is too large for a file of "
         f"{len(minimal(replace={4: '1000000000000000000'}))} bytes (at line 4)"),
        # the file stops early
        ("\n".join(minimal().splitlines()[:16]) + "\n", "Unexpected end of file at line 16"),
        ("\n".join(minimal().splitlines()[:17]), "Unexpected end of file at line 17"),
        # comment and blank lines count for line numbers
        (minimal(replace={3: "min"}, insert={2: ["", "# c"]}), "Invalid OBJSENSE: min (at line 5)"),
    ],
)
def test_qplib_error_table(tmp_path, text, message):
    with pytest.raises(ValueError) as info:
        load(tmp_path, text)
    assert str(info.value) == message


@pytest.mark.parametrize("count", ["1000000000000000000", "100000"])
def test_qplib_huge_constraint_count_is_refused_in_order(tmp_path, count):
    text = minimal(replace={2: "LCL"}, insert={5: count})
    with pytest.raises(ValueError, match=rf"^the count {count} is too large for a file of \d+ bytes \(at line 5\)$"):
        load(tmp_path, text)


@pytest.mark.parametrize(
    "edit, line, allowance, bytes_per_item",
    [
        (lambda count: minimal(replace={4: count}), 4, 2**20, 4),
        (lambda count: minimal(replace={2: "LCL"}, insert={5: count}), 5, 2**16, 6),
    ],
    ids=["variables", "constraints"],
)
def test_qplib_count_beyond_what_the_file_size_describes_is_refused(tmp_path, edit, line, allowance,
                                                                    bytes_per_item):
    # Trailing bytes after the names are never read but count in the size: one variable per four
    # bytes and one constraint per six bytes beyond the fixed allowance, and not one more.
    padding = "%" * 60000 + "\n"
    size = len(edit(str(allowance)).encode()) + len(padding)  # the count keeps its number of digits
    count = allowance + size // bytes_per_item + 1
    text = edit(str(count)) + padding
    assert len(text.encode()) == size
    with pytest.raises(ValueError) as info:
        load(tmp_path, text)
    assert str(info.value) == f"the count {count} is too large for a file of {size} bytes (at line {line})"


def test_qplib_huge_entry_counts_only_read_lines(tmp_path):
    # A map count far beyond the file reserves no memory for it; the lines simply run out.
    with pytest.raises(ValueError, match=r"^Unexpected end of file at line 18$"):
        load(tmp_path, minimal(replace={18: "1000000000000000000"}))


@pytest.mark.parametrize(
    "section, message",
    [
        (["01", "0"], "Invalid variable type: 01 (at line 13)"),
        (["1.0", "0"], "Invalid variable type: 1.0 (at line 13)"),
        (["B", "0"], "Invalid variable type: B (at line 13)"),
        (["0", "1", "2 B"], "Invalid variable type: B (at line 15)"),
        (["0", "1", "2"], "Line 15 did not match expected formatting"),
        (["0", "1", "3 2"], "index 3 is out of range 1 to 2 (at line 15)"),
    ],
)
def test_qplib_variable_type_errors(tmp_path, section, message):
    # LMN: a type section (default, count, entries) follows the bounds, from line 13.
    with pytest.raises(ValueError) as info:
        load(tmp_path, minimal(replace={2: "LMN"}, insert={13: section}))
    assert str(info.value) == message


@pytest.mark.parametrize(
    "code, body, message",
    [
        ("L", ["1", "2 1 1.0"], "index 2 is out of range 1 to 1 (at line 10)"),
        ("L", ["1", "1 3 1.0"], "index 3 is out of range 1 to 2 (at line 10)"),
        ("L", ["1", "0 1 1.0"], "index 0 is out of range 1 to 1 (at line 10)"),
        ("L", ["2", "1 1 1.0", "1 1 x"], "invalid float literal (at line 11)"),
        ("Q", ["1", "1 1 0 1.0"], "index 0 is out of range 1 to 2 (at line 10)"),
        ("Q", ["1", "1 1 1"], "Line 10 did not match expected formatting"),
        ("Q", ["x"], "invalid digit found in string (at line 9)"),
    ],
)
def test_qplib_constraint_term_errors(tmp_path, code, body, message):
    # m = 1 at line 5; the constraint sections start at line 9.
    text = minimal(replace={2: f"LC{code}"}, insert={5: "1", 8: body})
    with pytest.raises(ValueError) as info:
        load(tmp_path, text)
    assert str(info.value) == message


def test_qplib_objective_quadratic_index_errors(tmp_path):
    text = minimal(replace={2: "QCN"}, insert={5: ["1", "1 3 1.0"]})
    with pytest.raises(ValueError, match=r"^index 3 is out of range 1 to 2 \(at line 6\)$"):
        load(tmp_path, text)


def test_qplib_invalid_utf8_line_ends_the_input(tmp_path):
    lines = minimal().encode().split(b"\n")
    lines[4] = b"\xff\xfe"  # line 5
    text = b"\n".join(lines)
    with pytest.raises(ValueError, match=r"^Unexpected end of file at line 4$"):
        load(tmp_path, text)


def test_qplib_files_that_cannot_be_read(tmp_path):
    with pytest.raises(ValueError) as info:
        ql.load_qplib(str(tmp_path / "missing.qplib"))
    assert str(info.value) == f"{os.strerror(2)} (os error 2): {tmp_path / 'missing.qplib'}"
    # A directory opens but cannot be read.
    with pytest.raises(ValueError, match=r"^Unexpected end of file at line 0$"):
        ql.load_qplib(str(tmp_path))


@pytest.mark.skipif(not os.path.exists("/dev/zero"), reason="no /dev/zero")
def test_qplib_endless_line_from_a_device_is_a_failed_read():
    with pytest.raises(ValueError, match=r"^Unexpected end of file at line 0$"):
        ql.load_qplib("/dev/zero")


def test_qplib_relative_paths_and_nothing_read_after_the_names(tmp_path, monkeypatch):
    write(tmp_path, minimal() + "anything at all\n\xff", name="rel.qplib")
    monkeypatch.chdir(tmp_path)
    _, data = ql.load_qplib("rel.qplib")
    assert data["nr"] == 2


def test_qplib_counts_within_the_allowance_load(tmp_path):
    # Many constraints and binary variables on a short file: well within what its size allows.
    text = "\n".join(["wide", "LBL", "minimize", "40000", "5000", "0", "0", "0", "0", "1e30",
                      "-1e30", "0", "1e30", "0", "0", "0", "0", "0", "0", "0", "0", "0"]) + "\n"
    _, data = load(tmp_path, text)
    assert data["nb"] == 40000 and len(data["b0_b"]) == 40000
    assert len(data["b"]) == 5000 and data["gte_idx"] == [] and data["lte_idx"] == []


def _shared_qplib_dir():
    here = os.path.dirname(os.path.abspath(__file__))
    for base in (os.path.join(here, "..", "..", "..", "shared", "data"), "/work/shared/data"):
        path = os.path.join(base, "qplib")
        if os.path.isdir(path):
            return os.path.abspath(path)
    return None


def _shared_qplib_files():
    folder = _shared_qplib_dir()
    if folder is None:
        return []
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".qplib"))


@pytest.mark.skipif(not _shared_qplib_files(), reason="no shared QPLIB files")
@pytest.mark.parametrize("path", _shared_qplib_files())
def test_qplib_shared_files_load_consistently(path):
    problem, data = ql.load_qplib(path)
    assert problem.name
    for kind, bounds in (("i", ("ui", "li")), ("r", ("ur", "lr"))):
        assert all(len(data[b]) == data["n" + kind] for b in bounds)
    for kind in "bir":
        assert len(data["b0_" + kind]) == data["n" + kind]
    for key in ("bb", "ii", "rr", "bi", "br", "ir", "b", "i", "r"):
        assert all(len(v) == len(c) for v, c in zip(data[key], data["col_" + key]))
    assert len(data["gte_idx"]) == len(data["constr_c_l"]) and len(data["lte_idx"]) == len(data["constr_c_u"])
