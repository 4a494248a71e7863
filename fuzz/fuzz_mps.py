"""Fuzzes load_mps with mutated MPS texts (the public instances when at hand, and a small hand-written
model), written plain or gzip-compressed, whole or cut short.

    python fuzz/fuzz_mps.py --runs 20000 [--seed N]

A load must succeed or raise ValueError (the reader's texts, damaged input). What loads must be
consistent: one entry of "b" and one list per kind per row, column positions below the kind's count,
index lists within the rows. Anything else is a bug.
"""
import argparse
import gzip
import os
import random
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python"))

import quenlith as ql  # noqa: E402

SMALL = """NAME small
OBJSENSE
    MAX
ROWS
 N obj
 E e
 L l
 G g
COLUMNS
 M 'MARKER' 'INTORG'
 i1 e 1 l 2
 i2 g 3 obj 4
 M 'MARKER' 'INTEND'
 r1 obj 6 e 7
 r2 l 8 g 9
RHS
 rhs e 11 obj 12
RANGES
 rng e 2 l -3
BOUNDS
 UP bnd i1 1
 MI bnd r1
 BV bnd r2
 FR bnd r2
ENDATA
"""
TOKENS = ["ROWS", "COLUMNS", "RHS", "RANGES", "BOUNDS", "ENDATA", "OBJSENSE", "NAME", " N", " E", " L", " G",
          "'MARKER'", "'INTORG'", "'INTEND'", "UP", "LO", "FX", "MI", "BV", "FR", "PL", "UI", "LI", "1", "0",
          "-0.0", "inf", "nan", "1e999", "\t", "\u3000", "\r", "*", "_"]


def seeds():
    texts = [SMALL]
    for base in (os.path.join(HERE, "..", "..", "shared", "data", "mps"), "/work/shared/data/mps"):
        if os.path.isdir(base):
            for name in sorted(os.listdir(base)):
                with gzip.open(os.path.join(base, name), "rb") as f:
                    try:
                        data = f.read()
                    except OSError:
                        continue
                if len(data) < 200_000:
                    texts.append(data.decode("utf-8", "replace"))
            break
    return texts


def mutate(rng, text):
    lines = text.split("\n")
    for _ in range(rng.randint(1, 6)):
        if not lines:
            lines = [""]
        k = rng.randrange(len(lines))
        choice = rng.randrange(6)
        if choice == 0:
            del lines[k]
        elif choice == 1:
            lines.insert(k, rng.choice(lines))
        elif choice == 2:
            fields = lines[k].split()
            if fields:
                fields[rng.randrange(len(fields))] = rng.choice(TOKENS + fields)
                lines[k] = " " + " ".join(fields)
        elif choice == 3:
            pos = rng.randrange(len(lines[k]) + 1)
            lines[k] = lines[k][:pos] + rng.choice(TOKENS) + lines[k][pos:]
        elif choice == 4:
            lines[k], lines[-1 - k] = lines[-1 - k], lines[k]
        else:
            pos = rng.randrange(len(lines[k]) + 1)
            lines[k] = lines[k][:pos]
    data = "\n".join(lines).encode("utf-8", "surrogatepass")
    form = rng.randrange(4)
    if form == 0:
        return data
    packed = gzip.compress(data, compresslevel=1)
    if form == 1:
        return packed
    if form == 2:
        return packed[: rng.randrange(len(packed) + 1)]
    b = bytearray(packed)
    b[rng.randrange(len(b))] ^= 1 << rng.randrange(8)
    return bytes(b)


def check(path):
    try:
        problem, d = ql.load_mps(path)
    except ValueError:
        return
    rows = len(d["b"])
    for kind, n in (("b", d["nb"]), ("i", d["ni"]), ("r", d["nr"])):
        if n == 0:
            assert f"e{kind}" not in d
            continue
        values, cols = d[f"e{kind}"], d[f"col{kind}"]
        assert len(values) == len(cols) == rows
        assert all(len(v) == len(c) for v, c in zip(values, cols))
        assert all(0 <= j < n for c in cols for j in c)
    for key in ("eq_idx", "lte_idx", "gte_idx"):
        assert all(0 <= r < rows for r in d[key]) and d[key] == sorted(d[key])
    repr(problem.objective)
    repr(problem.constraints)


def run(runs, seed):
    rng = random.Random(seed)
    pool = seeds()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "input.mps.gz")
        for n in range(runs):
            data = mutate(rng, rng.choice(pool))
            with open(path, "wb") as f:
                f.write(data)
            try:
                check(path)
            except Exception:
                failed = os.path.join(HERE, f"mps_failure_{seed}_{n}.bin")
                with open(failed, "wb") as f:
                    f.write(data)
                print(f"failure on input {n}, kept in {failed}")
                raise
    return runs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=0)
    args, _ = parser.parse_known_args()  # options meant for other fuzzers are ignored
    print(f"{run(args.runs, args.seed)} inputs, no failure")


if __name__ == "__main__":
    main()
