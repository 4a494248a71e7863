"""Records that many others hold (a bound, a set, a measured array, a reduction's index) are shared,
never copied per holder."""
import ctypes
import ctypes.util
import gc

import pytest

import quenlith as ql

# One placeholder or element with a long name held by many records: a copy of the name per holder
# would take COUNT * NAME_LENGTH = 200 MB; shared, the whole lot takes a few megabytes.
NAME_LENGTH = 100_000
COUNT = 2_000
LIMIT = 20_000_000  # bytes of resident-set growth allowed, a tenth of what copies would take


def resident():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


def release_free_memory():
    """Hands memory freed earlier (by other tests) back to the system, so that reusing it cannot hide
    growth; the C library keeps freed blocks otherwise."""
    gc.collect()
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    if hasattr(libc, "malloc_trim"):
        libc.malloc_trim(0)


def growth(make):
    release_free_memory()
    before = resident()
    kept = make()
    grown = resident() - before
    del kept
    gc.collect()
    return grown


class Table:
    """A message of one long-named placeholder (node 0) and COUNT nodes that each hold it."""

    def __init__(self, pb):
        self.pb = pb
        self.nodes = [
            pb.ExprNode(placeholder=pb.Placeholder(name="c" * NAME_LENGTH, ndim=1)),
            pb.ExprNode(number_lit=pb.NumberLit(type=2, value=1)),
            pb.ExprNode(number_lit=pb.NumberLit(type=2, value=0)),
        ]
        self.terms = []

    def add(self, node):
        self.nodes.append(node)
        return len(self.nodes) - 1

    def term(self, node):
        self.terms.append(self.add(node))

    def bytes(self):
        pb = self.pb
        root = self.add(pb.ExprNode(commutative_op=pb.CommutativeOp(kind=1, term_ids=self.terms)))
        return pb.Header(version=1, expr=pb.Expr(root_id=root, expr_nodes=self.nodes)).SerializeToString()


def bounded_variables(t, k):
    pb = t.pb
    var = t.add(pb.ExprNode(decision_var=pb.DecisionVar(
        type=2, name=f"y{k}", shape_ids=[1],
        lower_bound=pb.DecisionVarBound(type=2, bound_id=0), upper_bound=pb.DecisionVarBound(type=2, bound_id=0))))
    t.term(pb.ExprNode(subscript=pb.Subscript(ndim=0, type=3, variable_id=var, subscript_ids=[2])))


def elements_in_the_set(t, k):
    pb = t.pb
    t.term(pb.ExprNode(element=pb.Element(name=f"e{k}", bound=pb.ElementBound(type=1, bound_id=0))))


def lengths_of_the_array(t, k):
    pb = t.pb
    t.term(pb.ExprNode(array_length=pb.ArrayLength(type=1, array_id=0, axis=0)))


def sums_over_one_element(t, k):
    pb = t.pb
    if k == 0:  # a scalar element with a long name of its own, in the set of node 0
        t.element = t.add(pb.ExprNode(element=pb.Element(name="e" * NAME_LENGTH, bound=pb.ElementBound(type=1, bound_id=0))))
    t.term(pb.ExprNode(reduction_op=pb.ReductionOp(kind=1, index=pb.Index(element_id=t.element), operand_id=t.element)))


@pytest.mark.parametrize("holder", [bounded_variables, elements_in_the_set, lengths_of_the_array, sums_over_one_element])
def test_protobuf_reader_long_name_held_many_times(pb, holder):
    t = Table(pb)
    for k in range(COUNT):
        holder(t, k)
    data = t.bytes()
    assert len(data) < 3 * NAME_LENGTH  # each name is written once
    decoded = []
    grown = growth(lambda: decoded.append(ql.from_protobuf(data)) or decoded)
    assert grown < LIMIT, f"decoding grew the process by {grown / 1e6:.0f} MB"
    assert len(decoded[0].terms) == COUNT


@pytest.mark.parametrize(
    "make",
    [
        lambda c, k: ql.IntegerVar(f"y{k}", shape=[1], lower_bound=0, upper_bound=c),
        lambda c, k: ql.ContinuousVar(f"y{k}", shape=[c.len_at(0)], lower_bound=c, upper_bound=c),
        lambda c, k: ql.Element(f"e{k}", belong_to=c),
        lambda c, k: c.len_at(0),
        lambda c, k: ql.ArrayLength(c, 0),
    ],
    ids=["upper-bound", "shape-and-bounds", "set", "len_at", "ArrayLength"],
)
def test_records_built_in_python_share_the_placeholder(make):
    c = ql.Placeholder("c" * NAME_LENGTH, ndim=1)
    grown = growth(lambda: [make(c, k) for k in range(COUNT)])
    assert grown < LIMIT, f"building grew the process by {grown / 1e6:.0f} MB"


