import gzip

import numpy as np
import pytest

import quenlith as ql
from dataset_support import CLASSES, serve
from zipbuild import Entry, build

Miplib = CLASSES["miplib"]

SMALL = """NAME small
ROWS
 N obj
 L c1
 G c2
COLUMNS
 x obj 1 c1 2
 y obj -1 c2 3
RHS
 rhs c1 4 c2 1
BOUNDS
 UP bnd x 7
ENDATA
"""


def same_dicts(a, b):
    assert list(a) == list(b)
    for key in a:
        left, right = a[key], b[key]
        if isinstance(left, np.ndarray):
            assert left.dtype == right.dtype and np.array_equal(left, right)
        else:
            assert left == right


@pytest.fixture
def miplib(server, isolated_data_dir):
    archive = build([Entry("instances/small.mps.gz", gzip.compress(SMALL.encode()), 8),
                     Entry("instances/broken.mps.gz", gzip.compress(b"NAME broken\nNOSUCH\n"), 0)])
    serve(server, Miplib, "file/" + server.put(archive), archive)
    return Miplib(verbose=False)


def test_load_equals_load_mps_on_the_same_file(miplib, isolated_data_dir):
    problem, data = miplib.load("small")
    expected_problem, expected_data = ql.load_mps(str(isolated_data_dir / "miplib" / "small.mps.gz"))
    assert type(problem) is ql.Problem and problem.name == "small"
    assert problem._repr_latex_() == expected_problem._repr_latex_()
    assert problem.sense == expected_problem.sense
    assert list(problem.constraints) == list(expected_problem.constraints)
    same_dicts(data, expected_data)
    assert miplib.load(name="small")[0].name == "small"


def test_reader_errors_have_no_prefix(miplib, isolated_data_dir):
    with pytest.raises(ValueError) as expected:
        ql.load_mps(str(isolated_data_dir / "miplib" / "broken.mps.gz"))
    with pytest.raises(ValueError) as info:
        miplib.load("broken")
    assert str(info.value) == str(expected.value)


@pytest.mark.parametrize("data", [
    gzip.compress(SMALL[: SMALL.index("ENDATA")].encode()),  # at a line's end
    gzip.compress(SMALL[: SMALL.index("bnd x")].encode()),  # inside a line
    gzip.compress(SMALL.encode())[:60],  # inside the compressed data, as a download that stopped
], ids=["at a line's end", "inside a line", "inside the compressed data"])
def test_a_file_cut_before_endata_is_refused(miplib, isolated_data_dir, data):
    path = isolated_data_dir / "miplib" / "cut.mps.gz"
    path.write_bytes(data)
    with pytest.raises(ValueError) as info:
        miplib.load("cut")
    assert info.value.args == (f"unexpected end of file before ENDATA: {path}",)


@pytest.mark.parametrize("name, message", [
    # A missing file is named: the folder, the name and the suffix (appended once more to a suffix).
    ("missing", "No such file or directory (os error 2): {folder}/missing.mps.gz"),
    ("small.mps.gz", "No such file or directory (os error 2): {folder}/small.mps.gz.mps.gz"),
    ("sm\0all", "file name contained an unexpected NUL byte"),
    ("../miplib/small", "invalid instance name '../miplib/small': a name must not contain a path "
                        "separator or \"..\""),
    ("/etc/passwd", "invalid instance name '/etc/passwd': a name must not contain a path separator or \"..\""),
    ("..", "invalid instance name '..': a name must not contain a path separator or \"..\""),
    ("a\\b", "invalid instance name 'a\\b': a name must not contain a path separator or \"..\""),
])
def test_load_names(miplib, isolated_data_dir, name, message):
    with pytest.raises(ValueError) as info:
        miplib.load(name)
    assert str(info.value) == message.format(folder=isolated_data_dir / "miplib")


def test_names_never_reach_outside_the_folder(miplib, isolated_data_dir):
    # A valid instance one level up: no spelling of its name reaches it.
    (isolated_data_dir / "outside.mps.gz").write_bytes(gzip.compress(SMALL.encode()))
    for name in ("../outside", str(isolated_data_dir / "outside")):
        with pytest.raises(ValueError, match="invalid instance name"):
            miplib.load(name)


@pytest.mark.parametrize("args, kwargs, message", [
    ((1,), {}, "argument 'name': 'int' object cannot be converted to 'PyString'"),
    ((None,), {}, "argument 'name': 'NoneType' object cannot be converted to 'PyString'"),
    ((), {}, "missing 1 required positional argument: 'name'"),
    (("a", "b"), {}, "takes 1 positional argument but 2 were given"),
])
def test_load_arguments(miplib, args, kwargs, message):
    with pytest.raises(TypeError) as info:
        miplib.load(*args, **kwargs)
    assert message in str(info.value)


def test_load_fails_once_the_folder_is_gone(miplib, isolated_data_dir):
    for f in (isolated_data_dir / "miplib").iterdir():
        f.unlink()
    (isolated_data_dir / "miplib").rmdir()
    with pytest.raises(ValueError) as info:
        miplib.load("small")
    assert str(info.value) == "No such file or directory (os error 2): " + str(isolated_data_dir / "miplib" / "small.mps.gz")


def test_load_documentation():
    assert Miplib.load.__doc__ == "Load a problem from the MIPLIB dataset."
    assert Miplib.load.__text_signature__ == "($self, name)"
