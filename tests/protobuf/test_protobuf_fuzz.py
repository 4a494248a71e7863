"""A short, fixed run of the from_protobuf fuzzer: mutated model bytes never crash or leak an
undocumented exception."""
from fuzz_support import load_fuzzer


def test_protobuf_fuzz_fixed_run():
    assert load_fuzzer("fuzz_protobuf").run(3000, seed=1) > 3000
