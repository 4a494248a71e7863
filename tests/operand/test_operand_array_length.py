import pytest

import quenlith as ql


@pytest.fixture
def a():
    return ql.Placeholder("a", ndim=2)


def test_construct_from_placeholder(a):
    n = ql.ArrayLength(a, 1)
    assert isinstance(n, ql.ArrayLength)
    assert n.axis == 1
    assert n.description is None
    assert isinstance(n.array, ql.Placeholder)
    assert (n.array.name, n.array.ndim) == ("a", 2)


def test_keywords(a):
    n = ql.ArrayLength(array=a, axis=0, latex="N", description="rows")
    assert (n.axis, n.description) == (0, "rows")


def test_construct_from_element_and_subscript():
    b = ql.Placeholder("b", ndim=3)
    e = ql.Element("e", b)
    assert isinstance(ql.ArrayLength(e, 1).array, ql.Element)
    i = ql.Placeholder("i")
    n = ql.ArrayLength(b[i], 1)
    assert isinstance(n.array, ql.Subscript)
    assert n.array.ndim == 2


def test_axis_out_of_bounds(a):
    with pytest.raises(ql.ModelingError) as info:
        ql.ArrayLength(a, 2)
    assert str(info.value) == "axis 2 is out of bounds for the axis of the array a"
    e = ql.Element("e", ql.Placeholder("b", ndim=2))
    with pytest.raises(ql.ModelingError, match="^axis 1 is out of bounds for the axis of the array e$"):
        ql.ArrayLength(e, 1)


def test_axis_out_of_bounds_for_subscript():
    b = ql.Placeholder("b", ndim=3)
    i = ql.Placeholder("i")
    with pytest.raises(ql.ModelingError) as info:
        ql.ArrayLength(b[i], 2)
    assert str(info.value).startswith("axis 2 is out of bounds for the axis of the array ")


@pytest.mark.parametrize(
    "make_array",
    [
        lambda: ql.Placeholder("N"),
        lambda: ql.Element("i", 10),
        lambda: ql.Placeholder("x", ndim=1)[0],
        lambda: ql.Placeholder("x", ndim=1).len_at(0),
        lambda: 3,
        lambda: "a",
        lambda: None,
        lambda: [ql.Placeholder("x", ndim=1)],
    ],
)
def test_unsupported_array(make_array):
    with pytest.raises(TypeError) as info:
        ql.ArrayLength(make_array(), 0)
    assert type(info.value) is TypeError
    assert str(info.value) == "argument 'array': unsupported type"


def test_array_is_checked_before_axis():
    with pytest.raises(TypeError, match="^argument 'array': unsupported type$"):
        ql.ArrayLength(ql.Placeholder("N"), -1)


@pytest.mark.parametrize(
    "axis, exc, prefix",
    [
        (-1, OverflowError, None),
        (2**64, OverflowError, None),
        (1.0, TypeError, "argument 'axis': "),
        ("0", TypeError, "argument 'axis': "),
        (None, TypeError, "argument 'axis': "),
    ],
)
def test_bad_axis(a, axis, exc, prefix):
    with pytest.raises(exc) as info:
        ql.ArrayLength(a, axis)
    assert type(info.value) is exc
    if prefix:
        assert str(info.value).startswith(prefix)


def test_bool_axis(a):
    assert ql.ArrayLength(a, True).axis == 1


@pytest.mark.parametrize(
    "kwargs, prefix",
    [({"latex": 1}, "argument 'latex': "), ({"description": 1}, "argument 'description': ")],
)
def test_bad_texts(a, kwargs, prefix):
    with pytest.raises(TypeError) as info:
        ql.ArrayLength(a, 0, **kwargs)
    assert str(info.value).startswith(prefix)


def test_binding_errors(a):
    with pytest.raises(TypeError):
        ql.ArrayLength(a)
    with pytest.raises(TypeError):
        ql.ArrayLength(a, 0, "N")
    with pytest.raises(TypeError):
        ql.ArrayLength(a, 0, size=1)


def test_getters_return_copies(a):
    n = ql.ArrayLength(a, 0)
    assert n.array is not n.array
    assert n.array.name == "a"


def test_class():
    assert ql.ArrayLength.__text_signature__ == "(array, axis, *, latex=None, description=None)"
    doc = ql.ArrayLength.__doc__
    assert doc.startswith("A class for referring to the length of an array at a given axis.\n\n")
    assert (
        "This class is not intended to be constructed directly. Instead, we\n"
        "recommend using the `len_at` method of `Placeholder`, `Element` or\n"
        "`Subscript`.\n"
    ) in doc
    assert "\n`ModelingError`: Raises if `axis` >= `array.ndim`.\n" in doc
    assert 'a.len_at(0, latex="N")' in doc
    assert doc.endswith("\n")
    with pytest.raises(TypeError):

        class L(ql.ArrayLength):
            pass


def test_no_attribute_assignment(a):
    n = ql.ArrayLength(a, 0)
    with pytest.raises(AttributeError):
        n.axis = 1
    assert not hasattr(n, "latex")
