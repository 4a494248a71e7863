import pytest

import quenlith as ql


def test_defaults():
    a = ql.Placeholder("a")
    assert a.name == "a"
    assert a.ndim == 0
    assert a.description is None
    assert a.shape == ()


def test_all_arguments():
    m = ql.Placeholder("m", ndim=2, latex=r"\mu", description="a matrix")
    assert (m.name, m.ndim, m.description) == ("m", 2, "a matrix")


@pytest.mark.parametrize("name", ["", "x y", "名前"])
def test_any_name_is_accepted(name):
    assert ql.Placeholder(name).name == name


@pytest.mark.parametrize(
    "ndim, expected",
    [(True, 1), (False, 0), (3, 3), (2**64 - 1, 2**64 - 1)],
)
def test_ndim_integers(ndim, expected):
    assert ql.Placeholder("a", ndim=ndim).ndim == expected


def test_ndim_through_index():
    class Two:
        def __index__(self):
            return 2

    assert ql.Placeholder("a", ndim=Two()).ndim == 2


@pytest.mark.parametrize(
    "kwargs, exc, message",
    [
        ({"ndim": -1}, OverflowError, None),
        ({"ndim": 2**64}, OverflowError, None),
        ({"ndim": 1.0}, TypeError, "argument 'ndim': "),
        ({"ndim": None}, TypeError, "argument 'ndim': "),
        ({"ndim": "2"}, TypeError, "argument 'ndim': "),
        ({"latex": 1}, TypeError, "argument 'latex': "),
        ({"description": b"x"}, TypeError, "argument 'description': "),
    ],
)
def test_bad_keyword_arguments(kwargs, exc, message):
    with pytest.raises(exc) as info:
        ql.Placeholder("a", **kwargs)
    assert type(info.value) is exc
    if message is not None:
        assert str(info.value).startswith(message)


def test_bad_name():
    with pytest.raises(TypeError, match="^argument 'name': "):
        ql.Placeholder(1)


def test_name_is_converted_before_ndim():
    with pytest.raises(TypeError, match="^argument 'name': "):
        ql.Placeholder(1, ndim=-1)


def test_ndim_is_keyword_only():
    with pytest.raises(TypeError):
        ql.Placeholder("a", 2)


def test_missing_and_unknown_arguments():
    with pytest.raises(TypeError):
        ql.Placeholder()
    with pytest.raises(TypeError):
        ql.Placeholder("a", shape=2)


def test_text_signature_and_doc():
    assert ql.Placeholder.__text_signature__ == "(name, *, ndim=0, latex=None, description=None)"
    doc = ql.Placeholder.__doc__
    assert doc.startswith("A class for creating a placeholder\n\n")
    assert doc.endswith("\n")
    assert "Placeholder(name='a', ndim=2)[NumberLit(value=123)]" in doc
    assert "It is set to `name` by default." in doc
    assert "- `TypeError`: Raises if set a float value to `ndim`." in doc
    assert "- `OverflowError`: Raises if set a negative value to `ndim`." in doc
    for heading in ["Attributes\n-----------\n", "Args\n-----\n", "Raises\n-------\n", "Examples\n---------\n"]:
        assert heading in doc
    assert ql.Placeholder.__module__ == "quenlith"
    assert ql.Placeholder.__qualname__ == "Placeholder"


def test_len_at_text_signature():
    assert ql.Placeholder.len_at.__text_signature__ == "($self, axis, *, latex=None, description=None)"


def test_not_subclassable():
    with pytest.raises(TypeError):

        class P(ql.Placeholder):
            pass


def test_no_attribute_dict():
    a = ql.Placeholder("a")
    with pytest.raises(AttributeError):
        a.foo = 1
    with pytest.raises(AttributeError):
        a.name = "b"


def test_not_iterable():
    x = ql.Placeholder("x", ndim=1)
    with pytest.raises(TypeError):
        list(x)
    with pytest.raises(TypeError):
        iter(x)
    with pytest.raises(TypeError):
        0 in x


def test_getters_return_new_objects():
    m = ql.Placeholder("m", ndim=2)
    assert m.shape is not m.shape
    assert m.shape[0] is not m.shape[0]
    assert m.name == m.name


def test_shape_of_array():
    m = ql.Placeholder("m", ndim=2)
    shape = m.shape
    assert isinstance(shape, tuple) and len(shape) == 2
    for axis, length in enumerate(shape):
        assert isinstance(length, ql.ArrayLength)
        assert length.axis == axis
        assert length.description is None
        assert isinstance(length.array, ql.Placeholder)
        assert (length.array.name, length.array.ndim) == ("m", 2)


def test_len_at():
    m = ql.Placeholder("m", ndim=2)
    n = m.len_at(1, latex="M", description="columns")
    assert isinstance(n, ql.ArrayLength)
    assert n.axis == 1
    assert n.description == "columns"
    assert n.array.name == "m"
    assert m.len_at(axis=0).axis == 0


@pytest.mark.parametrize(
    "ndim, axis, message",
    [
        (0, 0, "the placeholder a is a scalar"),
        (2, 2, "axis 2 is out of bounds for the axis of the array a"),
        (1, 2**64 - 1, "axis 18446744073709551615 is out of bounds for the axis of the array a"),
    ],
)
def test_len_at_errors(ndim, axis, message):
    a = ql.Placeholder("a", ndim=ndim)
    with pytest.raises(ql.ModelingError) as info:
        a.len_at(axis)
    assert str(info.value) == message


@pytest.mark.parametrize(
    "call, exc, prefix",
    [
        (lambda a: a.len_at(-1), OverflowError, None),
        (lambda a: a.len_at(1.0), TypeError, "argument 'axis': "),
        (lambda a: a.len_at(0, latex=1), TypeError, "argument 'latex': "),
        (lambda a: a.len_at(0, description=1), TypeError, "argument 'description': "),
        (lambda a: a.len_at(0, "N"), TypeError, None),
        (lambda a: a.len_at(), TypeError, None),
    ],
)
def test_len_at_argument_errors(call, exc, prefix):
    a = ql.Placeholder("a", ndim=2)
    with pytest.raises(exc) as info:
        call(a)
    if prefix is not None:
        assert str(info.value).startswith(prefix)


def test_huge_ndim_does_not_allocate():
    a = ql.Placeholder("a", ndim=2**62)
    assert a.ndim == 2**62
    with pytest.raises(MemoryError):
        a.shape
    assert a.len_at(2**62 - 1).axis == 2**62 - 1
    s = a[0]
    assert s.ndim == 2**62 - 1
    with pytest.raises(MemoryError):
        s.shape
    assert a[range(5)].ndim == 2**62 - 5


def test_max_ndim_subscripting():
    a = ql.Placeholder("a", ndim=2**64 - 1)
    assert a[0].ndim == 2**64 - 2


def test_absurdly_long_subscript_list_is_refused_not_stored():
    a = ql.Placeholder("a", ndim=2**64 - 1)
    with pytest.raises(MemoryError):
        a[range(2**20 + 1)]
    assert a[range(1000)].ndim == 2**64 - 1 - 1000
