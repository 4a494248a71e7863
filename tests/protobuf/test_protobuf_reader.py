"""from_protobuf: hand-built messages (written with the official protobuf package) and round trips."""
import struct

import pytest

import quenlith as ql
from stack_support import run_in_small_stack

INVALID = "failed to decode the input buffer because it did not contain a valid Protobuf message."
NO_KIND = "failed to decode the input buffer because it did not contain valid Protobuf message"
BINARY_TEXT = "failed to decode the input buffer because it did not contain valid BinaryOp Protobuf message"


def bits(f):
    return struct.unpack("<Q", struct.pack("<d", f))[0]


class Nodes:
    """Shorthands for node messages."""

    def __init__(self, pb):
        self.pb = pb

    def int(self, v):
        return self.pb.ExprNode(number_lit=self.pb.NumberLit(type=2, value=v % 2**64))

    def float(self, v):
        return self.pb.ExprNode(number_lit=self.pb.NumberLit(type=1, value=bits(v)))

    def ph(self, name, ndim=0):
        return self.pb.ExprNode(placeholder=self.pb.Placeholder(name=name, ndim=ndim))

    def binary(self, name):
        return self.pb.ExprNode(decision_var=self.pb.DecisionVar(type=1, name=name))

    def comm(self, kind, *ids):
        return self.pb.ExprNode(commutative_op=self.pb.CommutativeOp(kind=kind, term_ids=list(ids)))

    def bin(self, kind, left, right):
        return self.pb.ExprNode(binary_op=self.pb.BinaryOp(kind=kind, left_id=left, right_id=right))

    def unary(self, kind, operand):
        return self.pb.ExprNode(unary_op=self.pb.UnaryOp(kind=kind, operand_id=operand))


@pytest.fixture
def n(pb):
    return Nodes(pb)


def expr_bytes(pb, nodes, root):
    return pb.Header(version=1, expr=pb.Expr(root_id=root, expr_nodes=nodes)).SerializeToString()


def decode_expr(pb, nodes, root):
    return ql.from_protobuf(expr_bytes(pb, nodes, root))


# ---- the header ---------------------------------------------------------------------------------


def test_protobuf_reader_header_table(pb, n):
    one = pb.Expr(expr_nodes=[n.int(1)])
    cases = [
        (b"", "the input schema has an unsupported version: 0. The minimum supported version is 1. "
              "Please update the quenlith to generate the model."),
        (b"\x00", INVALID),
        (pb.Header(version=2, expr=one).SerializeToString(),
         "the input schema has an unsupported version: 2. The maximum supported version is 1. "
         "Please update the quenlith to receive the model"),
        (pb.Header(version=1).SerializeToString(),
         "failed to decode the input buffer because it did not contain a Problem message."),
        (pb.Header(version=1, problem=pb.Problem(sense=0)).SerializeToString(),
         "failed to decode the input buffer because it did not contain a Protobuf message according to a "
         "problem sense."),
        (pb.Header(version=1, problem=pb.Problem(sense=1)).SerializeToString(),
         "failed to decode the input buffer because it did not contain a Protobuf message according to an "
         "objective function."),
        (pb.Header(version=1, constraint=pb.Constraint(sense=4)).SerializeToString(),
         "failed to decode the input buffer because it did not contain a Protobuf message according to a "
         "constraint equality."),
        (pb.Header(version=1, expr=pb.Expr(root_id=1, expr_nodes=[n.int(1)])).SerializeToString(),
         "failed to decode the input buffer because it contained the invalid ID of an expression node."),
    ]
    for data, message in cases:
        with pytest.raises(ql.ProtobufDeserializationError) as info:
            ql.from_protobuf(data)
        assert info.value.args == (message,), data


@pytest.mark.parametrize(
    "data",
    [
        b"\x08",  # a key without its value
        b"\x10\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01",  # an 11-byte varint
        b"\x10" + b"\xff" * 9 + b"\x7f",  # a varint beyond 64 bits
        b"\x0e",  # wire type 6
        b"\x0f",  # wire type 7
        b"\x10\x01\x0a\x05ab",  # a length past the end
        b"\x10\x01\x0a\x02\xff\xfe",  # an id that is not UTF-8
        b"\x10\x01\x12\x00",  # version sent as a length-delimited field
        b"\x10\x01\x1b\x00",  # a group that is never closed
        b"\x10\x01\x1b\x24",  # a group closed with another field number
        b"\x10\x01\x24",  # an end-group key with no group
        b"\x10\x01" + b"\x1b" * 101 + b"\x1c" * 101,  # groups nested past 100 levels
        b"\x80\x80\x80\x80\x80\x01\x00",  # a field number beyond 32 bits
    ],
)
def test_protobuf_reader_undecodable(data):
    with pytest.raises(ql.ProtobufDeserializationError) as info:
        ql.from_protobuf(data)
    assert info.value.args == (INVALID,)


