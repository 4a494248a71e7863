"""to_protobuf: bytes checked field by field with the official protobuf package."""
import re
import struct

import pytest

import quenlith as ql

UUID4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")


def header_of(pb, obj):
    h = pb.Header()
    h.ParseFromString(ql.to_protobuf(obj))
    assert h.version == 1
    return h


def expr_of(pb, obj):
    h = header_of(pb, obj)
    assert h.WhichOneof("body") == "expr"
    return h.expr


def bits(f):
    return struct.unpack("<Q", struct.pack("<d", f))[0]


def int_lit(pb, v):
    return pb.ExprNode(number_lit=pb.NumberLit(type=2, value=v % 2**64))


def float_lit(pb, v):
    return pb.ExprNode(number_lit=pb.NumberLit(type=1, value=bits(v)))


@pytest.mark.parametrize(
    "value, node",
    [
        (5, lambda pb: int_lit(pb, 5)),
        (True, lambda pb: int_lit(pb, 1)),
        (-1, lambda pb: int_lit(pb, -1)),
        (0, lambda pb: int_lit(pb, 0)),
        (1.5, lambda pb: float_lit(pb, 1.5)),
        (0.0, lambda pb: pb.ExprNode(number_lit=pb.NumberLit(type=1))),
        (-0.0, lambda pb: pb.ExprNode(number_lit=pb.NumberLit(type=1, value=1 << 63))),
    ],
)
def test_protobuf_writer_number_literals(pb, value, node):
    e = expr_of(pb, value)
    assert list(e.expr_nodes) == [node(pb)]
    assert e.root_id == 0


def test_protobuf_writer_wire_details():
    # -1 takes a ten-byte varint; 0 and 0.0 carry only their type; the root id 0 is not on the wire.
    minus_one = ql.to_protobuf(-1)
    assert b"\x10" + b"\xff" * 9 + b"\x01" in minus_one
    zero = ql.to_protobuf(0)
    assert zero.endswith(b"\x1a\x04\x0a\x02\x08\x02")
    assert ql.to_protobuf(0.0).endswith(b"\x1a\x04\x0a\x02\x08\x01")


def test_protobuf_writer_shared_node(pb):
    x = ql.BinaryVar("x")
    e = expr_of(pb, x + x)
    assert list(e.expr_nodes) == [
        pb.ExprNode(decision_var=pb.DecisionVar(type=1, name="x")),
        pb.ExprNode(commutative_op=pb.CommutativeOp(kind=1, term_ids=[0, 0])),
    ]
    assert e.root_id == 1


def test_protobuf_writer_texts_are_not_written(pb):
    a = ql.Placeholder("a", description="first", latex=r"\alpha")
    b = ql.Placeholder("a", description="second")
    e = expr_of(pb, a + b)
    assert list(e.expr_nodes) == [
        pb.ExprNode(placeholder=pb.Placeholder(name="a")),
        pb.ExprNode(commutative_op=pb.CommutativeOp(kind=1, term_ids=[0, 0])),
    ]


@pytest.mark.parametrize("other_literal, literal_nodes", [(1, 1), (1.0, 2)])
def test_protobuf_writer_literal_identity(pb, other_literal, literal_nodes):
    x = ql.ContinuousVar("x", lower_bound=0, upper_bound=5)
    y = ql.ContinuousVar("y", lower_bound=0, upper_bound=5)
    e = expr_of(pb, (x + 1) * (y + other_literal))
    literals = [n for n in e.expr_nodes if n.WhichOneof("kind") == "number_lit" and n.number_lit.value in (1, bits(1.0))]
    assert len(literals) == literal_nodes


def test_protobuf_writer_decision_var_bounds(pb):
    N = ql.Placeholder("N")
    ub = ql.Placeholder("ub", ndim=1)
    b = ql.BinaryVar("b", shape=[N])
    x = ql.IntegerVar("x", shape=[N], lower_bound=-2, upper_bound=ub)
    e = expr_of(pb, b[0])
    var = e.expr_nodes[1].decision_var
    assert not var.HasField("lower_bound") and not var.HasField("upper_bound")
    e = expr_of(pb, x[0])
    nodes = list(e.expr_nodes)
    assert nodes == [
        pb.ExprNode(placeholder=pb.Placeholder(name="N")),
        int_lit(pb, -2),
        pb.ExprNode(placeholder=pb.Placeholder(name="ub", ndim=1)),
        pb.ExprNode(
            decision_var=pb.DecisionVar(
                type=2,
                name="x",
                shape_ids=[0],
                lower_bound=pb.DecisionVarBound(type=1, bound_id=1),
                upper_bound=pb.DecisionVarBound(type=2, bound_id=2),
            )
        ),
        int_lit(pb, 0),
        pb.ExprNode(subscript=pb.Subscript(type=3, variable_id=3, subscript_ids=[4])),
    ]
    assert e.root_id == 5


