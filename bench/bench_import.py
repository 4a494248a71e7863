"""Import time of quenlith against that of numpy, each in a fresh interpreter (best of several runs)."""

import subprocess
import sys
import time


def best_import_time(module: str, runs: int = 7) -> float:
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([sys.executable, "-c", f"import {module}"], check=True)
        best = min(best, time.perf_counter() - start)
    return best


baseline = best_import_time("sys")
numpy_time = best_import_time("numpy") - baseline
quenlith_time = best_import_time("quenlith") - baseline
print(f"interpreter start-up  {baseline * 1e3:8.2f} ms")
print(f"import numpy          {numpy_time * 1e3:8.2f} ms")
print(f"import quenlith       {quenlith_time * 1e3:8.2f} ms")
print(f"ratio quenlith/numpy  {quenlith_time / numpy_time:8.3f}")