def test_protobuf_reader_unknown_fields_and_repeated_forms(pb, n):
    data = expr_bytes(pb, [n.ph("a"), n.ph("b"), n.comm(1, 0, 1)], 2)
    # Unknown fields of every wire type are skipped, also inside nodes.
    extra = b"\xf8\x01\x05" + b"\xf9\x01" + b"\x00" * 8 + b"\xfa\x01\x01z" + b"\xfb\x01\xfc\x01" + b"\xfd\x01" + b"\x00" * 4
    assert str(ql.from_protobuf(extra + data)) == "a + b"
    # The same term list sent as separate varints, or mixed, decodes alike.
    def ld(field, payload):
        return bytes([field << 3 | 2, len(payload)]) + payload

    a, b = n.ph("a").SerializeToString(), n.ph("b").SerializeToString()
    for term_ids in (b"\x10\x00\x10\x01", b"\x12\x01\x00\x10\x01"):
        add = ld(7, b"\x08\x01" + term_ids)
        raw = b"\x10\x01" + ld(6, b"\x10\x02" + ld(3, a) + ld(3, b) + ld(3, add))
        assert str(ql.from_protobuf(raw)) == "a + b"


def test_protobuf_reader_bytes_types(pb, n):
    data = expr_bytes(pb, [n.ph("a")], 0)
    assert repr(ql.from_protobuf(bytearray(data))) == repr(ql.from_protobuf(data))
    with pytest.raises(TypeError) as info:
        ql.from_protobuf(memoryview(data))
    assert str(info.value) == "argument 'buf': 'memoryview' object cannot be converted to '`bytes` or `bytearray`'"
    assert ql.from_protobuf.__text_signature__ == "(buf)"


# ---- the node decoder -------------------------------------------------------------------------------


def test_protobuf_reader_root_first_or_last(pb, n):
    last = decode_expr(pb, [n.ph("a"), n.ph("b"), n.comm(1, 0, 1)], 2)
    first = decode_expr(pb, [n.comm(1, 1, 2), n.ph("a"), n.ph("b")], 0)
    assert str(first) == str(last) == "a + b"


@pytest.mark.parametrize(
    "nodes, root, text",
    [
        (lambda n: [n.int(-1)], 0, "-1"),
        (lambda n: [n.float(1.5)], 0, "1.5"),
        (lambda n: [n.binary("x"), n.int(2), n.binary("y"), n.int(3), n.comm(1, 0, 1, 2, 3)], 4, "x + y + 5"),
        (lambda n: [n.binary("x"), n.int(2), n.int(3), n.comm(2, 1, 0, 2)], 3, "6 * x"),
        (lambda n: [n.binary("x"), n.int(1), n.comm(2, 1, 0)], 2, "x"),
        (lambda n: [n.binary("x"), n.int(2), n.float(0.5), n.comm(2, 1, 0, 2)], 3, "x"),
        (lambda n: [n.binary("x"), n.int(0), n.comm(2, 1, 0)], 2, "0 * x"),
        (lambda n: [n.binary("x"), n.binary("y"), n.comm(3, 0, 1)], 2, "min(x, y)"),
        (lambda n: [n.ph("N"), n.binary("x"), n.bin(1, 0, 1)], 2, "N ** x"),
    ],
)
def test_protobuf_reader_expressions(pb, n, nodes, root, text):
    assert str(decode_expr(pb, nodes(n), root)) == text


def test_protobuf_reader_folded_terms(pb, n):
    s = decode_expr(pb, [n.int(2), n.int(-2), n.comm(1, 0, 1)], 2)
    assert type(s) is ql.AddOp and s.terms == []
    p = decode_expr(pb, [n.binary("x"), n.int(1), n.comm(2, 1, 0)], 2)
    assert type(p) is ql.MulOp and len(p.terms) == 1
    z = decode_expr(pb, [n.binary("x"), n.int(0), n.comm(2, 1, 0)], 2)
    assert [str(t) for t in z.terms] == ["0", "x"]