def test_protobuf_writer_condition_with_element(pb):
    N = ql.Placeholder("N")
    x = ql.BinaryVar("x", shape=[N])
    i = ql.Element("i", belong_to=N)
    e = expr_of(pb, x[i] <= 1)
    assert list(e.expr_nodes) == [
        pb.ExprNode(placeholder=pb.Placeholder(name="N")),
        pb.ExprNode(decision_var=pb.DecisionVar(type=1, name="x", shape_ids=[0])),
        int_lit(pb, 0),
        pb.ExprNode(element=pb.Element(name="i", range=pb.Range(start_id=2, end_id=0))),
        pb.ExprNode(subscript=pb.Subscript(type=3, variable_id=1, subscript_ids=[3])),
        int_lit(pb, 1),
        pb.ExprNode(binary_op=pb.BinaryOp(kind=6, left_id=4, right_id=5)),
    ]
    assert e.root_id == 6
    # A range starting at 0 still carries a present (empty) message for its start.
    assert e.expr_nodes[3].element.HasField("range")


@pytest.mark.parametrize(
    "build, kind, root",
    [
        (lambda N, M: N == M, "binary_op", 3),
        (lambda N, M: N != M, "binary_op", 4),
        (lambda N, M: N < M, "binary_op", 5),
        (lambda N, M: N <= M, "binary_op", 6),
        (lambda N, M: N > M, "binary_op", 7),
        (lambda N, M: N >= M, "binary_op", 8),
        (lambda N, M: (N < M) & (N > 1), "commutative_op", 5),
        (lambda N, M: (N < M) | (N > 1), "commutative_op", 6),
        (lambda N, M: (N < M) ^ (N > 1), "commutative_op", 7),
        (lambda N, M: N ** M, "binary_op", 1),
        (lambda N, M: N % M, "binary_op", 2),
        (lambda N, M: N + M, "commutative_op", 1),
        (lambda N, M: N * M, "commutative_op", 2),
        (lambda N, M: ql.min(N, M), "commutative_op", 3),
        (lambda N, M: ql.max(N, M), "commutative_op", 4),
        (lambda N, M: ql.abs(N), "unary_op", 1),
        (lambda N, M: ql.ceil(N), "unary_op", 2),
        (lambda N, M: ql.floor(N), "unary_op", 3),
        (lambda N, M: ql.log2(N), "unary_op", 4),
        (lambda N, M: ql.log10(N), "unary_op", 5),
        (lambda N, M: ql.ln(N), "unary_op", 6),
    ],
)
def test_protobuf_writer_kinds(pb, build, kind, root):
    N, M = ql.Placeholder("N"), ql.Placeholder("M")
    e = expr_of(pb, build(N, M))
    node = e.expr_nodes[e.root_id]
    assert node.WhichOneof("kind") == kind
    assert getattr(node, kind).kind == root
    assert e.root_id == len(e.expr_nodes) - 1


def test_protobuf_writer_reduction_and_array_length(pb):
    a = ql.Placeholder("a", ndim=2)
    n = a.len_at(0)
    i = ql.Element("i", belong_to=n)
    j = ql.Element("j", belong_to=a.len_at(1))
    s = ql.sum(i, ql.sum((j, j != i), a[i, j]))
    e = expr_of(pb, s)
    nodes = list(e.expr_nodes)
    outer = nodes[e.root_id].reduction_op
    assert outer.kind == 1 and not outer.index.HasField("condition_id")
    assert nodes[outer.index.element_id].element.name == "i"
    inner = nodes[outer.operand_id].reduction_op
    assert inner.index.HasField("condition_id")
    assert nodes[inner.index.condition_id].binary_op.kind == 4
    lengths = [x.array_length for x in nodes if x.WhichOneof("kind") == "array_length"]
    assert [(x.type, x.axis) for x in lengths] == [(1, 0), (1, 1)]
    # Children always come before their parents.
    assert e.root_id == len(nodes) - 1


