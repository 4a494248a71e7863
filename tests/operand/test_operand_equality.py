import pytest

import quenlith as ql

# Structural equality is observed through is_same; these checks run as soon as it is built.
pytestmark = pytest.mark.skipif(not hasattr(ql, "is_same"), reason="is_same is not built")


@pytest.mark.parametrize(
    "make",
    [lambda x: x[0][1], lambda x: x[(0, 1)], lambda x: x[[0, 1]], lambda x: x[range(2)]],
)
def test_nested_subscripting_is_structurally_equal(make):
    x = ql.Placeholder("x", ndim=2)
    assert ql.is_same(make(x), x[0, 1])


@pytest.mark.parametrize(
    "a, b",
    [
        (lambda: ql.Element("i", 10), lambda: ql.Element("i", (0, 10))),
        (lambda: ql.Element("i", ql.Placeholder("N")), lambda: ql.Element("i", (0, ql.Placeholder("N")))),
        (lambda: ql.Element("i", 10, latex="I", description="d"), lambda: ql.Element("i", 10)),
    ],
)
def test_equal_elements(a, b):
    assert ql.is_same(a(), b())


@pytest.mark.parametrize(
    "a, b",
    [
        (lambda: ql.Element("i", 10), lambda: ql.Element("j", 10)),
        (lambda: ql.Element("i", 10), lambda: ql.Element("i", 11)),
        (lambda: ql.Element("i", 10), lambda: ql.Element("i", (1, 10))),
    ],
)
def test_different_elements(a, b):
    assert not ql.is_same(a(), b())


def test_belong_to_getter_is_equal_to_the_set():
    e_set = ql.Placeholder("E", ndim=1)
    e = ql.Element("e", e_set)
    assert ql.is_same(e.belong_to, e_set)


def test_placeholder_equality_ignores_texts():
    x = ql.Placeholder("x")
    y = ql.Placeholder("x", latex="X", description="d")
    assert isinstance(x == y, ql.EqualOp)
    assert ql.is_same(x, y)
    assert not ql.is_same(x, ql.Placeholder("x", ndim=1))


def test_array_length_equality_ignores_texts():
    a = ql.Placeholder("a", ndim=2)
    assert ql.is_same(ql.ArrayLength(a, 0, latex="N"), a.len_at(0))
    assert not ql.is_same(ql.ArrayLength(a, 0), a.len_at(1))
    assert ql.is_same(a.shape[1], ql.ArrayLength(a, 1))