import math

import pytest

import quenlith as ql
import qplib_support
from dataset_support import CLASSES, serve
from zipbuild import Entry, build

Qplib = CLASSES["qplib"]
# Every variable's upper bound is the file's infinity value.
UNBOUNDED = qplib_support.MIXED.replace("10                  variable upper bound default",
                                        "1e20                variable upper bound default")


@pytest.fixture
def qplib(server):
    archive = build([Entry("qplib/demo.qplib", UNBOUNDED.encode(), 93), Entry("qplib/empty.qplib", b"", 8)])
    serve(server, Qplib, "file/" + server.put(archive), archive)
    return Qplib(verbose=False)


def test_load_keeps_the_bounds_of_the_file(qplib, isolated_data_dir):
    problem, data = qplib.load("demo")
    path = str(isolated_data_dir / "qplib" / "demo.qplib")
    expected_problem, expected = ql.load_qplib(path)
    assert type(problem) is ql.Problem
    assert problem._repr_latex_() == expected_problem._repr_latex_()
    assert list(data) == list(expected)
    # load_qplib turns the infinity value into infinities; Qplib.load keeps the file's number.
    assert data["ur"] == [1e20, 1e20] and expected["ur"] == [math.inf, math.inf]
    assert data["ui"] == [1e20] and expected["ui"] == [math.inf]
    for key in data:
        if key not in ("ur", "ui", "constr_c_u", "constr_c_l"):
            assert repr(data[key]) == repr(expected[key]), key
    assert len(qplib.load(name="demo")) == 2


def test_reader_errors_have_no_prefix(qplib, isolated_data_dir):
    with pytest.raises(ValueError) as expected:
        ql.load_qplib(str(isolated_data_dir / "qplib" / "empty.qplib"))
    with pytest.raises(ValueError) as info:
        qplib.load("empty")
    assert str(info.value) == str(expected.value)


@pytest.mark.parametrize("name, message", [
    ("QPLIB_0018", "No such file or directory (os error 2): {folder}/QPLIB_0018.qplib"),
    ("demo.qplib", "No such file or directory (os error 2): {folder}/demo.qplib.qplib"),
    ("../qplib/demo", "invalid instance name '../qplib/demo': a name must not contain a path separator or \"..\""),
    ("de\0mo", "file name contained an unexpected NUL byte"),
])
def test_load_names(qplib, isolated_data_dir, name, message):
    with pytest.raises(ValueError) as info:
        qplib.load(name)
    assert str(info.value) == message.format(folder=isolated_data_dir / "qplib")


def test_load_documentation():
    assert Qplib.load.__doc__ == "Load a problem from the QPLIB dataset."
    assert Qplib.load.__text_signature__ == "($self, name)"