def test_protobuf_writer_element_sets(pb):
    a = ql.Placeholder("a", ndim=3)
    i = ql.Element("i", belong_to=a)
    j = ql.Element("j", belong_to=i)
    k = ql.Element("k", belong_to=a[0])
    l = ql.Element("l", belong_to=i[0])
    types = {}
    for obj in (i[0, 0], j[0], k[0], l):
        e = expr_of(pb, obj)
        for node in e.expr_nodes:
            if node.WhichOneof("kind") == "element":
                assert node.element.WhichOneof("belong_to") == "bound"
                types[node.element.name] = node.element.bound.type
    assert types == {"i": 1, "j": 2, "k": 3, "l": 4}


def test_protobuf_writer_sum_rewrite(pb):
    x, y = ql.IntegerVar("x", lower_bound=0, upper_bound=3), ql.IntegerVar("y", lower_bound=0, upper_bound=3)
    a = x + 1
    a.set_latex("A")
    e = expr_of(pb, a + y + 2)
    root = e.expr_nodes[e.root_id].commutative_op
    names = [e.expr_nodes[t] for t in root.term_ids]
    assert root.kind == 1
    assert [n.decision_var.name for n in names[:2]] == ["x", "y"]
    assert names[2] == int_lit(pb, 3)


@pytest.mark.parametrize(
    "build, expected",
    [
        # [x**2, y] with y carrying a text: unchanged
        (lambda x, y, z, w: x**2 * y, ["pow x 2", "y"]),
        # [x**2, x**3, y] with the first power carrying a text: merged once
        (lambda x, y, z, w: _latex(x**2, "P") * x**3 * y, ["pow x 5", "y"]),
        # [3, y, m] with m = [2, z, w] carrying a text: coefficient moved, last term first
        (lambda x, y, z, w: 3 * y * _latex(2 * z * w, "M"), ["6", "y", "w", "z"]),
    ],
)
def test_protobuf_writer_product_rewrite(pb, build, expected):
    x = ql.IntegerVar("x", lower_bound=0, upper_bound=3)
    y = ql.IntegerVar("y", lower_bound=0, upper_bound=3)
    y.set_latex("Y")
    z = ql.IntegerVar("z", lower_bound=0, upper_bound=3)
    w = ql.IntegerVar("w", lower_bound=0, upper_bound=3)
    e = expr_of(pb, build(x, y, z, w))
    nodes = list(e.expr_nodes)
    root = nodes[e.root_id].commutative_op
    assert root.kind == 2
    assert [describe(nodes, t) for t in root.term_ids] == expected


def _latex(e, text):
    e.set_latex(text)
    return e


def describe(nodes, i):
    n = nodes[i]
    kind = n.WhichOneof("kind")
    if kind == "decision_var":
        return n.decision_var.name
    if kind == "number_lit":
        return str(n.number_lit.value)
    if kind == "binary_op":
        return f"pow {describe(nodes, n.binary_op.left_id)} {describe(nodes, n.binary_op.right_id)}"
    return kind


def test_protobuf_writer_rewrite_to_one_term(pb):
    # A sum whose rewrite leaves one term is written as that term.
    x = ql.IntegerVar("x", lower_bound=0, upper_bound=3)
    a = x + 1
    a.set_latex("A")
    e = expr_of(pb, a + (-1))
    assert list(e.expr_nodes) == [
        int_lit(pb, 0),
        int_lit(pb, 3),
        pb.ExprNode(
            decision_var=pb.DecisionVar(
                type=2,
                name="x",
                lower_bound=pb.DecisionVarBound(type=1, bound_id=0),
                upper_bound=pb.DecisionVarBound(type=1, bound_id=1),
            )
        ),
    ]
    assert e.root_id == 2


def test_protobuf_writer_ids_are_fresh_uuid4(pb):
    N = ql.Placeholder("N")
    first, second = header_of(pb, N), header_of(pb, N)
    for h in (first, second):
        assert UUID4.match(h.id) and UUID4.match(h.expr.id)
    assert first.id != second.id and first.expr.id != second.expr.id
    assert first.expr.expr_nodes == second.expr.expr_nodes


def repeated_products(count):
    # The placeholders come first, so m is the newest child of every product; then the products twice,
    # the second time from new objects. Nodes: the placeholders, m, the products, the sum.
    ps = [ql.Placeholder(f"p{k}") for k in range(count)]
    e = ps[0]
    for p in ps[1:]:
        e = e + p
    for _ in range(2):
        m = ql.Placeholder("m")
        for k in range(count):
            e = e + ql.Placeholder(f"p{k}") * m
    return e, count + 1 + count + 1


def repeated_subscripts(count):
    # Nodes: the literals 0 .. count - 1, the shape literal, c, x, then c[k], x[k] and c[k] * x[k] per k,
    # and the sum.
    c = ql.Placeholder("c", ndim=1)
    x = ql.BinaryVar("x", shape=[count])
    e = 0
    for _ in range(2):
        for k in range(count):
            e = e + c[k] * x[k]
    return e, count + 3 + 3 * count + 1


