"""to_protobuf and from_protobuf of a model of about 10^5 distinct nodes, against the official
protobuf package handling the same bytes in the same run.

The peer only serialises (SerializeToString of the parsed message) and parses (ParseFromString)
its generated classes; we also walk and intern the model when writing, and rebuild and check every
node when reading. Goals: writing no slower than the peer's serialisation, reading within 1.5x of the
peer's parse.
"""

import importlib
import pathlib
import sys
import tempfile

import quenlith as ql
from timing import best

SCHEMA = pathlib.Path(__file__).resolve().parents[1] / "proto" / "quenlith.proto"


def peer_classes():
    try:
        from grpc_tools import protoc
    except ImportError:
        return None
    out = tempfile.mkdtemp()
    if protoc.main(["protoc", f"-I{SCHEMA.parent}", f"--python_out={out}", str(SCHEMA)]) != 0:
        return None
    sys.path.insert(0, out)
    return importlib.import_module("quenlith_pb2")


def build_model(n):
    N = ql.Placeholder("N")
    c = ql.Placeholder("c", ndim=1)
    w = ql.Placeholder("w", ndim=2)
    x = ql.BinaryVar("x", shape=[N])
    y = ql.IntegerVar("y", shape=[N], lower_bound=0, upper_bound=c)
    i = ql.Element("i", belong_to=N)
    objective = 0
    for k in range(n):
        objective = objective + c[k] * x[k]
    p = ql.Problem("bench", sense=ql.ProblemSense.MAXIMIZE)
    p += objective
    for r in range(100):
        p += ql.Constraint(f"row{r}", ql.sum(i, w[r, i] * x[i]) + y[r] <= N, forall=[])
    return p


# The C library serves large blocks straight from the system, each faulted in anew, until a freed one
# raises its threshold for doing so: a parser of large messages runs up to twice as fast once the
# process has freed one such block. Free one first, so that both sides are timed in the steady state of
# a process that has been running for a while, whatever ran before them.
_warm = bytearray(24 << 20)
del _warm

model = build_model(100_000)
data = ql.to_protobuf(model)
mb = len(data) / 1e6
# Both writers take ~20 ms: the best of ten calls each rides out the noise of a shared machine.
t_write = best(lambda: ql.to_protobuf(model), 10)
t_read = best(lambda: ql.from_protobuf(data))
print(f"model: {mb:.2f} MB of bytes")
print(f"to_protobuf:   {t_write * 1e3:8.2f} ms  {mb / t_write:8.1f} MB/s")
print(f"from_protobuf: {t_read * 1e3:8.2f} ms  {mb / t_read:8.1f} MB/s")
pb = peer_classes()
if pb is None:
    print("official protobuf package or grpcio-tools missing: no peer figures")
else:
    message = pb.Header()
    message.ParseFromString(data)
    t_serialize = best(lambda: message.SerializeToString(), 10)
    t_parse = best(lambda: pb.Header().ParseFromString(data))
    print(f"peer SerializeToString: {t_serialize * 1e3:8.2f} ms   ratio to_protobuf / peer: {t_write / t_serialize:.2f}")
    print(f"peer ParseFromString:   {t_parse * 1e3:8.2f} ms   ratio from_protobuf / peer: {t_read / t_parse:.2f}")
