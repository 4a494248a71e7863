import os
import sys

import pytest

import quenlith as ql
from build_under_test import run_python
from dataset_support import CLASSES
from quenlith import _quenlith

PREFIXES = {"miplib": "Failed to setup MIPLIB dataset: ", "qplib": "Failed to setup QPLIB dataset: "}
SUFFIXES = {"miplib": ".mps.gz", "qplib": ".qplib"}


@pytest.fixture(params=["miplib", "qplib"])
def kind(request):
    return request.param


def present(folder):
    folder.mkdir(parents=True)
    return folder


# ---- data directory ---------------------------------------------------------------------------------

@pytest.mark.parametrize("xdg, home, base", [
    ("{tmp}/xdg", "{tmp}/home", "{tmp}/xdg"),
    ("{tmp}/xdg/", "{tmp}/home", "{tmp}/xdg"),
    ("relative/xdg", "{tmp}/home", "{tmp}/home/.local/share"),   # not absolute: ignored
    ("", "{tmp}/home", "{tmp}/home/.local/share"),
    (None, "{tmp}/home", "{tmp}/home/.local/share"),
])
def test_data_directory(tmp_path, monkeypatch, kind, xdg, home, base):
    for name, value in (("XDG_DATA_HOME", xdg), ("HOME", home)):
        if value is None:
            monkeypatch.delenv(name, raising=False)
        else:
            monkeypatch.setenv(name, value.format(tmp=tmp_path))
    expected = os.path.join(base.format(tmp=tmp_path), "quenlith", "dataset")
    # The data directory is created on the way; with the collection's folder in it, nothing is fetched.
    CLASSES[kind]._set_archive_source("https://127.0.0.1:1/none.zip", "0" * 64, "")
    with pytest.raises(ValueError):
        CLASSES[kind](verbose=False)
    assert os.path.isdir(expected)
    os.mkdir(os.path.join(expected, kind))
    assert CLASSES[kind](verbose=False).available_names == []


def test_data_directory_that_cannot_be_created(tmp_path, monkeypatch, kind):
    (tmp_path / "file").write_text("")
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "file"))
    with pytest.raises(ValueError) as info:
        CLASSES[kind](verbose=False)
    assert str(info.value) == PREFIXES[kind] + "Not a directory (os error 20)"


# ---- the cache folder -------------------------------------------------------------------------------

def test_present_empty_folder_needs_no_network(isolated_data_dir, kind):
    present(isolated_data_dir / kind)
    obj = CLASSES[kind](verbose=False)
    assert obj.available_names == []


def test_plain_file_counts_as_present(isolated_data_dir, kind):
    isolated_data_dir.mkdir(parents=True)
    (isolated_data_dir / kind).write_text("not a folder")
    obj = CLASSES[kind](verbose=False)
    with pytest.raises(ValueError) as info:
        obj.available_names
    assert str(info.value) == "Not a directory (os error 20): " + str(isolated_data_dir / kind)


def test_folder_removed_after_construction(isolated_data_dir, kind):
    folder = present(isolated_data_dir / kind)
    obj = CLASSES[kind](verbose=False)
    folder.rmdir()
    with pytest.raises(ValueError) as info:
        obj.available_names
    assert str(info.value) == "No such file or directory (os error 2): " + str(folder)
    assert len(obj.instance_statistics) > 0  # the table does not read the folder


# A file or folder that cannot be opened is named after the system's text, at every entry point.
@pytest.mark.parametrize("entry, missing", [
    ("load_mps", "{dir}/gone.mps.gz"),
    ("load_qplib", "{dir}/gone.qplib"),
    ("Miplib.load", "{data}/miplib/gone.mps.gz"),
    ("Qplib.load", "{data}/qplib/gone.qplib"),
    ("Miplib.available_names", "{data}/miplib"),
    ("Qplib.available_names", "{data}/qplib"),
])
def test_missing_file_is_named(tmp_path, isolated_data_dir, entry, missing):
    path = missing.format(dir=tmp_path, data=isolated_data_dir)
    if entry.startswith("load_"):
        call = lambda: getattr(ql, entry)(path)
    else:
        kind = entry.split(".")[0].lower()
        folder = present(isolated_data_dir / kind)
        obj = CLASSES[kind](verbose=False)
        if entry.endswith("available_names"):
            folder.rmdir()
            call = lambda: obj.available_names
        else:
            call = lambda: obj.load("gone")
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == "No such file or directory (os error 2): " + path


@pytest.mark.parametrize("kind_, files, expected", [
    ("miplib", ["pg.mps.gz", ".mps.gz", "PG.MPS.GZ", "pg.mps", "readme.txt"], ["pg", ""]),
    ("qplib", ["QPLIB_0018.qplib", "x.QPLIB", "QPLIB_0018.qplib.gz"], ["QPLIB_0018"]),
])
def test_available_names_strip_the_suffix(isolated_data_dir, kind_, files, expected):
    folder = present(isolated_data_dir / kind_)
    for name in files:
        (folder / name).write_bytes(b"")
    assert sorted(CLASSES[kind_](verbose=False).available_names) == sorted(expected)


def test_available_names_list_folders_and_odd_names(isolated_data_dir):
    folder = present(isolated_data_dir / "qplib")
    (folder / "sub.qplib").mkdir()
    os.close(os.open(os.path.join(bytes(folder), b"bad\xff.qplib"), os.O_CREAT | os.O_WRONLY))
    names = CLASSES["qplib"](verbose=False).available_names
    assert sorted(names) == ["bad\ufffd", "sub"]
    assert all(type(n) is str for n in names)


