"""No crash and no lost exception: finalisers during getters, small thread stacks, NUL bytes in
messages, interrupts inside conversions."""

import gc

import pytest

import quenlith as ql
from fuzz_support import load_fuzzer
from stack_support import run_in_small_stack

# ---- getters keep what they read alive ------------------------------------------------------------

a, b = ql.Placeholder("a"), ql.Placeholder("b")
i = ql.Element("i", belong_to=3)
P = ql.Placeholder("P", ndim=3)
X = ql.BinaryVar("X", shape=[2, 3, 4])

GETTERS = [
    ("AndOp.terms", lambda: (i != 1) & (i != 2), "terms"),
    ("OrOp.terms", lambda: (i != 1) | (i != 2), "terms"),
    ("XorOp.terms", lambda: (i != 1) ^ (i != 2), "terms"),
    ("AddOp.terms", lambda: a + b + 1, "terms"),
    ("MulOp.terms", lambda: a * b * 2, "terms"),
    ("MinOp.terms", lambda: ql.min(a, b, 1), "terms"),
    ("MaxOp.terms", lambda: ql.max(a, b, 1), "terms"),
    ("Subscript.subscripts", lambda: P[i, 1], "subscripts"),
    ("Subscript.shape", lambda: P[i], "shape"),
    ("Subscript.shape of a variable", lambda: X[i], "shape"),
    ("Placeholder.shape", lambda: ql.Placeholder("Q", ndim=4), "shape"),
    ("DecisionVar.shape", lambda: ql.BinaryVar("Y", shape=[2, 3]), "shape"),
]


@pytest.mark.parametrize("name, make, getter", GETTERS, ids=[g[0] for g in GETTERS])
def test_getter_survives_a_finaliser_that_relabels_the_object(name, make, getter):
    obj = make()
    expected = [str(t) for t in getattr(obj, getter)]

    class Relabel:
        def __del__(self):
            obj.set_latex("L")

    old = gc.get_threshold()
    keep = [[] for _ in range(100)]
    try:
        gc.disable()
        f = Relabel()
        f.cycle = f
        del f
        gc.set_threshold(1)
        gc.enable()
        got = getattr(obj, getter)
    finally:
        gc.set_threshold(*old)
        gc.enable()
    del keep
    assert [str(t) for t in got] == expected


# ---- printing in a thread with a small stack --------------------------------------------------------

def nest(step, depth=10_000):
    e = ql.Placeholder("x")
    for _ in range(depth):
        e = step(e)
    return e


def alternate_logical(depth=10_000):
    c = ql.Placeholder("x") == 1
    for k in range(depth):
        c = (c & (ql.Placeholder("y") == k)) if k % 2 else (c | (ql.Placeholder("y") == k))
    return c


def element_chain(depth=10_000):
    e = ql.Element("j0", 10)
    for k in range(1, depth):
        e = ql.Element(f"j{k}", e)
    return e


DEEP = [
    ("abs", lambda: nest(ql.abs)),
    ("ceil", lambda: nest(ql.ceil)),
    ("floor", lambda: nest(ql.floor)),
    ("ln", lambda: nest(ql.ln)),
    ("log10", lambda: nest(ql.log10)),
    ("log2", lambda: nest(ql.log2)),
    ("pow", lambda: nest(lambda e: e ** 2)),
    ("mod", lambda: nest(lambda e: e % 2)),
    ("add", lambda: nest(lambda e: ql.abs(e) + 1)),
    ("mul", lambda: nest(lambda e: ql.abs(e) * ql.Placeholder("y"))),
    ("min", lambda: nest(lambda e: ql.min(e, 1))),
    ("max", lambda: nest(lambda e: ql.max(e, 1))),
    ("sum", lambda: nest(lambda e: ql.sum(ql.Element("i", 3), e))),
    ("prod", lambda: nest(lambda e: ql.prod(ql.Element("i", 3), e))),
    ("comparison", lambda: nest(ql.abs) <= 1),
    ("logical", alternate_logical),
    ("element", element_chain),
    ("subscript", lambda: ql.Placeholder("a", ndim=1)[nest(ql.abs)]),
]


@pytest.mark.parametrize("name, make", DEEP, ids=[d[0] for d in DEEP])
def test_printing_a_deep_tree_in_a_small_thread_stack(name, make):
    node = make()

    def work():
        for render in (str, repr, lambda n: n._repr_latex_()):
            try:
                render(node)
            except RecursionError:
                pass

    run_in_small_stack(work, 256 * 1024)


