import math

import pytest

import quenlith as ql


def test_defaults():
    i = ql.Element("i", 10)
    assert i.name == "i"
    assert i.ndim == 0
    assert i.description is None
    assert i.shape == ()
    assert isinstance(i.belong_to, ql.Range)


def test_all_arguments():
    i = ql.Element(name="i", belong_to=(0, 10), latex=r"\iota", description="an index")
    assert (i.name, i.ndim, i.description) == ("i", 0, "an index")


def test_range_bounds_are_kept():
    n, m = ql.Placeholder("N"), ql.Placeholder("M")
    r = ql.Element("i", (n, m)).belong_to
    assert isinstance(r.start, ql.Placeholder) and r.start.name == "N"
    assert isinstance(r.end, ql.Placeholder) and r.end.name == "M"
    assert r.start is not r.start


def test_scalar_placeholder_set_is_range_from_zero():
    n = ql.Placeholder("N")
    r = ql.Element("i", n).belong_to
    assert isinstance(r, ql.Range)
    assert isinstance(r.end, ql.Placeholder) and r.end.name == "N"


def test_scalar_element_set_is_range_from_zero():
    i = ql.Element("i", (ql.Placeholder("a"), ql.Placeholder("b")))
    j = ql.Element("j", i)
    assert j.ndim == 0
    assert isinstance(j.belong_to, ql.Range)
    assert isinstance(j.belong_to.end, ql.Element) and j.belong_to.end.name == "i"


def test_range_from_element_to_placeholder():
    i = ql.Element("i", ql.Placeholder("a"))
    k = ql.Element("k", (i, ql.Placeholder("N")))
    assert isinstance(k.belong_to.start, ql.Element)


@pytest.mark.parametrize("ndim", [1, 2, 5])
def test_placeholder_set(ndim):
    a = ql.Placeholder("a", ndim=ndim)
    e = ql.Element("e", a)
    assert e.ndim == ndim - 1
    assert isinstance(e.belong_to, ql.Placeholder)
    assert (e.belong_to.name, e.belong_to.ndim) == ("a", ndim)
    assert len(e.shape) == ndim - 1


def test_element_set():
    a = ql.Placeholder("a", ndim=3)
    e = ql.Element("e", a)
    f = ql.Element("f", e)
    assert f.ndim == 1
    assert isinstance(f.belong_to, ql.Element)
    assert (f.belong_to.name, f.belong_to.ndim) == ("e", 2)


def test_subscript_set():
    a = ql.Placeholder("a", ndim=2)
    i = ql.Placeholder("i")
    e = ql.Element("e", a[i])
    assert e.ndim == 0
    assert isinstance(e.belong_to, ql.Subscript)
    assert e.belong_to.ndim == 1


def test_scalar_subscript_set_is_range_from_zero():
    a = ql.Placeholder("a", ndim=1)
    i = ql.Placeholder("i")
    e = ql.Element("e", a[i])
    assert isinstance(e.belong_to, ql.Range)
    assert isinstance(e.belong_to.end, ql.Subscript)


def test_array_length_set_is_range_from_zero():
    a = ql.Placeholder("a", ndim=1)
    e = ql.Element("e", a.len_at(0))
    assert isinstance(e.belong_to, ql.Range)
    assert isinstance(e.belong_to.end, ql.ArrayLength)


@pytest.mark.parametrize(
    "belong_to, message",
    [
        (0, "`Range.start` (= 0) is equal to `Range.end` (= 0)"),
        (-1, "`Range.start` (= 0) is larger than `Range.end` (= -1)"),
        (-3, "`Range.start` (= 0) is larger than `Range.end` (= -3)"),
        (False, "`Range.start` (= 0) is equal to `Range.end` (= 0)"),
        ((3, 3), "`Range.start` (= 3) is equal to `Range.end` (= 3)"),
        ((1.0, 1), "`Range.start` (= 1) is equal to `Range.end` (= 1)"),
        ((5, 3), "`Range.start` (= 5) is larger than `Range.end` (= 3)"),
        ((2.5, 1), "`Range.start` (= 2.5) is larger than `Range.end` (= 1)"),
        ((-(2**63), -(2**63)), "`Range.start` (= -9223372036854775808) is equal to `Range.end` (= -9223372036854775808)"),
        (0.0, "`Range.start` (= 0) is equal to `Range.end` (= 0)"),
        (-0.5, "`Range.start` (= 0) is larger than `Range.end` (= -0.5)"),
        (-math.inf, "`Range.start` (= 0) is larger than `Range.end` (= -inf)"),
    ],
)
def test_range_value_errors(belong_to, message):
    with pytest.raises(ValueError) as info:
        ql.Element("i", belong_to)
    assert type(info.value) is ValueError
    assert str(info.value) == message