def test_unknown_qplib_digest_refuses_before_any_download(isolated_data_dir):
    qplib = CLASSES["qplib"]
    qplib._set_archive_source(None, None, None)  # the class's own source
    with pytest.raises(ValueError) as info:
        qplib(verbose=False)
    assert str(info.value) == ("Failed to setup QPLIB dataset: No SHA256 digest of the archive is recorded, "
                               "so a download cannot be verified")
    assert not (isolated_data_dir / "qplib").exists()


# ---- the verbose argument ---------------------------------------------------------------------------

class Stdout:
    def __init__(self, isatty):
        if isatty is not None:
            self.isatty = isatty


@pytest.mark.parametrize("verbose, message", [
    (None, "argument 'verbose': 'NoneType' object cannot be converted to 'PyBool'"),
    (1, "argument 'verbose': 'int' object cannot be converted to 'PyBool'"),
])
def test_verbose_must_be_a_bool(isolated_data_dir, kind, verbose, message):
    present(isolated_data_dir / kind)
    with pytest.raises(TypeError) as info:
        CLASSES[kind](verbose)
    assert str(info.value) == message


def test_verbose_false_never_touches_sys(isolated_data_dir, monkeypatch, kind):
    present(isolated_data_dir / kind)
    monkeypatch.delattr(sys, "stdout")
    assert CLASSES[kind](False).available_names == []


def raise_oserror():
    raise OSError("stdout is closed")


@pytest.mark.parametrize("stdout, error", [
    (Stdout(None), AttributeError),
    (Stdout(raise_oserror), OSError),
    (Stdout(lambda: 1), TypeError),
    (Stdout(lambda: None), TypeError),
])
def test_terminal_test_errors(isolated_data_dir, monkeypatch, kind, stdout, error):
    present(isolated_data_dir / kind)
    monkeypatch.setattr(sys, "stdout", stdout)
    with pytest.raises(error):
        CLASSES[kind]()


@pytest.mark.parametrize("answer", [True, False])
def test_terminal_test_runs_even_with_the_cache_present(isolated_data_dir, monkeypatch, kind, answer):
    present(isolated_data_dir / kind)
    calls = []
    monkeypatch.setattr(sys, "stdout", Stdout(lambda: calls.append(1) or answer))
    CLASSES[kind](verbose=True)
    assert calls == [1]


# ---- the Python surface -----------------------------------------------------------------------------

@pytest.mark.parametrize("name, lines", [
    ("Miplib", {0: "Automatically load problems from the MIPLIB dataset.",
                3: "first used. It is quite large (~300MB download, ~600MB extracted), so the",
                7: "The dataset is stored at `{data_dir}/quenlith/dataset/miplib`, where",
                14: "|Windows |`%AppData%                              |`C:\\Users\\Alice\\AppData\\Roaming`          |",
                23: ">>> miplib = quenlith.dataset.Miplib()",
                31: "{'variable': 25755, 'constraint': 48939, 'binary': 2856, 'integer': 0, 'continuous': 22899, "
                    "'non_zero': 127595}",
                33: "Load \"revised-submissions/miplib2010_pg/instances/pg.mps.gz\" in benchmark.zip",
                36: "```"}),
    ("Qplib", {0: "Automatically load problems from the QPLIB dataset.",
               3: "first used. It is quite large (~700MB download, ~1.5GB extracted), so the",
               25: "Show the names of each available instance.",
               30: ">>> qplib.instance_statistics[\"QPLIB_2205\"]",
               31: "{'variables': 2884, 'constraints': 2874, 'binary': 958, 'integer': 0, 'continuous': 1926, "
                   "'non_zero': 13013}",
               34: ">>> problem, instance_data = qplib.load(\"QPLIB_1976\")"}),
])
def test_class_documentation(name, lines):
    cls = getattr(_quenlith.dataset, name)
    doc = cls.__doc__.split("\n")
    assert len(doc) == 37 and not cls.__doc__.endswith("\n")
    for i, text in lines.items():
        assert doc[i] == text
    assert cls.__text_signature__ == "(verbose=True)"
    assert cls.__module__ == "quenlith.dataset"
    assert cls.available_names.__doc__ == "List of available problem names."
    assert cls.instance_statistics.__doc__ == ("Dict of name to problem size, i.e. number of binary/integer/real "
                                               "variable and number of equality/inequality constraints")


def test_documentation_of_the_two_classes_differs_only_in_its_lines():
    m = _quenlith.dataset.Miplib.__doc__.split("\n")
    q = _quenlith.dataset.Qplib.__doc__.split("\n")
    assert [i for i in range(37) if m[i] != q[i]] == [0, 3, 7, 23, 25, 26, 30, 31, 33, 34]


def test_properties_are_read_only(isolated_data_dir, kind):
    present(isolated_data_dir / kind)
    obj = CLASSES[kind](verbose=False)
    for name in ("available_names", "instance_statistics"):
        with pytest.raises(AttributeError):
            setattr(obj, name, [])


NO_HOME_CHILD = r"""
import os
import sys
from quenlith import _quenlith
os.setuid(54321)  # a user id without a password-database entry
for cls in (_quenlith.dataset.Miplib, _quenlith.dataset.Qplib):
    try:
        cls(verbose=False)
    except ValueError as e:
        print(e)
"""


@pytest.mark.skipif(not hasattr(os, "getuid") or os.getuid() != 0, reason="needs to change its user id")
def test_no_home_directory_at_all():
    import pwd

    try:
        pwd.getpwuid(54321)
        pytest.skip("user id 54321 has an entry")
    except KeyError:
        pass
    env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
    done = run_python(NO_HOME_CHILD, env=env, capture_output=True, text=True, timeout=60)
    assert done.stdout.splitlines() == ["Failed to setup MIPLIB dataset: Data directory not found",
                                        "Failed to setup QPLIB dataset: Data directory not found"]