# ---- whole messages ------------------------------------------------------------------------------------

NUL_MESSAGES = [
    (lambda: ql.Placeholder("a\x00b")[0], TypeError, "`Placeholder { name: a\x00b }` is not subscriptable"),
    (lambda: ql.Element("i\x00j", 3)[0], TypeError, "`Element { name: i\x00j }` is not subscriptable"),
    (lambda: ql.BinaryVar("x\x00y")[0], ql.ModelingError, "`BinaryVar { name: x\x00y }` is not subscriptable"),
    (lambda: ql.Placeholder("a\x00b", ndim=1) + 1, ql.ModelingError,
     "the dimensionality of the Placeholder { name: a\x00b } must be zero, but is actually 1"),
    (lambda: ql.Placeholder("a\x00b", ndim=1)[0, 1], IndexError, "the variable `a\x00b` (= 1)"),
    (lambda: ql.BinaryVar("x\x00y") / ql.BinaryVar("z"), ql.ModelingError, 'BinaryVar named "x\x00y"'),
    (lambda: 1 / ql.BinaryVar("x\x00y"), ql.ModelingError, 'BinaryVar named "x\x00y" as a divisor'),
    (lambda: ql.BinaryVar("x\x00y", shape=[2])[::2], ql.ModelingError, "named 'x\x00y' uses a slice"),
]


@pytest.mark.parametrize("make, exc, part", NUL_MESSAGES)
def test_messages_keep_nul_bytes(make, exc, part):
    with pytest.raises(exc) as info:
        make()
    assert part in str(info.value)


# ---- interrupts and memory errors inside conversions ---------------------------------------------------

class Hostile:
    def __init__(self, exc):
        self.exc = exc

    def __index__(self):
        raise self.exc

    def __float__(self):
        raise self.exc


class OnlyFloat:
    def __init__(self, exc):
        self.exc = exc

    def __float__(self):
        raise self.exc


V = ql.BinaryVar("v", shape=[3])
CONVERSIONS = [
    ("add", lambda h: ql.Placeholder("x") + h),
    ("reflected add", lambda h: h + ql.Placeholder("x")),
    ("power", lambda h: ql.Placeholder("x") ** h),
    ("comparison", lambda h: ql.Placeholder("x") <= h),
    ("abs", lambda h: ql.abs(h)),
    ("min", lambda h: ql.min(h, 1)),
    ("NumberLit", lambda h: ql.NumberLit(h)),
    ("Element", lambda h: ql.Element("i", h)),
    ("Element range end", lambda h: ql.Element("i", (0, h))),
    ("placeholder subscript", lambda h: ql.Placeholder("p", ndim=1)[h]),
    ("placeholder subscripts", lambda h: ql.Placeholder("p", ndim=2)[[h, 0]]),
    ("variable subscript", lambda h: V[h]),
    ("variable subscripts", lambda h: V[[h]]),
    ("variable bound", lambda h: ql.IntegerVar("y", lower_bound=h, upper_bound=3)),
    ("variable shape", lambda h: ql.BinaryVar("z", shape=[h])),
]


@pytest.mark.parametrize("exc", [KeyboardInterrupt, MemoryError, SystemExit])
@pytest.mark.parametrize("kind", [Hostile, OnlyFloat])
@pytest.mark.parametrize("name, convert", CONVERSIONS, ids=[c[0] for c in CONVERSIONS])
def test_interrupts_and_memory_errors_propagate(name, convert, kind, exc):
    with pytest.raises(exc):
        convert(kind(exc()))


# An enumeration member compares with an integer first: a failed conversion means "not equal", unless
# it was interrupted or ran out of memory.
@pytest.mark.parametrize("member", [ql.ProblemSense.MINIMIZE, ql.ConstraintSense.EQUAL, ql.DataType.INTEGER])
@pytest.mark.parametrize("exc", [KeyboardInterrupt, MemoryError, ValueError])
def test_enumeration_comparison_with_a_failing_integer(member, exc):
    if exc is ValueError:
        assert (member == Hostile(exc())) is False and (member != Hostile(exc())) is True
        return
    with pytest.raises(exc):
        member == Hostile(exc())


# ---- a fixed run of the expression fuzzer ---------------------------------------------------------------

def test_expression_fuzzer_fixed_run():
    fuzz = load_fuzzer("fuzz_expressions")
    for n in range(400):
        fuzz.run_case(2024, n)
