import importlib
import pathlib
import sys

import pytest

SCHEMA = pathlib.Path(__file__).resolve().parents[2] / "proto" / "quenlith.proto"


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
