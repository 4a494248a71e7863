import pytest

import quenlith as ql
from variable_support import BOUNDED_KINDS, PHRASES, make_var

NOT_A_BOUND = "the input object is not used as the bound of a decision variable"


def lower_message(kind, b, n):
    return f"the number of dimensions of a lower bound (= {b}) must be equal to zero or the number of {PHRASES[kind]} (= {n})"


def upper_message(kind, b, n):
    return f"the number of dimensions of a upper bound (= {b}) must be equal to zero or the number of {PHRASES[kind]} (= {n})"


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
def test_array_bounds_of_the_variables_dimensionality(kind):
    a = ql.Placeholder("a", ndim=2)
    c = ql.Placeholder("c", ndim=3)
    x = make_var(kind, shape=[3, 4], lower_bound=a, upper_bound=c[0])
    lb, ub = x.lower_bound, x.upper_bound
    assert type(lb) is ql.Placeholder and lb.name == "a" and lb.ndim == 2
    assert type(ub) is ql.Subscript and ub.ndim == 2
    assert ub.variable.name == "c"


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
def test_scalar_objects_are_expression_bounds_for_any_shape(kind):
    n = ql.Placeholder("n")
    a = ql.Placeholder("a", ndim=1)
    y = ql.BinaryVar("y")
    x = make_var(kind, shape=[2, 2, 2], lower_bound=n, upper_bound=a[1])
    assert type(x.lower_bound) is ql.Placeholder and x.lower_bound.ndim == 0
    assert type(x.upper_bound) is ql.Subscript and x.upper_bound.ndim == 0
    # A scalar decision variable is accepted too: nothing looks inside an expression bound.
    z = make_var(kind, lower_bound=y, upper_bound=2 * y + 1)
    assert type(z.lower_bound) is ql.BinaryVar and z.lower_bound.name == "y"
    assert type(z.upper_bound) is ql.AddOp and str(z.upper_bound) == "2 * y + 1"


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
@pytest.mark.parametrize(
    "make_bound",
    [
        lambda: None,
        lambda: "a",
        lambda: [0, 1],
        lambda: ql.Subscript,
        lambda: ql.BinaryVar("w", shape=[2]),
        lambda: ql.BinaryVar("w", shape=[2, 2])[0],
    ],
    ids=["none", "str", "list", "class", "array_var", "subscripted_var"],
)
def test_values_that_are_no_bound(kind, make_bound):
    bound = make_bound()
    for kwargs in ({"lower_bound": bound}, {"upper_bound": bound}):
        with pytest.raises(ql.ModelingError) as info:
            make_var(kind, shape=[2], **kwargs)
        assert info.value.args == (NOT_A_BOUND,)


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
@pytest.mark.parametrize(
    "shape, lower_ndim, upper_ndim, expected",
    [
        ([2, 2], 1, 0, ("lower", 1, 2)),
        ([2, 2], 0, 1, ("upper", 1, 2)),
        ([2, 2], 3, 1, ("lower", 3, 2)),  # both wrong: only the lower bound is reported
        ([], 1, 0, ("lower", 1, 0)),
        ([], 0, 2, ("upper", 2, 0)),
        ([5], 1, 1, None),
        ([5, 5, 5], 3, 0, None),
    ],
)
def test_bound_dimension_rule(kind, shape, lower_ndim, upper_ndim, expected):
    def bound(ndim):
        return ql.Placeholder("p", ndim=ndim) if ndim else ql.Placeholder("s")

    call = lambda: make_var(kind, shape=shape, lower_bound=bound(lower_ndim), upper_bound=bound(upper_ndim))
    if expected is None:
        assert call().ndim == len(shape)
        return
    which, b, n = expected
    with pytest.raises(ql.ModelingError) as info:
        call()
    message = lower_message(kind, b, n) if which == "lower" else upper_message(kind, b, n)
    assert info.value.args == (message,)


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
def test_subscript_bound_counts_the_dimensions_left(kind):
    c = ql.Placeholder("c", ndim=3)
    with pytest.raises(ql.ModelingError) as info:
        make_var(kind, shape=[4], lower_bound=0, upper_bound=c[0])
    assert info.value.args == (upper_message(kind, 2, 1),)


def test_huge_bound_dimensionality_is_reported():
    big = ql.Placeholder("big", ndim=2**62)
    with pytest.raises(ql.ModelingError) as info:
        ql.ContinuousVar("x", lower_bound=big, upper_bound=1)
    assert info.value.args == (lower_message("ContinuousVar", 2**62, 0),)
