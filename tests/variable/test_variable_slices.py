import pytest

import quenlith as ql
from variable_support import ALL_KINDS, make_var


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize(
    "index",
    [slice(None), (slice(None), 0), (0, slice(1, 3)), [slice(None), slice(None)], (slice(0, 2), 1, 2)],
    ids=["full", "first_axis", "second_axis", "list", "more_items_than_axes"],
)
def test_slices_give_a_dummy_indexed_var(kind, index):
    x = make_var(kind, shape=[3, 4])
    d = x[index]
    assert type(d) is ql.DummyIndexedVar


def test_dummy_indexed_var_is_no_expression():
    x = ql.BinaryVar("x", shape=[3, 3])
    d = x[:, 0]
    for member in ("__add__", "__mul__", "__neg__", "__truediv__", "set_latex", "_repr_latex_"):
        assert not hasattr(d, member)
    with pytest.raises(TypeError):
        d + 1
    with pytest.raises(TypeError):
        d[0]


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize(
    "index, error, message",
    [
        ((slice(0, 3, 1), 0), ql.ModelingError,
         "The 0-th subscript of the {kind} named 'x' uses a slice with a step `1`. However, the slice with a step is not supported."),
        ((0, slice(None, None, 2)), ql.ModelingError,
         "The 1-th subscript of the {kind} named 'x' uses a slice with a step `2`. However, the slice with a step is not supported."),
        ((slice(3, 3), 0), ValueError, "`Range.start` (= 3) is equal to `Range.end` (= 3)"),
        ((slice(5, 3), 0), ValueError, "`Range.start` (= 5) is larger than `Range.end` (= 3)"),
        ((slice(2.5, 1), 0), ValueError, "`Range.start` (= 2.5) is larger than `Range.end` (= 1)"),
        ((0, slice(None, 0)), ValueError, "`Range.start` (= 0) is equal to `Range.end` (= 0)"),
        ((slice("a", None), 0), TypeError, "failed to convert into expression."),
        ((slice(None, [1]), 0), TypeError, "failed to convert into expression."),
        ((slice(None, None, "s"), 0), TypeError, "failed to convert into expression."),
        # The items are handled in order: the first slice's failure wins over a later one's.
        ((slice(3, 3), slice("a", None)), ValueError, "`Range.start` (= 3) is equal to `Range.end` (= 3)"),
        ((slice("a", None), slice(3, 3)), TypeError, "failed to convert into expression."),
        # Within one slice: start, stop, step, then the range.
        ((slice(3, "b", 2), 0), TypeError, "failed to convert into expression."),
        ((slice(3, 3, 2), 0), ql.ModelingError,
         "The 0-th subscript of the {kind} named 'x' uses a slice with a step `2`. However, the slice with a step is not supported."),
    ],
)
def test_slice_errors(kind, index, error, message):
    x = make_var(kind, shape=[3, 4])
    with pytest.raises(error) as info:
        x[index]
    assert type(info.value) is error
    assert info.value.args == (message.format(kind=kind),)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_decision_variables_in_sliced_subscripts(kind):
    x = make_var(kind, shape=[3, 4])
    y = ql.IntegerVar("y", lower_bound=0, upper_bound=2)
    cases = [
        ((slice(y, None), 0), "the lower bound contains a decision variable"),
        ((slice(None, y), 0), "the upper bound contains a decision variable"),
        ((slice(None), y), "a subscript contains a decision variable"),
    ]
    for index, message in cases:
        with pytest.raises(ql.ModelingError) as info:
            x[index]
        assert info.value.args == (message,)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_open_slice_without_an_axis_is_refused(kind):
    # An open stop stands for the length of its axis; past the last axis there is none to read.
    z = make_var(kind, "z")
    with pytest.raises(ql.ModelingError) as info:
        z[:]
    assert info.value.args == (f"the scalar `{kind} {{ name: z }}` is not subscriptable",)
    x = make_var(kind, shape=[3, 4])
    for index in ((slice(None), 0, slice(None)), (0, 1, slice(2, None)), (0, 0, 0, slice(None))):
        with pytest.raises(ql.ModelingError) as info:
            x[index]
        assert info.value.args == (
            f"the number of subscripts (= {len(index)}) is greater than the dimensionality of the variable `x` (= 2)",
        )


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_closed_slice_past_the_axes_builds(kind):
    x = make_var(kind, shape=[3, 4])
    assert type(x[0, 1, 0:2]) is ql.DummyIndexedVar
    assert type(make_var(kind, "z")[0:2]) is ql.DummyIndexedVar