# Small and large integers, negative ones, and floats equal in value to an integer (1 and 1.0, 0 and -0.0
# are two nodes each).
LITERALS = [0, 1, 5, 2**20 - 1, 2**20, 2**40, -3, 1.0, 0.5, -0.0]


def repeated_literals(count):
    # Nodes: q, then each literal and its subscript, and the sum.
    q = ql.Placeholder("q", ndim=1)
    e = 0
    for _ in range(2):
        for v in LITERALS[:count]:
            e = e + q[v]
    return e, 1 + 2 * count + 1


@pytest.mark.parametrize(
    "build, count",
    [
        (repeated_products, 3),
        (repeated_products, 40),
        (repeated_subscripts, 3),
        (repeated_subscripts, 40),
        (repeated_literals, len(LITERALS)),
    ],
)
def test_protobuf_writer_equal_nodes_built_apart(pb, build, count):
    # Equal subtrees made of different objects are one node each, however many parents share a child;
    # the second half of the sum refers to the same nodes as the first.
    e, expected = build(count)
    nodes = list(expr_of(pb, e).expr_nodes)
    assert len(nodes) == expected
    assert len({n.SerializeToString() for n in nodes}) == len(nodes)
    terms = list(nodes[-1].commutative_op.term_ids)
    assert terms[-count:] == terms[-2 * count : -count]


def test_protobuf_writer_deep_tree(pb):
    # A tree far deeper than any recursion limit is written as a flat table.
    e = ql.Placeholder("N")
    for _ in range(100_000):
        e = ql.abs(e)
    body = expr_of(pb, e)
    assert len(body.expr_nodes) == 100_001
    assert body.expr_nodes[-1] == pb.ExprNode(unary_op=pb.UnaryOp(kind=1, operand_id=99_999))


@pytest.mark.parametrize(
    "value, reasons",
    [
        (
            "a",
            [
                "TypeError: 'str' object cannot be converted to 'Problem'",
                "TypeError: 'str' object cannot be converted to 'Constraint'",
                "TypeError: 'str' object cannot be converted to 'CustomPenaltyTerm'",
                "TypeError: failed to convert into expression.",
                "TypeError: failed to convert into a conditional expression.",
            ],
        ),
        (
            ql.Placeholder("p", ndim=1),
            [
                "TypeError: 'quenlith.Placeholder' object cannot be converted to 'Problem'",
                "TypeError: 'quenlith.Placeholder' object cannot be converted to 'Constraint'",
                "TypeError: 'quenlith.Placeholder' object cannot be converted to 'CustomPenaltyTerm'",
                "TypeError: failed to convert into expression.",
                "TypeError: failed to convert into a conditional expression.",
            ],
        ),
    ],
)
def test_protobuf_writer_refuses(value, reasons):
    kinds = ["Problem", "Constraint", "CustomPenaltyTerm", "Expression", "ConditionalExpr"]
    expected = "argument 'obj': failed to extract enum SerializableObject ('" + " | ".join(kinds) + "')"
    for kind, reason in zip(kinds, reasons):
        expected += f"\n- variant {kind} ({kind}): {reason}"
    with pytest.raises(TypeError) as info:
        ql.to_protobuf(value)
    assert str(info.value) == expected


def test_protobuf_writer_signature():
    assert ql.to_protobuf.__text_signature__ == "(obj)"


def test_protobuf_writer_constraint_example(pb):
    N = ql.Placeholder("N")
    x = ql.BinaryVar("x", shape=[N])
    i = ql.Element("i", belong_to=N)
    h = header_of(pb, ql.Constraint("c", x[i] <= 1, forall=[i]))
    assert h.WhichOneof("body") == "constraint"
    c = h.constraint
    assert c.name == "c" and c.sense == 2 and UUID4.match(c.id)
    assert list(c.left.expr_nodes) == [
        pb.ExprNode(placeholder=pb.Placeholder(name="N")),
        pb.ExprNode(decision_var=pb.DecisionVar(type=1, name="x", shape_ids=[0])),
        int_lit(pb, 0),
        pb.ExprNode(element=pb.Element(name="i", range=pb.Range(start_id=2, end_id=0))),
        pb.ExprNode(subscript=pb.Subscript(type=3, variable_id=1, subscript_ids=[3])),
    ]
    assert c.left.root_id == 4
    assert list(c.right.expr_nodes) == [int_lit(pb, 1)] and c.right.root_id == 0
    assert list(c.forall_list.expr_nodes) == [
        int_lit(pb, 0),
        pb.ExprNode(placeholder=pb.Placeholder(name="N")),
        pb.ExprNode(element=pb.Element(name="i", range=pb.Range(start_id=0, end_id=1))),
    ]
    assert list(c.forall_list.indices) == [pb.Index(element_id=2)]
    assert not c.forall_list.indices[0].HasField("condition_id")