@pytest.mark.parametrize(
    "belong_to",
    [1, True, 2.5, math.nan, math.inf, 2**63 - 1, 2**70, (0, math.nan), (math.nan, 0), (-5, -4), (0.5, 1)],
)
def test_accepted_numeric_sets(belong_to):
    assert ql.Element("i", belong_to).ndim == 0


def test_non_literal_bounds_are_not_compared():
    n = ql.Placeholder("N")
    assert ql.Element("i", (n, 0)).ndim == 0
    assert ql.Element("i", (n, n)).ndim == 0


@pytest.mark.parametrize(
    "belong_to",
    [
        [0, 10],
        (0, 10, 20),
        (1,),
        (),
        "abc",
        (0, "a"),
        ("a", 1),
        None,
        {0: 1},
        object(),
    ],
)
def test_not_a_set(belong_to):
    with pytest.raises(TypeError) as info:
        ql.Element("i", belong_to)
    assert type(info.value) is TypeError
    assert str(info.value) == "failed to convert into a set"


def test_two_dimensional_element_in_a_range_tuple_is_not_a_set():
    e = ql.Element("e", ql.Placeholder("a", ndim=2))
    with pytest.raises(TypeError, match="^failed to convert into a set$"):
        ql.Element("k", (0, e))


def test_range_object_is_not_a_set():
    r = ql.Element("i", (ql.Placeholder("a"), ql.Placeholder("b"))).belong_to
    with pytest.raises(TypeError, match="^failed to convert into a set$"):
        ql.Element("j", r)


def test_tuple_subclass_is_a_range():
    class Pair(tuple):
        pass

    assert isinstance(ql.Element("i", Pair((0, 3))).belong_to, ql.Range)


def test_index_object_is_an_integer_set():
    class Three:
        def __index__(self):
            return 3

    assert isinstance(ql.Element("i", Three()).belong_to, ql.Range)


@pytest.mark.parametrize(
    "kwargs, prefix",
    [
        ({"name": 1, "belong_to": 10}, "argument 'name': "),
        ({"name": "i", "belong_to": 10, "latex": 1}, "argument 'latex': "),
        ({"name": "i", "belong_to": 10, "description": 1}, "argument 'description': "),
        ({"name": 1, "belong_to": 0}, "argument 'name': "),
    ],
)
def test_argument_errors(kwargs, prefix):
    with pytest.raises(TypeError) as info:
        ql.Element(**kwargs)
    assert str(info.value).startswith(prefix)


def test_latex_is_keyword_only():
    with pytest.raises(TypeError):
        ql.Element("i", 10, "i")
    with pytest.raises(TypeError):
        ql.Element("i")


def test_text_signature_and_doc():
    assert ql.Element.__text_signature__ == "(name, belong_to, *, latex=None, description=None)"
    doc = ql.Element.__doc__
    assert doc.startswith("A class for creating an element\n\n")
    assert doc.endswith("\n")
    assert "Element(name='e', belong_to=Placeholder(name='a', ndim=2))[NumberLit(value=123)]" in doc
    assert "The value is one less than the value of `belong_to.ndim`." in doc
    assert "It is set to `name` by default." in doc
    assert ql.Element.len_at.__text_signature__ == "($self, axis, *, latex=None, description=None)"


def test_not_subclassable_not_iterable():
    with pytest.raises(TypeError):

        class E(ql.Element):
            pass

    e = ql.Element("e", ql.Placeholder("a", ndim=2))
    with pytest.raises(TypeError):
        list(e)


