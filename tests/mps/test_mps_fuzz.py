"""A short, fixed run of the load_mps fuzzer: mutated MPS texts load consistently or raise ValueError."""
from fuzz_support import load_fuzzer


def test_mps_fuzz_fixed_run():
    assert load_fuzzer("fuzz_mps").run(300, seed=1) == 300
