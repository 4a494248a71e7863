import pytest

import quenlith as ql
from variable_support import ALL_KINDS, make_var


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize(
    "index, ndim_left",
    [(0, 2), ((0, 1), 1), ([0, 1, 2], 0), (0.5, 2), (2**70, 2), ((True, -1), 1)],
    ids=["int", "tuple", "list", "float", "huge_int", "bool_and_negative"],
)
def test_subscripts_leave_dimensions_open(kind, index, ndim_left):
    x = make_var(kind, shape=[3, 4, 5])
    s = x[index]
    assert type(s) is ql.Subscript
    assert s.ndim == ndim_left
    assert type(s.variable) is getattr(ql, kind)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_placeholder_subscripts(kind):
    n = ql.Placeholder("n")
    a = ql.Placeholder("a", ndim=1)
    i = ql.Element("i", belong_to=n)
    x = make_var(kind, shape=[n, n])
    assert x[n, a[0]].ndim == 0
    assert x[a[1]].ndim == 1
    assert x[i].ndim == 1
    assert str(x[i, i + 1]) == "x[i, i + 1]"


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize("index", [0, (0, 1), (), ql.BinaryVar("y")], ids=["int", "pair", "empty", "variable"])
def test_scalar_variable_is_not_subscriptable(kind, index):
    # The variable is checked before the subscripts themselves.
    z = make_var(kind, "z")
    with pytest.raises(ql.ModelingError) as info:
        z[index]
    assert info.value.args == (f"the scalar `{kind} {{ name: z }}` is not subscriptable",)


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize(
    "shape, index, message",
    [
        ([3], (), "the number of subscripts is zero"),
        ([3], [], "the number of subscripts is zero"),
        ([3], (1, 2), "the number of subscripts (= 2) is greater than the dimensionality of the variable `x` (= 1)"),
        ([3, 3], (0, 1, 2, 3), "the number of subscripts (= 4) is greater than the dimensionality of the variable `x` (= 2)"),
    ],
)
def test_subscript_count_errors_are_modeling_errors(kind, shape, index, message):
    x = make_var(kind, shape=shape)
    with pytest.raises(ql.ModelingError) as info:
        x[index]
    assert info.value.args == (message,)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_decision_variable_in_a_subscript(kind):
    x = make_var(kind, shape=[3, 3])
    y = ql.IntegerVar("y", lower_bound=0, upper_bound=2)
    w = ql.BinaryVar("w", shape=[2])
    for index in (y, (0, y), [w[0], 1]):
        with pytest.raises(ql.ModelingError) as info:
            x[index]
        assert info.value.args == ("a subscript contains a decision variable",)


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize(
    "index, text",
    [
        ("a", "a"),
        (None, "None"),
        ({1}, "{1}"),
        ({0: 1}, "{0: 1}"),
        ((0, "a"), "(0, 'a')"),
        ([0, None], "[0, None]"),
        ((slice(None), "k"), "(slice(None, None, None), 'k')"),
        ((0, (1, 2)), "(0, (1, 2))"),
        (Ellipsis, "Ellipsis"),
        # Too long to be read at all: refused like any other index, without an allocation of that size.
        (range(2**62), "range(0, 4611686018427387904)"),
    ],
)
def test_invalid_index(kind, index, text):
    x = make_var(kind, shape=[3, 3])
    with pytest.raises(IndexError) as info:
        x[index]
    assert info.value.args == ("Invalid index: " + text,)


class RaisingSequence:
    """An index sequence of two items whose second item raises `exc`."""

    def __init__(self, exc):
        self.exc = exc

    def __len__(self):
        return 2

    def __getitem__(self, k):
        if k == 1:
            raise self.exc
        return 0


@pytest.mark.parametrize(
    "target, exc, raised",
    [
        ("variable", MemoryError, MemoryError),
        ("variable", KeyboardInterrupt, KeyboardInterrupt),
        # An ordinary error only means that the index fits no reading.
        ("variable", ValueError, IndexError),
        ("placeholder", MemoryError, MemoryError),
        ("placeholder", KeyboardInterrupt, KeyboardInterrupt),
        ("placeholder", ValueError, ValueError),
    ],
)
def test_exception_raised_while_an_index_sequence_is_read(target, exc, raised):
    indexed = ql.BinaryVar("x", shape=[3, 3]) if target == "variable" else ql.Placeholder("a", ndim=2)
    with pytest.raises(raised) as info:
        indexed[RaisingSequence(exc("from the sequence"))]
    if raised is exc:
        assert info.value.args == ("from the sequence",)
    else:
        assert info.value.args[0].startswith("Invalid index: ")


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize("exc", [MemoryError, KeyboardInterrupt])
def test_memory_error_and_interrupt_from_an_index_sequence_pass(kind, exc):
    x = make_var(kind, shape=[3, 3])
    with pytest.raises(exc):
        x[RaisingSequence(exc())]


def test_non_scalar_subscript_is_an_invalid_index():
    x = ql.BinaryVar("x", shape=[3, 3])
    a = ql.Placeholder("a", ndim=1)
    with pytest.raises(IndexError, match=r"^Invalid index: "):
        x[a]


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_index_is_read_before_the_variable(kind):
    z = make_var(kind, "z")
    with pytest.raises(IndexError, match=r"^Invalid index: \{2\}$"):
        z[{2}]


def test_index_list_changed_while_it_is_read():
    class ClearsItsList:
        def __init__(self, owner):
            self.owner = owner

        def __index__(self):
            self.owner.clear()
            return 2

    x = ql.BinaryVar("x", shape=[3] * 60)
    index = []
    index.extend([ClearsItsList(index), 1] + [0] * 50)
    s = x[index]
    assert s.ndim == 8
    assert [t.value for t in s.subscripts[:3]] == [2, 1, 0]
    # With a slice the same list ends in a dummy-indexed variable, its items read as given.
    index = []
    index.extend([ClearsItsList(index), slice(None)] + [0] * 50)
    assert type(x[index]) is ql.DummyIndexedVar


def test_index_whose_text_fails():
    class Unprintable:
        def __str__(self):
            raise RuntimeError("no text")

    with pytest.raises(RuntimeError, match="no text"):
        ql.BinaryVar("x", shape=[2])[Unprintable()]