def test_getters_return_new_objects():
    e = ql.Element("e", ql.Placeholder("a", ndim=2))
    assert e.belong_to is not e.belong_to
    assert e.shape is not e.shape


def test_subscripting_an_element():
    a = ql.Placeholder("a", ndim=3)
    e = ql.Element("e", a)
    i = ql.Placeholder("i")
    s = e[i]
    assert isinstance(s.variable, ql.Element)
    assert s.variable.name == "e"
    assert s.ndim == 1
    assert e[i][i].ndim == 0
    assert e[i, i].ndim == 0


def test_scalar_element_is_not_subscriptable():
    i = ql.Element("i", 10)
    for index in [0, "a", ()]:
        with pytest.raises(TypeError) as info:
            i[index]
        assert type(info.value) is TypeError
        assert str(info.value) == "ModelingError: the scalar `Element { name: i }` is not subscriptable"


def test_too_many_subscripts_on_element():
    e = ql.Element("e", ql.Placeholder("a", ndim=2))
    with pytest.raises(IndexError) as info:
        e[0, 1]
    assert str(info.value) == (
        "ModelingError: the number of subscripts (= 2) is greater than the dimensionality of the variable `e` (= 1)"
    )


def test_element_as_a_subscript():
    x = ql.Placeholder("x", ndim=1)
    i = ql.Element("i", 10)
    s = x[i]
    assert s.ndim == 0
    assert isinstance(s.subscripts[0], ql.Element)
    with pytest.raises(TypeError, match="^ModelingError: the scalar `"):
        s[0]


def test_array_element_is_not_a_subscript():
    x = ql.Placeholder("x", ndim=2)
    e = ql.Element("e", ql.Placeholder("a", ndim=2))
    with pytest.raises(TypeError, match="Sequence"):
        x[e]


def test_len_at_and_shape():
    a = ql.Placeholder("a", ndim=3)
    e = ql.Element("e", a)
    shape = e.shape
    assert [s.axis for s in shape] == [0, 1]
    assert all(isinstance(s.array, ql.Element) and s.array.name == "e" for s in shape)
    n = e.len_at(1, latex="n", description="d")
    assert (n.axis, n.description) == (1, "d")


@pytest.mark.parametrize(
    "set_ndim, axis, message",
    [
        (1, 0, "the element e is a scalar"),
        (3, 2, "axis 2 is out of bounds for the axis of the array e"),
    ],
)
def test_len_at_errors(set_ndim, axis, message):
    e = ql.Element("e", ql.Placeholder("a", ndim=set_ndim))
    with pytest.raises(ql.ModelingError) as info:
        e.len_at(axis)
    assert str(info.value) == message


def test_huge_ndim_element():
    e = ql.Element("e", ql.Placeholder("a", ndim=2**62))
    assert e.ndim == 2**62 - 1
    with pytest.raises(MemoryError):
        e.shape
    assert e.len_at(5).axis == 5


def test_range_class():
    assert ql.Range.__text_signature__ is None
    assert ql.Range.__doc__ == (
        "A class representing a half-open interval.\n\n"
        "The `Range` class is used to represent a half-open interval `[start, end)`.\n"
        "This class does not have a constructor because it should be created by the Element class.\n\n"
        "Attributes\n-----------\n"
        "- `start`: The lower bound of the range (inclusive).\n"
        "- `end`: The upper bound of the range (exclusive).\n\n"
        "Note\n-----\n"
        "This class does not contain any decision variable."
    )
    with pytest.raises(TypeError, match="^No constructor defined$"):
        ql.Range()
    with pytest.raises(TypeError):

        class R(ql.Range):
            pass

    r = ql.Element("i", (ql.Placeholder("a"), ql.Placeholder("b"))).belong_to
    with pytest.raises(AttributeError):
        r.start = 1
    assert r == r
    assert r != ql.Element("i", (ql.Placeholder("a"), ql.Placeholder("b"))).belong_to
    assert not hasattr(r, "set_latex")
    assert not hasattr(r, "_repr_latex_")
    with pytest.raises(TypeError):
        r + 1