def test_protobuf_writer_forall_condition_and_empty_list(pb):
    N = ql.Placeholder("N")
    x = ql.BinaryVar("x", shape=[N])
    i = ql.Element("i", belong_to=N)
    c = header_of(pb, ql.Constraint("c", x[i] <= 1, forall=[(i, i != 0)])).constraint
    index = c.forall_list.indices[0]
    assert index.HasField("condition_id")
    assert c.forall_list.expr_nodes[index.condition_id].binary_op.kind == 4
    empty = header_of(pb, ql.Constraint("all", ql.sum(i, x[i]) == 1)).constraint
    assert empty.HasField("forall_list") and len(empty.forall_list.indices) == 0
    assert len(empty.forall_list.expr_nodes) == 0
    # An empty forall list is still present on the wire as a zero-length message.
    assert b"\x32\x00" in ql.to_protobuf(ql.Constraint("all", ql.sum(i, x[i]) == 1))


def test_protobuf_writer_penalty_and_problem(pb):
    N = ql.Placeholder("N")
    x = ql.BinaryVar("x", shape=[N])
    i = ql.Element("i", belong_to=N)
    t = header_of(pb, ql.CustomPenaltyTerm("pen", x[i], forall=i)).custom_penalty_term
    assert t.name == "pen" and t.term.expr_nodes[t.term.root_id].WhichOneof("kind") == "subscript"
    assert len(t.forall_list.indices) == 1
    empty = header_of(pb, ql.Problem("empty")).problem
    assert empty.name == "empty" and empty.sense == 1
    assert list(empty.objective_function.expr_nodes) == [int_lit(pb, 0)]
    assert len(empty.constraints) == 0 and len(empty.custom_penalty_terms) == 0
    p = ql.Problem("p", sense=ql.ProblemSense.MAXIMIZE)
    p += ql.sum(i, x[i])
    p += ql.Constraint("b", x[i] <= 1, forall=i)
    p += ql.Constraint("a", ql.sum(i, x[i]) >= 1)
    p += ql.CustomPenaltyTerm("q", ql.sum(i, x[i]))
    body = header_of(pb, p).problem
    assert body.sense == 2
    assert sorted(body.constraints) == ["a", "b"] and list(body.custom_penalty_terms) == ["q"]
    assert body.constraints["a"].sense == 3 and body.constraints["b"].name == "b"
    # Entries come in name order: equal problems give equal bytes apart from their ids.
    raw = ql.to_protobuf(p)
    assert raw.index(b"\x0a\x01a") < raw.index(b"\x0a\x01b")


def test_protobuf_writer_tables_stand_alone(pb):
    # Each table of a problem is the table of its part written alone, whatever came before it: here a
    # big objective (many hashed nodes, integers far apart), then small constraints and a penalty.
    N = ql.Placeholder("N")
    c = ql.Placeholder("c", ndim=1)
    x = ql.BinaryVar("x", shape=[N])
    i = ql.Element("i", belong_to=N)
    objective = 0
    for k in range(3000):
        objective = objective + c[k * 997] * x[k] * 0.5
    p = ql.Problem("p")
    p += objective
    parts = {f"r{r}": ql.Constraint(f"r{r}", x[i] * (r + 1) + c[r] <= N, forall=[(i, i != r)]) for r in range(3)}
    for part in parts.values():
        p += part
    penalty = ql.CustomPenaltyTerm("q", ql.sum(i, x[i] * 2.5) + 1)
    p += penalty
    body = header_of(pb, p).problem
    assert list(body.objective_function.expr_nodes) == list(expr_of(pb, objective).expr_nodes)
    for name, part in parts.items():
        alone = header_of(pb, part).constraint
        inside = body.constraints[name]
        for side in ("left", "right"):
            assert list(getattr(inside, side).expr_nodes) == list(getattr(alone, side).expr_nodes)
        assert inside.forall_list == alone.forall_list
    alone = header_of(pb, penalty).custom_penalty_term
    inside = body.custom_penalty_terms["q"]
    assert list(inside.term.expr_nodes) == list(alone.term.expr_nodes) and inside.forall_list == alone.forall_list