@pytest.mark.parametrize(
    "ndim, make",
    [
        (0, lambda e, x, k: ql.sum(e, e)),
        (0, lambda e, x, k: ql.prod([(e, e != k), e], e)),
        (0, lambda e, x, k: ql.Constraint(f"c{k}", x[e] <= 1, forall=e)),
        (1, lambda e, x, k: ql.Element(f"f{k}", belong_to=e)),
        (1, lambda e, x, k: e.len_at(0)),
        (1, lambda e, x, k: ql.ArrayLength(e, 0)),
        (1, lambda e, x, k: e[k]),
    ],
    ids=["sum", "prod", "forall", "set", "len_at", "ArrayLength", "subscript"],
)
def test_records_built_in_python_share_the_element(ndim, make):
    # The element has ndim dimensions left: its set has one more.
    e = ql.Element("e" * NAME_LENGTH, belong_to=ql.Placeholder("c", ndim=ndim + 1))
    x = ql.BinaryVar("x", shape=[ql.Placeholder("N")])
    grown = growth(lambda: [make(e, x, k) for k in range(COUNT)])
    assert grown < LIMIT, f"building grew the process by {grown / 1e6:.0f} MB"


def _model(c, d, e):
    """A variable with shape, bounds and a sum over a set, the placeholder of each part given apart."""
    y = ql.IntegerVar("y", shape=[c.len_at(0)], lower_bound=d, upper_bound=e)
    i = ql.Element("i", belong_to=d)
    return y, i


def without_ids(pb, data):
    """The bytes with every random serialisation id cleared (each message carries a fresh one)."""

    def clear(message):
        for field, value in message.ListFields():
            if field.name == "id" and isinstance(value, str):
                message.ClearField("id")
            elif field.type == field.TYPE_MESSAGE:
                if hasattr(value, "ListFields"):
                    items = [value]
                elif hasattr(value, "values"):
                    items = list(value.values())
                else:
                    items = list(value)
                for item in items:
                    if hasattr(item, "ListFields"):
                        clear(item)

    header = pb.Header()
    header.ParseFromString(data)
    clear(header)
    return header.SerializeToString(deterministic=True)


C = "Placeholder(name='c', ndim=1)"
Y = f"IntegerVar(name='y', shape=[ArrayLength(array={C}, axis=0)], lower_bound={C}, upper_bound={C})"
I = f"Element(name='i', belong_to={C})"
LEN = f"ArrayLength(array={C}, axis=0)"


@pytest.mark.parametrize(
    "build, text",
    [
        (lambda y, i: y[0], f"{Y}[NumberLit(value=0)]"),
        (lambda y, i: i, I),
        (lambda y, i: y.shape[0], LEN),
        (lambda y, i: ql.sum(i, y[i]), f"sum({I}, {Y}[{I}])"),
        (lambda y, i: ql.sum(i, y[i]).index, I),
        (lambda y, i: ql.from_protobuf(ql.to_protobuf(ql.sum(i, y[i]))).index, I),
        (lambda y, i: ql.prod((i, i != 0), y[i] + y.shape[0]), None),
        (lambda y, i: ql.Constraint("each", y[i] <= y.shape[0], forall=i), None),
        (lambda y, i: ql.Constraint("all", y[i] >= 0, forall=[(i, i != 0)]).forall[0][0], I),
    ],
)
def test_shared_placeholder_prints_compares_and_round_trips(pb, build, text):
    c = ql.Placeholder("c", ndim=1)
    shared = build(*_model(c, c, c))
    # The same model with a separate, equal placeholder in every place.
    apart = build(*_model(ql.Placeholder("c", ndim=1), ql.Placeholder("c", ndim=1), ql.Placeholder("c", ndim=1)))
    if text is not None:
        assert repr(shared) == text
    assert repr(shared) == repr(apart) and str(shared) == str(apart)
    assert ql.is_same(shared, apart)
    data = ql.to_protobuf(shared)
    assert without_ids(pb, data) == without_ids(pb, ql.to_protobuf(apart))
    back = ql.from_protobuf(data)
    assert repr(back) == repr(shared)
    assert ql.is_same(back, shared)
    assert without_ids(pb, ql.to_protobuf(back)) == without_ids(pb, data)


@pytest.mark.parametrize(
    "get",
    [
        lambda y, i: y.lower_bound,
        lambda y, i: y.upper_bound,
        lambda y, i: i.belong_to,
        lambda y, i: y.shape[0].array,
        lambda y, i: ql.from_protobuf(ql.to_protobuf(y[0])).variable.upper_bound,
        lambda y, i: ql.from_protobuf(ql.to_protobuf(i)).belong_to,
        lambda y, i: ql.from_protobuf(ql.to_protobuf(y.shape[0])).array,
    ],
)
def test_shared_placeholder_getters(get):
    c = ql.Placeholder("c", ndim=1, latex=r"\gamma", description="costs")
    got = get(*_model(c, c, c))
    assert type(got) is ql.Placeholder
    assert got.name == "c" and got.ndim == 1
    assert ql.is_same(got, ql.Placeholder("c", ndim=1))
