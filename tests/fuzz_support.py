"""Loading the fuzz drivers of fuzz/ so that the tests can run a short, fixed share of each."""
import importlib
import pathlib
import sys

FUZZ_DIR = pathlib.Path(__file__).resolve().parents[1] / "fuzz"


def load_fuzzer(name):
    """The fuzz driver fuzz/<name>.py as a module."""
    if str(FUZZ_DIR) not in sys.path:
        sys.path.insert(0, str(FUZZ_DIR))
    return importlib.import_module(name)