@pytest.mark.parametrize("kind, count, cls", [(5, 1, ql.AndOp), (6, 3, ql.OrOp), (7, 0, ql.XorOp)])
def test_protobuf_reader_logical_any_arity(pb, n, kind, count, cls):
    nodes = [n.ph("a"), n.int(1), n.bin(5, 0, 1)]
    c = decode_expr(pb, nodes + [n.comm(kind, *([2] * count))], 3)
    assert type(c) is cls and len(c.terms) == count


@pytest.mark.parametrize(
    "nodes, root, error, text",
    [
        (lambda n: [n.pb.ExprNode()], 0, ql.ProtobufDeserializationError, NO_KIND),
        (lambda n: [n.pb.ExprNode(number_lit=n.pb.NumberLit(type=3))], 0, ql.ProtobufDeserializationError,
         "failed to decode the input buffer because it did not contain valid BinaryOp Protobuf message"),
        # an add node whose term id is out of range: only the condition attempt's error is reported
        (lambda n: [n.comm(1, 5)], 0, ql.ProtobufDeserializationError,
         "failed to decode the input buffer because it contained an invalid op in a conditional expr "
         "(Commutative Op that is not a logical operator"),
        (lambda n: [n.ph("a", ndim=1)], 0, ql.ProtobufDeserializationError, BINARY_TEXT),
        (lambda n: [n.ph("a"), n.bin(9, 0, 0)], 1, ql.ProtobufDeserializationError,
         "failed to decode the input buffer because it contained an invalid op in a conditional expr "
         "(BinaryOp that is not a logical operator"),
        (lambda n: [n.ph("a"), n.bin(3, 0, 7)], 1, ql.ProtobufDeserializationError,
         "the Expression message does not contain the id of the right hand side"),
        (lambda n: [n.ph("a"), n.comm(5, 0)], 1, ql.ProtobufDeserializationError, BINARY_TEXT),
    ],
)
def test_protobuf_reader_expr_body_errors(pb, n, nodes, root, error, text):
    with pytest.raises(error) as info:
        decode_expr(pb, nodes(n), root)
    assert info.value.args == (text,)


def objective_error(pb, nodes, root):
    data = pb.Header(
        version=1, problem=pb.Problem(sense=1, objective_function=pb.Expr(root_id=root, expr_nodes=nodes))
    ).SerializeToString()
    with pytest.raises(Exception) as info:
        ql.from_protobuf(data)
    return type(info.value), str(info.value)


P = ql.ProtobufDeserializationError


