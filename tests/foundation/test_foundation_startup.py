import importlib
import sys
import textwrap

import pytest

import quenlith as ql
from quenlith import _quenlith
from build_under_test import run_python


def test_version_and_doc():
    assert _quenlith.__version__ == "1.5.0"
    assert type(_quenlith.__version__) is str
    assert ql.__version__ == "1.5.0"
    assert _quenlith.__doc__ == ""


@pytest.mark.parametrize(
    "name", ["ModelingError", "ProtobufSerializationError", "ProtobufDeserializationError"]
)
def test_exception_types(name):
    exc = getattr(_quenlith, name)
    assert exc.__module__ == "quenlith"
    assert exc.__name__ == name
    assert exc.__qualname__ == name
    assert exc.__bases__ == (Exception,)
    assert exc.__doc__ is None
    assert getattr(ql, name) is exc


def test_all_order_starts_with_version_and_exceptions():
    names = _quenlith.__all__
    assert names[:4] == [
        "__version__",
        "ModelingError",
        "ProtobufSerializationError",
        "ProtobufDeserializationError",
    ]
    assert names[-2:] == ["experimental", "dataset"]
    assert len(names) == len(set(names))
    for name in names:
        assert hasattr(_quenlith, name)


def test_submodules_are_attributes_only():
    assert _quenlith.experimental.__name__ == "experimental"
    assert _quenlith.dataset.__name__ == "dataset"
    assert "experimental" not in sys.modules
    assert "dataset" not in sys.modules
    assert _quenlith.experimental is not _quenlith.dataset


def test_second_initialisation_returns_the_same_module():
    first = sys.modules.pop("quenlith._quenlith")
    try:
        second = importlib.import_module("quenlith._quenlith")
        assert second is first
        assert second.ModelingError is first.ModelingError
    finally:
        sys.modules["quenlith._quenlith"] = first


def test_sub_interpreter_gets_import_error():
    # Run in a child process: a sub-interpreter must see ImportError, never a crash.
    code = textwrap.dedent(
        """
        import _xxsubinterpreters as interpreters
        import quenlith
        sub = interpreters.create()
        try:
            interpreters.run_string(sub, "import quenlith._quenlith")
        except interpreters.RunFailedError as e:
            print("FAILED:", e)
        else:
            print("IMPORTED")
        """
    )
    out = run_python(code, capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    assert "FAILED:" in out.stdout
    assert "ImportError" in out.stdout
