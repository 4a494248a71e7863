import importlib
import pathlib
import sys

import pytest
from build_under_test import PACKAGE_DIR

# Tests run against the package folder of the build under test (see build_under_test).
sys.path.insert(0, PACKAGE_DIR)

SCHEMA = pathlib.Path(__file__).resolve().parents[1] / "proto" / "quenlith.proto"


@pytest.fixture(scope="session")
def pb(tmp_path_factory):
    """The message classes that the official protobuf package generates from our schema file."""
    grpc_tools = pytest.importorskip("grpc_tools.protoc")
    pytest.importorskip("google.protobuf")
    out = tmp_path_factory.mktemp("schema")
    rc = grpc_tools.main(["protoc", f"-I{SCHEMA.parent}", f"--python_out={out}", str(SCHEMA)])
    assert rc == 0, "protoc could not compile the schema"
    sys.path.insert(0, str(out))
    try:
        return importlib.import_module("quenlith_pb2")
    finally:
        sys.path.remove(str(out))