def test_slices_of_a_subscript_are_not_dummy_indexed():
    x = ql.BinaryVar("x", shape=[3, 3])
    with pytest.raises(TypeError):
        x[0][:]


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_dummy_indexed_var_is_refused_as_an_expression(kind):
    x = make_var(kind, "x", shape=[2, 2])
    d = x[:, 0]
    p = ql.Placeholder("p")
    message = (
        f"dummy indexed {kind} with name 'x' must be called the `sum` or `prod` method to be converted into an expression."
    )
    for use in (lambda: p + d, lambda: p * d, lambda: p == d, lambda: ql.BinaryVar("b", shape=[d])):
        with pytest.raises(ql.ModelingError) as info:
            use()
        assert info.value.args == (message,)
    # Where the conversion is only one reading among others, the reading's own message is dropped.
    with pytest.raises(ql.ModelingError, match="^the input object is not used as the bound of a decision variable$"):
        ql.ContinuousVar("c", lower_bound=d, upper_bound=1)
    with pytest.raises(IndexError, match="^Invalid index: "):
        x[d]


def dummy_of(reduction):
    """The index element of a reduction, with its range as text."""
    index = reduction.index
    return index.name, str(index.belong_to), index.description, index._repr_latex_()


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize("method, cls", [("sum", "SumOp"), ("prod", "ProdOp")])
def test_reduction_over_a_sliced_axis(kind, method, cls):
    n = ql.Placeholder("n")
    j = ql.Element("j", belong_to=n)
    x = make_var(kind, "x", shape=[n, n])
    r = getattr(x[:, j], method)()
    assert type(r) is getattr(ql, cls)
    assert r.condition is None
    assert dummy_of(r) == ("__dummy_x_0", "[0..n)", "dummy index at 0 for x", r"$$\displaystyle \ast_{0}$$")
    operand = r.operand
    assert type(operand) is ql.Subscript and operand.ndim == 0
    assert [s.name for s in operand.subscripts] == ["__dummy_x_0", "j"]
    assert type(operand.variable) is getattr(ql, kind)
    i = ql.Element("__dummy_x_0", belong_to=n)
    assert str(r) == str(getattr(ql, method)(i, x[i, j]))


@pytest.mark.parametrize(
    "index, expected",
    [
        ((slice(2, 5), 0), ("__dummy_x_0", "[2..5)", "dummy index at 0 for x", r"$$\displaystyle \ast_{0}$$")),
        ((slice(None, 3), 0), ("__dummy_x_0", "[0..3)", "dummy index at 0 for x", r"$$\displaystyle \ast_{0}$$")),
        ((0, slice(None)), ("__dummy_x_1", "[0..m)", "dummy index at 1 for x", r"$$\displaystyle \ast_{1}$$")),
        ((1, slice(1.5, None)), ("__dummy_x_1", "[1.5..m)", "dummy index at 1 for x", r"$$\displaystyle \ast_{1}$$")),
    ],
)
def test_dummy_ranges_and_names(index, expected):
    x = ql.BinaryVar("x", shape=[4, ql.Placeholder("m")])
    assert dummy_of(x[index].sum()) == expected


def test_several_slices_nest_with_the_first_outermost():
    x = ql.IntegerVar("x", shape=[2, 3], lower_bound=0, upper_bound=1)
    r = x[:, :].sum()
    assert r.index.name == "__dummy_x_0"
    inner = r.operand
    assert type(inner) is ql.SumOp and inner.index.name == "__dummy_x_1"
    assert str(inner.index.belong_to) == "[0..3)"
    assert str(inner.operand) == "x[__dummy_x_0, __dummy_x_1]"
    assert str(x[:, :].prod()) == "prod(__dummy_x_0 in [0..2), prod(__dummy_x_1 in [0..3), x[__dummy_x_0, __dummy_x_1]))"


def test_reducing_leaves_the_dummy_indexed_var_as_it_was():
    x = ql.BinaryVar("x", shape=[3, 3])
    d = x[:, 1]
    first, second = d.sum(), d.sum()
    assert first is not second and str(first) == str(second)
    assert type(d.prod()) is ql.ProdOp


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize("method", ["sum", "prod"])
def test_reduction_errors(kind, method):
    x = make_var(kind, "x", shape=[3, 4])
    z = make_var(kind, "z")
    cases = [
        (x[:], "the dimensionality of the subscripted variable `x[__dummy_x_0]` must be zero, but actually 1"),
        (x[0:2, 0, 1], "the number of subscripts (= 3) is greater than the dimensionality of the variable `x` (= 2)"),
        (z[0:2], f"the scalar `{kind} {{ name: z }}` is not subscriptable"),
    ]
    for d, message in cases:
        with pytest.raises(ql.ModelingError) as info:
            getattr(d, method)()
        assert info.value.args == (message,)


def test_reduction_method_surface():
    assert ql.DummyIndexedVar.sum.__text_signature__ == "($self)"
    assert ql.DummyIndexedVar.prod.__text_signature__ == "($self)"
    for method in (ql.DummyIndexedVar.sum, ql.DummyIndexedVar.prod):
        doc = method.__doc__
        assert "`__dummy_{decision_var.name}_{axis}`" in doc
        assert "`dummy index at {axis} for {decision_var.name}`" in doc
        assert "`\\\\ast_{axis}`" in doc
    x = ql.BinaryVar("x", shape=[2])
    with pytest.raises(TypeError):
        x[:].sum(1)
