import pytest

import quenlith as ql


@pytest.fixture
def x():
    return ql.BinaryVar("x", shape=[2, ql.Placeholder("M")])


@pytest.fixture
def y():
    return ql.BinaryVar("y")


def test_element_over_subscripted_decision_variable_is_refused(x):
    with pytest.raises(ql.ModelingError) as info:
        ql.Element("e", x[0])
    assert type(info.value) is ql.ModelingError
    assert str(info.value) == "the subscripted variable x[0] is a decision variable and cannot be the set of an element"


@pytest.mark.parametrize(
    "make_set, message",
    [
        (lambda x, y: y, "the upper bound contains a decision variable"),
        (lambda x, y: x[0, 1], "the upper bound contains a decision variable"),
        (lambda x, y: (y, 5), "the lower bound contains a decision variable"),
        (lambda x, y: (0, y), "the upper bound contains a decision variable"),
        (lambda x, y: (y, y), "the lower bound contains a decision variable"),
    ],
)
def test_decision_variable_in_a_range(x, y, make_set, message):
    with pytest.raises(ql.ModelingError) as info:
        ql.Element("e", make_set(x, y))
    assert str(info.value) == message


def test_literal_check_comes_before_decision_variable_check(y):
    with pytest.raises(ValueError):
        ql.Element("e", (5, 3))


def test_array_decision_variable_is_not_a_set(x):
    with pytest.raises(TypeError, match="^failed to convert into a set$"):
        ql.Element("e", x)


@pytest.mark.parametrize(
    "index",
    [
        lambda y: y,
        lambda y: (y, 0),
        lambda y: [0, y],
    ],
)
def test_decision_variable_in_a_subscript(y, index):
    p = ql.Placeholder("p", ndim=2)
    with pytest.raises(ql.ModelingError) as info:
        p[index(y)]
    assert type(info.value) is ql.ModelingError
    assert str(info.value) == "a subscript contains a decision variable"


def test_decision_variable_in_a_later_subscript(y):
    p = ql.Placeholder("p", ndim=2)
    with pytest.raises(ql.ModelingError, match="^a subscript contains a decision variable$"):
        p[0][y]
    e = ql.Element("e", p)
    with pytest.raises(ql.ModelingError, match="^a subscript contains a decision variable$"):
        e[y]


def test_item_conversion_comes_before_decision_variable_check(y):
    p = ql.Placeholder("p", ndim=2)
    with pytest.raises(TypeError, match="^failed to convert into expression.$"):
        p[[y, "a"]]


def test_decision_variable_check_comes_before_count(y):
    p = ql.Placeholder("p", ndim=1)
    with pytest.raises(ql.ModelingError, match="^a subscript contains a decision variable$"):
        p[0, 1, y]


def test_subscripted_decision_variable_shape(x):
    shape = x[0].shape
    assert len(shape) == 1
    assert isinstance(shape[0], ql.Placeholder) and shape[0].name == "M"
    assert x[0, 1].shape == ()


def test_subscripted_decision_variable_variable_getter(x):
    v = x[ql.Element("i", 2)].variable
    assert isinstance(v, ql.BinaryVar)
    assert v.name == "x"


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda x: x[0].len_at(0), "the subscripted variable x[0] is a decision variable"),
        (lambda x: x[0, 1].len_at(0), "Can't get length of a scalar"),
    ],
)
def test_subscripted_decision_variable_len_at(x, make, message):
    with pytest.raises(ql.ModelingError) as info:
        make(x)
    assert str(info.value) == message


@pytest.mark.parametrize("make_array", [lambda x: x, lambda x: x[0], lambda x: x[0, 1]])
def test_decision_variable_array_length_is_refused(x, make_array):
    with pytest.raises(TypeError) as info:
        ql.ArrayLength(make_array(x), 0)
    assert str(info.value) == "argument 'array': unsupported type"
