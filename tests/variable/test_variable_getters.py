import pytest

import quenlith as ql
from variable_support import ALL_KINDS, BOUNDED_KINDS, make_var


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_shape_getter(kind):
    n = ql.Placeholder("n")
    x = make_var(kind, shape=(2, n, -1, 2.5))
    shape = x.shape
    assert type(shape) is tuple and len(shape) == 4
    assert [type(s) for s in shape] == [ql.NumberLit, ql.Placeholder, ql.NumberLit, ql.NumberLit]
    assert shape[0].value == 2 and shape[0].dtype == ql.DataType.INTEGER
    assert shape[1].name == "n"
    assert shape[2].value == -1
    assert shape[3].value == 2.5 and shape[3].dtype == ql.DataType.FLOAT
    assert make_var(kind, "z").shape == ()


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_shape_getter_returns_new_objects(kind):
    n = ql.Placeholder("n")
    x = make_var(kind, shape=[n])
    first = x.shape[0]
    assert first is not x.shape[0]
    first.set_latex("N")
    assert x.shape[0]._repr_latex_() == r"$$\displaystyle n$$"


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
@pytest.mark.parametrize(
    "bound, value, dtype",
    [(-1, -1, "INTEGER"), (2.5, 2.5, "FLOAT"), (True, 1, "INTEGER"), (2**70, float(2**70), "FLOAT")],
)
def test_number_bounds(kind, bound, value, dtype):
    x = make_var(kind, lower_bound=bound, upper_bound=bound)
    for b in (x.lower_bound, x.upper_bound):
        assert type(b) is ql.NumberLit
        assert b.value == value and type(b.value) is type(value)
        assert b.dtype == getattr(ql.DataType, dtype)


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
def test_bound_getters_return_new_objects(kind):
    a = ql.Placeholder("a", ndim=1)
    x = make_var(kind, shape=[3], lower_bound=a, upper_bound=0)
    assert x.lower_bound is not x.lower_bound
    assert x.upper_bound is not x.upper_bound
    first = x.lower_bound
    first.set_latex("A")
    assert first._repr_latex_() == r"$$\displaystyle A$$"
    assert x.lower_bound._repr_latex_() == r"$$\displaystyle a$$"


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
def test_expression_bounds_come_back_as_their_class(kind):
    n = ql.Placeholder("n")
    i = ql.Element("i", belong_to=n)
    x = make_var(kind, lower_bound=-n, upper_bound=n + 1)
    assert type(x.upper_bound) is ql.AddOp
    assert str(x.upper_bound) == "n + 1"
    z = make_var(kind, lower_bound=i, upper_bound=ql.Placeholder("u", ndim=1)[i])
    assert type(z.lower_bound) is ql.Element
    assert type(z.upper_bound) is ql.Subscript


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
def test_more_values_that_are_no_bound(kind):
    n = ql.Placeholder("n")
    i2 = ql.Element("i2", belong_to=ql.Placeholder("m", ndim=2))
    k = ql.Element("k", belong_to=ql.Placeholder("q", ndim=3))
    r = ql.Element("r", belong_to=(0, 3)).belong_to
    # An array element, a subscripted element with dimensions left, a range and a condition.
    for bound in (i2, k[0], r, n == 1):
        with pytest.raises(ql.ModelingError) as info:
            make_var(kind, shape=[2], lower_bound=bound)
        assert info.value.args == ("the input object is not used as the bound of a decision variable",)
