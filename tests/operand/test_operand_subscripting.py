import pytest

import quenlith as ql


@pytest.fixture
def x():
    return ql.Placeholder("x", ndim=2)


def fields(s):
    return (s.variable.name, s.variable.ndim, s.ndim, [(e.name, type(e)) for e in s.subscripts])


def test_subscript_fields(x):
    i, j = ql.Placeholder("i"), ql.Placeholder("j")
    s = x[i]
    assert isinstance(s, ql.Subscript)
    assert s.ndim == 1
    assert isinstance(s.variable, ql.Placeholder)
    assert fields(s) == ("x", 2, 1, [("i", ql.Placeholder)])
    assert fields(x[i, j]) == ("x", 2, 0, [("i", ql.Placeholder), ("j", ql.Placeholder)])


@pytest.mark.parametrize(
    "make",
    [
        lambda x, i, j: x[i][j],
        lambda x, i, j: x[i, j],
        lambda x, i, j: x[(i, j)],
        lambda x, i, j: x[[i, j]],
    ],
)
def test_nested_subscripting_flattens(x, make):
    i, j = ql.Placeholder("i"), ql.Placeholder("j")
    s = make(x, i, j)
    # The variable of a flattened subscript is the placeholder itself, never a nested subscript.
    assert isinstance(s.variable, ql.Placeholder)
    assert fields(s) == ("x", 2, 0, [("i", ql.Placeholder), ("j", ql.Placeholder)])


def test_subscripting_leaves_receiver_unchanged(x):
    i = ql.Placeholder("i")
    s = x[i]
    s[i]
    assert s.ndim == 1
    assert len(s.subscripts) == 1
    assert x.ndim == 2


def test_getters_return_new_objects(x):
    i = ql.Placeholder("i")
    s = x[i]
    assert s.variable is not s.variable
    assert s.subscripts is not s.subscripts
    assert s.subscripts[0] is not s.subscripts[0]
    lst = s.subscripts
    lst.clear()
    assert len(s.subscripts) == 1


@pytest.mark.parametrize(
    "index, count, variable, ndim",
    [
        ((0, 1, 2), 3, "x", 2),
        ([0, 1, 2, 3], 4, "x", 2),
        (range(10**6), 10**6, "x", 2),
    ],
)
def test_too_many_subscripts(x, index, count, variable, ndim):
    with pytest.raises(IndexError) as info:
        x[index]
    assert type(info.value) is IndexError
    assert str(info.value) == (
        f"ModelingError: the number of subscripts (= {count}) is greater than "
        f"the dimensionality of the variable `{variable}` (= {ndim})"
    )


@pytest.mark.parametrize("index", [(), [], range(0)])
def test_zero_subscripts(x, index):
    with pytest.raises(ql.ModelingError, match="^the number of subscripts is zero$"):
        x[index]


def test_scalar_placeholder_is_refused_before_the_index():
    a = ql.Placeholder("a")
    for index in [0, "i", (), 0.5]:
        with pytest.raises(TypeError) as info:
            a[index]
        assert type(info.value) is TypeError
        assert str(info.value) == "ModelingError: the scalar `Placeholder { name: a }` is not subscriptable"


def test_scalar_subscript_is_refused_before_the_index():
    x = ql.Placeholder("x", ndim=1)
    i = ql.Placeholder("i")
    with pytest.raises(TypeError) as info:
        x[i]["k"]
    assert type(info.value) is TypeError
    assert str(info.value).startswith("ModelingError: the scalar `")
    assert str(info.value).endswith("` is not subscriptable")


@pytest.mark.parametrize(
    "index, message",
    [
        ("i", "Can't extract `str` to `Vec`"),
        (slice(0, 2), None),
        (None, None),
        ({1: 2}, None),
        ({1, 2}, None),
    ],
)
def test_index_not_a_sequence(x, index, message):
    with pytest.raises(TypeError) as info:
        x[index]
    assert type(info.value) is TypeError
    if message is not None:
        assert str(info.value) == message
    else:
        assert "Sequence" in str(info.value)


@pytest.mark.parametrize("index", [[0, "a"], (0, None), [[0]]])
def test_unconvertible_item(x, index):
    with pytest.raises(TypeError, match="^failed to convert into expression.$"):
        x[index]


def test_array_item_is_not_a_subscript(x):
    with pytest.raises(TypeError, match="^failed to convert into expression.$"):
        x[0, ql.Placeholder("v", ndim=1)]
    with pytest.raises(TypeError, match="Sequence"):
        x[ql.Placeholder("v", ndim=1)]


def test_item_conversion_comes_before_the_count(x):
    with pytest.raises(TypeError, match="^failed to convert into expression.$"):
        x[0, 1, 2, "a"]


@pytest.mark.parametrize("index", [-1, 1.5, 2**70, True])
def test_any_scalar_number_is_a_subscript(x, index):
    assert x[index].ndim == 1


def test_index_sequence_protocol(x):
    assert x[range(2)].ndim == 0
    assert x[b"\x01"].ndim == 1


def test_sequence_raising_midway(x):
    class Bad:
        def __len__(self):
            return 2

        def __getitem__(self, k):
            if k == 1:
                raise KeyError("boom")
            return 0

    with pytest.raises(KeyError):
        x[Bad()]


def test_subscript_shape_and_len_at():
    b = ql.Placeholder("b", ndim=3)
    i = ql.Placeholder("i")
    s = b[i]
    shape = s.shape
    assert len(shape) == 2
    for axis, length in enumerate(shape):
        assert isinstance(length, ql.ArrayLength)
        assert length.axis == axis
        assert isinstance(length.array, ql.Subscript)
        assert length.array.ndim == 2
        assert length.array.variable.name == "b"
    n = s.len_at(1, latex="n", description="d")
    assert (n.axis, n.description) == (1, "d")
    assert b[i, i, i].shape == ()


@pytest.mark.parametrize(
    "make, axis, message_start",
    [
        (lambda b, i: b[i, i, i], 0, "Can't get length of a scalar"),
        (lambda b, i: b[i, i, i], 5, "Can't get length of a scalar"),
        (lambda b, i: b[i, i], 1, "axis 1 is out of bounds for the axis of the array "),
    ],
)
def test_subscript_len_at_errors(make, axis, message_start):
    b = ql.Placeholder("b", ndim=3)
    i = ql.Placeholder("i")
    with pytest.raises(ql.ModelingError) as info:
        make(b, i).len_at(axis)
    assert str(info.value).startswith(message_start)


def test_subscript_class():
    assert ql.Subscript.__text_signature__ is None
    assert ql.Subscript.__doc__ == (
        "A class for representing a subscripted variable\n\n"
        "The Subscript class is used to represent a variable with subscriptions.\n\n"
        "Attributes\n-----------\n"
        "- `variable`: A variable that has subscripts.\n"
        "- `subscripts` (`list`): A list of subscripts.\n"
        "- `ndim` (`int`): The number of dimensions of the subscripted variable.\n\n"
        "Note\n-----\n"
        "The Subscript class does not have a constructor."
    )
    with pytest.raises(TypeError, match="^No constructor defined$"):
        ql.Subscript()
    with pytest.raises(TypeError):

        class S(ql.Subscript):
            pass


def test_subscript_not_iterable():
    x = ql.Placeholder("x", ndim=2)
    with pytest.raises(TypeError):
        list(x[ql.Placeholder("i")])
