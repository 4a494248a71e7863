import importlib
import os
import pathlib
import sys

import pytest

# Tests run against the package as built in place by `make build`, or against the package folder that
# QUENLITH_PACKAGE_DIR names (the sanitizer build).
sys.path.insert(0, os.environ.get("QUENLITH_PACKAGE_DIR")
                or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))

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
