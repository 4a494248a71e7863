"""load_qplib on a generated QPLIB file with 10^6 quadratic objective terms: MB/s of the reader alone
(timed natively, when its helper is built) and the time of the whole load relative to it."""

import os
import pathlib
import subprocess
import tempfile

import quenlith as ql
from timing import best

TERMS = 1_000_000
N = 1415  # the upper triangle of 1415 variables holds just over 10^6 pairs


def generate(path):
    lines = ["bench_qcn", "QCN", "minimize", str(N), str(TERMS)]
    count = 0
    for i in range(1, N + 1):
        for j in range(1, i + 1):
            if count == TERMS:
                break
            lines.append(f"{i} {j} {((i * 7 + j * 13) % 97) / 10 - 4.5}")
            count += 1
    lines += ["1.0", "0", "0", "1e30", "-10", "0", "10", "0", "0", "0", "0", "0", "0", "0"]
    pathlib.Path(path).write_text("\n".join(lines) + "\n")


def main():
    here = pathlib.Path(__file__).resolve().parent
    helper = here.parent / "build" / "bench_qplib_read"
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "bench.qplib")
        generate(path)
        size_mb = os.path.getsize(path) / 1e6
        load = best(lambda: ql.load_qplib(path))
        print(f"file: {size_mb:.1f} MB, {TERMS} quadratic terms")
        print(f"load_qplib: {load * 1e3:.1f} ms ({size_mb / load:.1f} MB/s)")
        if helper.exists():
            out = subprocess.run([str(helper), path, "3"], capture_output=True, text=True, check=True)
            read = float(out.stdout)
            print(f"reader alone: {read * 1e3:.1f} ms ({size_mb / read:.1f} MB/s)")
            print(f"load_qplib / reader alone: {load / read:.2f}")
        else:
            print("reader alone: not measured (its native helper is not built; `make bench` builds it)")


main()
