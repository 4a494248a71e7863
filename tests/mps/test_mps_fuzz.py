"""A short, fixed run of the load_mps fuzzer: mutated MPS texts load consistently or raise ValueError."""
import importlib.util
import pathlib

FUZZER = pathlib.Path(__file__).resolve().parents[2] / "fuzz" / "fuzz_mps.py"


def test_mps_fuzz_fixed_run():
    spec = importlib.util.spec_from_file_location("fuzz_mps", FUZZER)
    fuzz = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(fuzz)
    assert fuzz.run(300, seed=1) == 300