@pytest.mark.parametrize(
    "nodes, root, error, text",
    [
        (lambda n, pb: [pb.ExprNode()], 0, P, NO_KIND),
        (lambda n, pb: [pb.ExprNode(number_lit=pb.NumberLit(type=0))], 0, P,
         "failed to decode the input buffer because it did not contain a Protobuf message according to the data "
         "type of a number literal."),
        (lambda n, pb: [n.ph("a", ndim=1)], 0, ql.ModelingError,
         "the dimensionality of the Placeholder { name: a } must be zero, but is actually 1"),
        (lambda n, pb: [n.unary(9, 5)], 0, P, "the Expression does not contain the id of the operand"),
        (lambda n, pb: [n.ph("a"), n.unary(9, 0)], 1, P,
         "failed to decode the input buffer because it did not contain valid UnaryOp Protobuf message"),
        (lambda n, pb: [n.binary("x"), n.unary(1, 0)], 1, ql.ModelingError,
         "the operand of the unary op contains a decision variable"),
        (lambda n, pb: [n.bin(3, 9, 9)], 0, P, BINARY_TEXT),
        (lambda n, pb: [n.bin(1, 9, 9)], 0, P, "the Expression message does not contain the id of the left hand side"),
        (lambda n, pb: [n.comm(1, 4)], 0, P, "the Expression message contained an invalid operand id"),
        (lambda n, pb: [n.comm(5)], 0, P,
         "failed to decode the input buffer because it did not contain valid CommutativeOp Protobuf message"),
        (lambda n, pb: [pb.ExprNode(reduction_op=pb.ReductionOp(kind=1))], 0, P,
         "the Expression message does not contain the id of the index"),
        (lambda n, pb: [n.ph("a"), pb.ExprNode(reduction_op=pb.ReductionOp(kind=1, index=pb.Index(element_id=0)))], 1,
         P, "failed to decode the input buffer because it did not contain valid Index Protobuf message"),
        (lambda n, pb: [n.int(0), pb.ExprNode(decision_var=pb.DecisionVar(type=0, lower_bound=pb.DecisionVarBound(type=1)))],
         1, P, "the DecisionVar message does not contain the upper bound"),
        (lambda n, pb: [pb.ExprNode(decision_var=pb.DecisionVar(type=2))], 0, P,
         "the DecisionVar message does not contain the lower bound"),
        (lambda n, pb: [n.int(0), pb.ExprNode(decision_var=pb.DecisionVar(
            type=9, lower_bound=pb.DecisionVarBound(type=1), upper_bound=pb.DecisionVarBound(type=1)))], 1, P,
         "failed to decode the input buffer because it did not contain valid DecisionVar Protobuf message"),
        (lambda n, pb: [pb.ExprNode(decision_var=pb.DecisionVar(type=2, lower_bound=pb.DecisionVarBound(type=4, bound_id=7),
                                                                 upper_bound=pb.DecisionVarBound()))], 0, P,
         "failed to decode the input buffer because it did not contain a Protobuf message according to the type "
         "of a decision variable bound."),
        (lambda n, pb: [pb.ExprNode(decision_var=pb.DecisionVar(type=2, lower_bound=pb.DecisionVarBound(type=1, bound_id=7),
                                                                 upper_bound=pb.DecisionVarBound()))], 0, P,
         "the DecisionVarBound message does not contain the id of the bound"),
        (lambda n, pb: [n.int(0), pb.ExprNode(decision_var=pb.DecisionVar(
            type=2, lower_bound=pb.DecisionVarBound(type=2, bound_id=0), upper_bound=pb.DecisionVarBound()))], 1, P,
         "invalid message: the bound is not a placeholder"),
        (lambda n, pb: [n.int(0), pb.ExprNode(decision_var=pb.DecisionVar(
            type=2, lower_bound=pb.DecisionVarBound(type=3, bound_id=0), upper_bound=pb.DecisionVarBound()))], 1, P,
         "invalid message: the bound is not a subscripted placeholder"),
        (lambda n, pb: [pb.ExprNode(element=pb.Element(name="i"))], 0, P, NO_KIND),
        (lambda n, pb: [pb.ExprNode(element=pb.Element(name="i", range=pb.Range(start_id=4)))], 0, P,
         "the Expression message does not contain the id of the start of the range"),
        (lambda n, pb: [n.int(0), pb.ExprNode(element=pb.Element(name="i", range=pb.Range(end_id=4)))], 1, P,
         "the Expression message does not contain the id of the end of the range"),
        (lambda n, pb: [n.int(3), n.int(0), pb.ExprNode(element=pb.Element(name="i", range=pb.Range(start_id=0, end_id=1)))], 2,
         ValueError, "`Range.start` (= 3) is larger than `Range.end` (= 0)"),
        (lambda n, pb: [n.int(0), pb.ExprNode(element=pb.Element(name="i", bound=pb.ElementBound(bound_id=0)))], 1, P,
         "invalid message"),
        (lambda n, pb: [n.ph("a", 1), pb.ExprNode(array_length=pb.ArrayLength(array_id=5))], 1, P,
         "the Expression message does not contain the id of the array"),
        (lambda n, pb: [n.int(0), pb.ExprNode(array_length=pb.ArrayLength(array_id=0))], 1, P, "invalid message"),
        (lambda n, pb: [n.ph("a", 1), pb.ExprNode(array_length=pb.ArrayLength(array_id=0, axis=1))], 1,
         ql.ModelingError, "axis 1 is out of bounds for the axis of the array a"),
        (lambda n, pb: [pb.ExprNode(subscript=pb.Subscript(variable_id=3))], 0, P,
         "Subscript message did not have a valid var id"),
        (lambda n, pb: [n.ph("a", 1), pb.ExprNode(subscript=pb.Subscript(variable_id=0, subscript_ids=[8]))], 1, P,
         "Subscript messsage had an invalid subscript id"),
        (lambda n, pb: [n.ph("a", 1), n.binary("x"), pb.ExprNode(subscript=pb.Subscript(variable_id=0, subscript_ids=[1]))],
         2, ql.ModelingError, "a subscript contains a decision variable"),
        (lambda n, pb: [n.int(1), pb.ExprNode(subscript=pb.Subscript(variable_id=0, subscript_ids=[0]))], 1, P,
         "invalid message"),
        (lambda n, pb: [pb.ExprNode(decision_var=pb.DecisionVar(type=1, shape_ids=[3]))], 0, P,
         "Decision var messsage had an invalid shape element id"),
    ],
)
def test_protobuf_reader_node_errors(pb, n, nodes, root, error, text):
    assert objective_error(pb, nodes(n, pb), root) == (error, text)


