"""load_qplib: arguments, results, extra data, documentation."""
import pathlib

import numpy as np
import pytest

from qplib_support import BINARY, MIXED, load, minimal, write

import quenlith as ql

DOC_LINES = [
    "Load a file in QPLIB format to generate a `Problem` object and a",
    "corresponding instance data dictionary.",
    "",
    "Note regarding the final sections of qplib files:",
    "- starting points of x, y (lagrange multipliers), z (dual variables)",
    "- variable names and constraint names",
    "",
    "These are not directly supported by quenlith and not linked to the",
    "Problem object, and are thus not part of the instance data. With the",
    "optional argument `load_extra_data=True`, these final sections of the qplib",
    "file are parsed and returned alongisde the problem.",
    "",
    "The `extra_data` dictionary is provided effectively raw, just as it is in",
    "the file, with entries being dictionaries keyed by variable/constraint",
    "indices. These are provided as-is, and do not match the rest the indices",
    "seen in `instance_data`.",
    "",
    "Args",
    "-----",
    "- `load_extra_data`(`bool`)",
    "",
    "Returns",
    "----",
    "- (`problem`, `instance_data)`: a `Problem` and a dictionary generated from",
    "the parsed file.",
    "",
    "or",
    "",
    "- (`problem`, `instance_data`, `extra_data`): if `load_extra_data`; the",
    "additional dictionary holds information on starting points, variable names",
    "and constraint names, as defined in the file.",
]


def test_qplib_load_documentation():
    assert ql.load_qplib.__doc__ == "\n".join(DOC_LINES)
    assert ql.load_qplib.__text_signature__ == "(path, load_extra_data=False)"
    assert "load_qplib" in ql._quenlith.__all__


@pytest.mark.parametrize(
    "call, size",
    [
        (lambda p: ql.load_qplib(p), 2),
        (lambda p: ql.load_qplib(p, False), 2),
        (lambda p: ql.load_qplib(path=p, load_extra_data=False), 2),
        (lambda p: ql.load_qplib(p, np.bool_(False)), 2),
        (lambda p: ql.load_qplib(p, True), 3),
        (lambda p: ql.load_qplib(p, load_extra_data=True), 3),
        (lambda p: ql.load_qplib(p, np.bool_(True)), 3),
    ],
)
def test_qplib_load_result_shapes(tmp_path, call, size):
    result = call(write(tmp_path, MIXED))
    assert type(result) is tuple and len(result) == size
    assert type(result[0]) is ql.Problem and type(result[1]) is dict


def test_qplib_load_extra_data_does_not_change_the_rest(tmp_path):
    path = write(tmp_path, MIXED)
    problem, data = ql.load_qplib(path)
    problem3, data3, extra = ql.load_qplib(path, True)
    assert data == data3
    assert str(problem.objective) == str(problem3.objective)
    assert problem._repr_latex_() == problem3._repr_latex_()


def test_qplib_extra_data(tmp_path):
    _, _, extra = load(tmp_path, MIXED, load_extra_data=True)
    assert list(extra) == ["default_starting_x", "starting_x", "default_starting_y", "starting_y",
                           "default_starting_z", "starting_z", "var_names", "constr_names"]
    # file indices minus one; names end at the first separator
    assert extra == {
        "default_starting_x": 0.0, "starting_x": {1: 0.5},
        "default_starting_y": 0.0, "starting_y": {0: 3.0},
        "default_starting_z": 0.0, "starting_z": {},
        "var_names": {0: "x_1", 3: "x_4"}, "constr_names": {},
    }
    assert type(extra["default_starting_x"]) is float


def test_qplib_extra_data_as_read(tmp_path):
    # Starting points and names are neither clamped nor regrouped; their indices are not bounded by
    # the number of variables.
    text = minimal(replace={13: "1e40", 14: "2", 15: "-2", 17: "2"},
                   insert={15: ["2 1e40", "9 -1.5"], 18: ["2 only_binary", "2 renamed", "0"]})
    _, _, extra = load(tmp_path, text, load_extra_data=True)
    assert extra["default_starting_x"] == 1e40
    assert extra["starting_x"] == {1: 1e40, 8: -1.5}
    assert extra["default_starting_z"] == -2.0
    assert extra["var_names"] == {1: "renamed"}


def test_qplib_extra_data_without_constraints(tmp_path):
    _, _, extra = load(tmp_path, BINARY, load_extra_data=True)
    assert extra["default_starting_y"] == 0.0 and extra["starting_y"] == {} and extra["constr_names"] == {}


class Text(str):
    pass


def test_qplib_load_accepts_a_str_subclass(tmp_path):
    _, data = ql.load_qplib(Text(write(tmp_path, MIXED)))
    assert data["nr"] == 2


@pytest.mark.parametrize(
    "args, kwargs, message",
    [
        ((), {}, "load_qplib() missing 1 required positional argument: 'path'"),
        ((pathlib.Path("x.qplib"),), {}, "argument 'path': 'PosixPath' object cannot be converted to 'PyString'"),
        ((b"x.qplib",), {}, "argument 'path': 'bytes' object cannot be converted to 'PyString'"),
        (("x.qplib", 1), {}, "argument 'load_extra_data': 'int' object cannot be converted to 'PyBool'"),
        (("x.qplib", None), {}, "argument 'load_extra_data': 'NoneType' object cannot be converted to 'PyBool'"),
        (("x.qplib",), {"load_extra_data": np.int64(1)},
         "argument 'load_extra_data': 'numpy.int64' object cannot be converted to 'PyBool'"),
        # the path is checked first
        ((None, 1), {}, "argument 'path': 'NoneType' object cannot be converted to 'PyString'"),
        (("x.qplib",), {"extra": True}, "load_qplib() got an unexpected keyword argument 'extra'"),
        (("x.qplib", True, 1), {}, "load_qplib() takes 2 positional arguments but 3 were given"),
    ],
)
def test_qplib_load_argument_errors(args, kwargs, message):
    with pytest.raises(TypeError) as info:
        ql.load_qplib(*args, **kwargs)
    assert str(info.value) == message


def test_qplib_load_path_that_cannot_be_encoded():
    with pytest.raises(UnicodeEncodeError):
        ql.load_qplib("bad\udcff.qplib")
    # both arguments are checked before the path is encoded
    with pytest.raises(TypeError, match="load_extra_data"):
        ql.load_qplib("bad\udcff.qplib", 1)
