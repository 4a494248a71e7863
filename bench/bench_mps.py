"""load_mps against highspy's MPS reader, on the largest public instances at hand and on a generated
file of about 10^6 non-zeros:
(a) the C++ reader and instance data alone vs highspy's readModel on the same gzip file (goal: faster),
(b) the whole load_mps, with the Problem and the Python dict, vs readModel + getLp (goal: within 2x),
(c) the reader's throughput in MB/s of decompressed text."""

import gzip
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import quenlith as ql
from timing import best

try:
    import highspy
except ImportError:  # the peer is a test dependency; without it only our own numbers are shown
    highspy = None

ROOT = pathlib.Path(__file__).resolve().parent.parent
DRIVER = ROOT / "build" / "bench_mps_read"
RUNS = 3


def data_dir():
    for base in (ROOT.parent / "shared" / "data", pathlib.Path("/work/shared/data")):
        if (base / "mps").is_dir():
            return base / "mps"
    return None


def generate(path, columns=100_000, rows=100_000, per_column=10):
    """A random-looking but deterministic model: mixed row types, integer columns, bounds and ranges."""
    out = ["NAME generated", "ROWS", " N obj"]
    types = "ELG"
    out += [f" {types[r % 3]} r{r}" for r in range(rows)]
    out.append("COLUMNS")
    for j in range(columns):
        if j == columns // 3:
            out.append(" m1 'MARKER' 'INTORG'")
        if j == 2 * columns // 3:
            out.append(" m2 'MARKER' 'INTEND'")
        entries = [("obj", (j % 17) - 8)] + [(f"r{(j * 7 + k * 9973) % rows}", ((j + k) % 13) * 0.25 - 1.5)
                                             for k in range(per_column)]
        for k in range(0, len(entries) - 1, 2):
            (r1, v1), (r2, v2) = entries[k], entries[k + 1]
            out.append(f"    c{j}  {r1}  {v1}  {r2}  {v2}")
        if len(entries) % 2:
            r1, v1 = entries[-1]
            out.append(f"    c{j}  {r1}  {v1}")
    out.append("RHS")
    out += [f"    rhs  r{r}  {r % 11}" for r in range(rows)]
    out.append("RANGES")
    out += [f"    rng  r{r}  {1 + r % 5}" for r in range(0, rows, 97)]
    out.append("BOUNDS")
    for j in range(0, columns, 3):
        out.append(f" UP bnd c{j} {1 if j % 2 else 10}")
    for j in range(1, columns, 7):
        out.append(f" MI bnd c{j}")
    out.append("ENDATA")
    with gzip.open(path, "wt", compresslevel=6) as f:
        f.write("\n".join(out) + "\n")


def highs_read(path, get_lp):
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    h.readModel(str(path))
    if get_lp:
        h.getLp()


def driver_times(paths):
    if not DRIVER.exists():
        return {}
    out = subprocess.run([str(DRIVER), str(RUNS)] + [str(p) for p in paths], check=True, capture_output=True,
                         text=True).stdout
    times = {}
    for line in out.splitlines():
        path, seconds, size, nnz = line.rsplit(" ", 3)
        times[path] = (float(seconds), int(size), int(nnz))
    return times


def main():
    paths = []
    folder = data_dir()
    if folder is not None:
        valid = [p for p in folder.glob("*.mps.gz") if p.name not in ("garbage.mps.gz", "semi-integer.mps.gz")]
        paths += sorted(valid, key=lambda p: p.stat().st_size, reverse=True)[:3]
    with tempfile.TemporaryDirectory() as tmp:
        generated = pathlib.Path(tmp) / "generated.mps.gz"
        start = time.perf_counter()
        generate(generated)
        print(f"generated {generated.name} ({generated.stat().st_size / 1e6:.1f} MB gzip) in "
              f"{time.perf_counter() - start:.1f} s")
        paths.append(generated)
        cpp = driver_times(paths)
        print(f"{'file':>22} {'nnz':>9} {'MB text':>8} {'C++ ms':>8} {'MB/s':>7} {'highs ms':>9} {'(a) ratio':>9} "
              f"{'load_mps ms':>11} {'highs+lp ms':>11} {'(b) ratio':>9}")
        for path in paths:
            ours_total = best(lambda: ql.load_mps(str(path)), RUNS)
            seconds, size, nnz = cpp.get(str(path), (float("nan"), 0, 0))
            mbs = size / 1e6 / seconds if seconds == seconds else float("nan")
            if highspy is not None:
                theirs_read = best(lambda: highs_read(path, False), RUNS)
                theirs_total = best(lambda: highs_read(path, True), RUNS)
            else:
                theirs_read = theirs_total = float("nan")
            print(f"{path.name:>22} {nnz:>9} {size / 1e6:>8.1f} {seconds * 1e3:>8.1f} {mbs:>7.0f} "
                  f"{theirs_read * 1e3:>9.1f} {seconds / theirs_read:>9.2f} {ours_total * 1e3:>11.1f} "
                  f"{theirs_total * 1e3:>11.1f} {ours_total / theirs_total:>9.2f}")
    if not cpp:
        print("(the C++ driver is not built: run `make bench` for columns (a) and (c))")
    print("ratios: ours / highspy; (a) goal below 1, (b) goal below 2")


if __name__ == "__main__":
    sys.exit(main())