def test_protobuf_reader_binary_bounds_and_loose_checks(pb, n):
    # A binary variable's bounds in the message are not read; bounds of another dimension are accepted.
    x = decode_expr(pb, [pb.ExprNode(decision_var=pb.DecisionVar(
        type=1, name="x", lower_bound=pb.DecisionVarBound(type=9, bound_id=7)))], 0)
    assert type(x) is ql.BinaryVar and repr(x) == repr(ql.BinaryVar("x"))
    y = decode_expr(pb, [n.ph("N"), n.ph("M", 2), pb.ExprNode(decision_var=pb.DecisionVar(
        type=2, name="y", shape_ids=[0], lower_bound=pb.DecisionVarBound(type=2, bound_id=1),
        upper_bound=pb.DecisionVarBound(type=1, bound_id=0))), n.int(0),
        pb.ExprNode(subscript=pb.Subscript(variable_id=2, subscript_ids=[3]))], 4)
    assert type(y) is ql.Subscript and str(y) == "y[0]"


def test_protobuf_reader_element_set_type_is_not_read(pb, n):
    # The set bound says "placeholder" but points at an element: the element is the set.
    nodes = [n.ph("a", 2), pb.ExprNode(element=pb.Element(name="i", bound=pb.ElementBound(type=1, bound_id=0))),
             pb.ExprNode(element=pb.Element(name="j", bound=pb.ElementBound(type=1, bound_id=1)))]
    j = decode_expr(pb, nodes, 2)
    assert type(j) is ql.Element and j.ndim == 0
    assert type(j.belong_to) is ql.Element and j.belong_to.name == "i" and j.belong_to.ndim == 1


def test_protobuf_reader_shared_and_cyclic_tables(pb, n):
    # Every node references the previous one twice: 2**60 paths, decoded once per node.
    nodes = [n.ph("a")] + [n.comm(1, k, k) for k in range(60)]
    e = decode_expr(pb, nodes, 60)
    assert type(e) is ql.AddOp and len(e.terms) == 2
    cycle = "failed to decode the input buffer because an expression node refers to itself through its children."
    for cyclic in ([n.unary(1, 0)], [n.comm(1, 1), n.comm(2, 0)],
                   [pb.ExprNode(subscript=pb.Subscript(variable_id=0))],
                   [pb.ExprNode(element=pb.Element(name="i", bound=pb.ElementBound(bound_id=0)))]):
        assert objective_error(pb, cyclic, 0) == (ql.ProtobufDeserializationError, cycle)


def expr_body_error(pb, nodes, root):
    with pytest.raises(Exception) as info:
        decode_expr(pb, nodes, root)
    return type(info.value), str(info.value)


@pytest.mark.parametrize("body_error", [objective_error, expr_body_error])
def test_protobuf_reader_deep_chain_fails_cleanly(pb, n, body_error):
    # As an Expr body the chain is also tried as a condition; the depth limit is still what is reported.
    depth = 1_000_000
    nodes = [n.ph("a")] + [n.unary(1, k) for k in range(depth)]
    assert body_error(pb, nodes, depth) == (
        ql.ProtobufDeserializationError,
        "failed to decode the input buffer because its expression nodes are nested too deeply.",
    )


# ---- constraints, penalty terms and problems ----------------------------------------------------------


@pytest.fixture
def model():
    N = ql.Placeholder("N")
    c = ql.Placeholder("c", ndim=1)
    x = ql.BinaryVar("x", shape=[N])
    y = ql.IntegerVar("y", shape=[N], lower_bound=0, upper_bound=c)
    i = ql.Element("i", belong_to=N)
    j = ql.Element("j", belong_to=(0, N))
    return N, c, x, y, i, j


