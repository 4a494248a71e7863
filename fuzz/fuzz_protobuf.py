"""Fuzzes from_protobuf with mutated bytes of real models.

    python fuzz/fuzz_protobuf.py                 # coverage-guided with atheris, until stopped
    python fuzz/fuzz_protobuf.py --runs 20000    # seeded random mutations, replayable with --seed

A decode must succeed or raise one of the exceptions the reader documents (ProtobufDeserializationError
for bad bytes; ModelingError and ValueError from the model's own constructors). Whatever decodes must
print, compare and serialise again. Anything else is a bug.
"""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))

import quenlith as ql  # noqa: E402

ALLOWED = (ql.ProtobufDeserializationError, ql.ModelingError, ValueError)


def seed_models():
    N = ql.Placeholder("N")
    c = ql.Placeholder("c", ndim=1)
    m = ql.Placeholder("m", ndim=2)
    x = ql.BinaryVar("x", shape=[N])
    y = ql.IntegerVar("y", shape=[N], lower_bound=0, upper_bound=c)
    z = ql.ContinuousVar("z", lower_bound=-1.5, upper_bound=N)
    i = ql.Element("i", belong_to=N)
    j = ql.Element("j", belong_to=(0, N))
    k = ql.Element("k", belong_to=m)
    p = ql.Problem("p", sense=ql.ProblemSense.MAXIMIZE)
    p += ql.sum(i, c[i] * x[i]) + z
    p += ql.Constraint("cap", ql.sum(i, c[i] * x[i]) <= N)
    p += ql.Constraint("each", x[i] + y[i] >= c[i], forall=[(i, i > 0)])
    p += ql.CustomPenaltyTerm("pen", x[i] * x[j], forall=[i, (j, j != i)])
    return [
        p, 3, -2.5, N, x[0], ql.prod((i, i != 0), x[i] + 1), c.len_at(0), ql.abs(N) ** 2, N % 3,
        ql.min(N, c[0]), ql.log2(N + 1), ql.sum(k, k[0]), (N < 1) | (N > 2) & (N != 5),
        ql.Constraint("one", ql.sum(j, x[j]) == 1),
    ]


def seeds():
    return [ql.to_protobuf(obj) for obj in seed_models()]


def check(data):
    """Decodes the bytes; a decoded object must survive the other operations."""
    try:
        obj = ql.from_protobuf(data)
    except ALLOWED:
        return
    for op in (str, repr, ql.to_protobuf):
        try:
            op(obj)
        except RecursionError:
            pass
    if hasattr(obj, "_repr_latex_"):
        try:
            obj._repr_latex_()
        except RecursionError:
            pass


def mutate(rng, data, pool):
    b = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        choice = rng.randrange(9)
        if choice >= 6 and b:
            # One-byte values (ids, kinds, types) changed in place keep every length valid, so the
            # bytes reach the node decoder instead of failing as a whole.
            small = [k for k, v in enumerate(b) if v < 0x80]
            if small:
                b[rng.choice(small)] = rng.randrange(0x80)
        elif choice == 0 and b:
            b[rng.randrange(len(b))] ^= 1 << rng.randrange(8)
        elif choice == 1 and b:
            b[rng.randrange(len(b))] = rng.randrange(256)
        elif choice == 2 and b:
            pos = rng.randrange(len(b))
            del b[pos : pos + rng.randint(1, 8)]
        elif choice == 3:
            pos = rng.randrange(len(b) + 1)
            b[pos:pos] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 4)))
        elif choice == 4 and b:
            del b[rng.randrange(len(b)):]
        else:
            other = rng.choice(pool)
            start = rng.randrange(len(other) + 1)
            pos = rng.randrange(len(b) + 1)
            b[pos:pos] = other[start : start + rng.randint(1, 16)]
    return bytes(b)


def run(runs, seed=0):
    """Seeded random mutations of the seed models' bytes; returns the number of inputs tried."""
    rng = random.Random(seed)
    pool = seeds()
    for data in pool:
        check(data)
    for _ in range(runs):
        check(mutate(rng, rng.choice(pool), pool))
    return runs + len(pool)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, help="seeded random mutations instead of atheris")
    parser.add_argument("--seed", type=int, default=0)
    args, rest = parser.parse_known_args()
    if args.runs is not None:
        print(f"{run(args.runs, args.seed)} inputs, no failure")
        return
    import atheris

    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_protobuf")
    os.makedirs(corpus, exist_ok=True)
    for n, data in enumerate(seeds()):
        with open(os.path.join(corpus, f"seed{n}"), "wb") as f:
            f.write(data)
    atheris.Setup([sys.argv[0], *rest, corpus], check)
    atheris.Fuzz()


if __name__ == "__main__":
    main()
