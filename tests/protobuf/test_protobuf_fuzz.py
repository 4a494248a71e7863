"""A short, fixed run of the from_protobuf fuzzer: mutated model bytes never crash or leak an
undocumented exception."""
import importlib.util
import pathlib

FUZZER = pathlib.Path(__file__).resolve().parents[2] / "fuzz" / "fuzz_protobuf.py"


def test_protobuf_fuzz_fixed_run():
    spec = importlib.util.spec_from_file_location("fuzz_protobuf", FUZZER)
    fuzz = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(fuzz)
    assert fuzz.run(3000, seed=1) > 3000