def test_protobuf_reader_round_trip_objects(model):
    N, c, x, y, i, j = model
    objects = [
        3, 2.5, N, x[0], y[1], ql.sum(i, c[i] * x[i]), ql.prod((i, i != 0), x[i] + 1), c.len_at(0),
        ql.abs(N) ** 2, N % 3, ql.min(N, c[0]), ql.log2(N + 1),
        x[i] <= 1, (N < 1) | (N > 2) & (N != 5), (N == 1) ^ (N >= 3),
        ql.Constraint("one", ql.sum(j, x[j]) == 1),
        ql.Constraint("each", x[i] + y[i] >= c[i], forall=[(i, i > 0)]),
        ql.CustomPenaltyTerm("pen", x[i] * x[j], forall=[i, (j, j != i)]),
    ]
    for obj in objects:
        back = ql.from_protobuf(ql.to_protobuf(obj))
        assert type(back) is type(obj if not isinstance(obj, (int, float)) else ql.NumberLit(obj))
        assert str(back) == str(obj)


def test_protobuf_reader_round_trip_problem(model):
    N, c, x, y, i, j = model
    p = ql.Problem("knapsack", sense=ql.ProblemSense.MAXIMIZE)
    p += ql.sum(i, c[i] * x[i])
    p += ql.Constraint("capacity", ql.sum(i, c[i] * x[i]) <= N)
    p += ql.Constraint("each", x[i] <= y[i], forall=i)
    p += ql.CustomPenaltyTerm("pen", ql.sum(i, x[i]))
    back = ql.from_protobuf(ql.to_protobuf(p))
    assert type(back) is ql.Problem
    assert back._repr_latex_() == p._repr_latex_()
    assert back.name == "knapsack" and back.sense == ql.ProblemSense.MAXIMIZE
    assert list(back.constraints) == ["capacity", "each"]
    assert str(back.constraints["each"]) == str(p.constraints["each"])


def test_protobuf_reader_map_key_and_checks_not_made(pb, model):
    N, c, x, y, i, j = model
    # The constraint is filed under a key other than its name: the key is used, the name kept.
    con = pb.Constraint()
    con.ParseFromString(_body(pb, ql.Constraint("real", x[i] <= 1, forall=i), "constraint"))
    obj = pb.Problem()
    obj.ParseFromString(_body(pb, ql.Problem("p"), "problem"))
    obj.constraints["key"].CopyFrom(con)
    back = ql.from_protobuf(pb.Header(version=1, problem=obj).SerializeToString())
    assert list(back.constraints) == ["key"] and back.constraints["key"].name == "real"
    # A forall list that the expression does not use is accepted; a duplicated one is not.
    con.ClearField("forall_list")
    forall = pb.ForallList()
    forall.ParseFromString(_body(pb, ql.Constraint("f", x[j] <= 1, forall=[j]), "constraint", "forall_list"))
    con.forall_list.CopyFrom(forall)
    loose = ql.from_protobuf(pb.Header(version=1, constraint=con).SerializeToString())
    assert str(loose) == 'Constraint(name="real", expression=x[i] <= 1, forall=[j])'
    forall.indices.append(forall.indices[0])
    con.forall_list.CopyFrom(forall)
    with pytest.raises(ql.ModelingError, match="forall has duplicated indices"):
        ql.from_protobuf(pb.Header(version=1, constraint=con).SerializeToString())
    # A constraint without decision variables is refused by its builder.
    empty = pb.Constraint(sense=1, left=pb.Expr(expr_nodes=[pb.ExprNode(number_lit=pb.NumberLit(type=2))]),
                          right=pb.Expr(expr_nodes=[pb.ExprNode(number_lit=pb.NumberLit(type=2))]))
    with pytest.raises(ql.ModelingError, match="Constraint expression does not contain a decision variable"):
        ql.from_protobuf(pb.Header(version=1, constraint=empty).SerializeToString())


def _body(pb, obj, field, inner=None):
    h = pb.Header()
    h.ParseFromString(ql.to_protobuf(obj))
    msg = getattr(h, field)
    return (getattr(msg, inner) if inner else msg).SerializeToString()


def test_protobuf_reader_deep_chain_in_small_thread(pb, n):
    nodes = [n.ph("a")] + [n.unary(1, k) for k in range(20_000)]

    def work():
        assert objective_error(pb, nodes, 20_000) == (
            ql.ProtobufDeserializationError,
            "failed to decode the input buffer because its expression nodes are nested too deeply.",
        )

    run_in_small_stack(work)


