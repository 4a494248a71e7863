import pytest

from dataset_support import CLASSES, NOWHERE, Server
from quenlith import _quenlith


@pytest.fixture(scope="session")
def server(tmp_path_factory):
    s = Server(tmp_path_factory.mktemp("https"))
    yield s
    s.stop()


@pytest.fixture(autouse=True)
def isolated_data_dir(tmp_path, monkeypatch):
    """Each test gets its own data directory and sources that lead nowhere until it sets its own."""
    assert hasattr(_quenlith.dataset.Miplib, "_set_archive_source"), "the tests need a test build"
    data = tmp_path / "data"
    monkeypatch.setenv("XDG_DATA_HOME", str(data))
    for cls in CLASSES.values():
        cls._set_archive_source(NOWHERE, "0" * 64, "")
    return data / "quenlith" / "dataset"