# ---- messages sent in several occurrences ---------------------------------------------------------------


def _ld(number, payload):
    """A length-delimited field of any length."""
    out, n = bytearray([number << 3 | 2]), len(payload)
    while n >= 0x80:
        out.append(n & 0x7F | 0x80)
        n >>= 7
    return bytes(out) + bytes([n]) + payload


def _pieces(table):
    """An Expr or ForallList as two occurrences: the nodes split between them, the indices (if any) in
    the second, and (if the root id is not 0) a wrong root id in the first that the second overrides."""
    nodes, k = list(table.expr_nodes), len(table.expr_nodes) // 2
    first, second = type(table)(), type(table)()
    first.expr_nodes.extend(nodes[:k])
    second.expr_nodes.extend(nodes[k:])
    if hasattr(table, "indices"):
        second.indices.extend(table.indices)
    elif table.root_id:
        first.root_id, second.root_id = len(nodes) + 7, table.root_id
    return [first.SerializeToString(), second.SerializeToString()]


def _split(message, path):
    """The bytes of `message` with the singular message field at `path` sent in occurrences."""
    head, rest = path[0], path[1:]
    outer = type(message)()
    outer.CopyFrom(message)
    outer.ClearField(head)
    inner = getattr(message, head)
    pieces = [_split(inner, rest)] if rest else _pieces(inner)
    number = message.DESCRIPTOR.fields_by_name[head].number
    return outer.SerializeToString() + b"".join(_ld(number, p) for p in pieces)


def _problem(objective):
    p = ql.Problem("p")
    p += objective
    return p


@pytest.mark.parametrize(
    "make, path",
    [
        (lambda N, c, x, y, i, j: ql.sum(i, c[i] * x[i]) + N, ["expr"]),
        (lambda N, c, x, y, i, j: (N < 1) | (N > 2), ["expr"]),
        (lambda N, c, x, y, i, j: ql.Constraint("each", x[i] + y[i] >= c[i], forall=[(i, i > 0)]), ["constraint", "left"]),
        (lambda N, c, x, y, i, j: ql.Constraint("each", x[i] + y[i] >= c[i], forall=[(i, i > 0)]), ["constraint", "right"]),
        (lambda N, c, x, y, i, j: ql.Constraint("each", x[i] + y[i] >= c[i], forall=[(i, i > 0)]),
         ["constraint", "forall_list"]),
        (lambda N, c, x, y, i, j: ql.CustomPenaltyTerm("pen", x[i] * x[j], forall=[i, (j, j != i)]),
         ["custom_penalty_term", "term"]),
        (lambda N, c, x, y, i, j: ql.CustomPenaltyTerm("pen", x[i] * x[j], forall=[i, (j, j != i)]),
         ["custom_penalty_term", "forall_list"]),
        (lambda N, c, x, y, i, j: _problem(ql.sum(i, c[i] * x[i])), ["problem", "objective_function"]),
    ],
)
def test_protobuf_reader_merged_occurrences(pb, model, make, path):
    # A singular message field that occurs more than once is one merged message: its node tables are
    # joined in order and its last root id wins.
    obj = make(*model)
    whole = ql.to_protobuf(obj)
    header = pb.Header()
    header.ParseFromString(whole)
    split = _split(header, path)
    assert split != whole
    back = ql.from_protobuf(split)
    assert type(back) is type(obj)
    assert back._repr_latex_() == obj._repr_latex_()


def test_protobuf_reader_replaced_body_keeps_last_occurrences(pb, n):
    # Another member of the body replaces the one before; the same member again merges anew.
    a = pb.Expr(root_id=0, expr_nodes=[n.ph("a")]).SerializeToString()
    b = pb.Expr(root_id=0, expr_nodes=[n.ph("b")]).SerializeToString()
    c = pb.Expr(root_id=1, expr_nodes=[n.ph("c")]).SerializeToString()
    d = pb.Expr(expr_nodes=[n.ph("d")]).SerializeToString()
    constraint = pb.Constraint(sense=1).SerializeToString()
    raw = b"\x10\x01" + _ld(6, a) + _ld(6, b) + _ld(4, constraint) + _ld(6, c) + _ld(6, d)
    assert str(ql.from_protobuf(raw)) == "d"
    assert str(ql.from_protobuf(b"\x10\x01" + _ld(6, a) + _ld(6, b))) == "a"
