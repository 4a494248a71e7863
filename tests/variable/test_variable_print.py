import pytest

import quenlith as ql
from variable_support import ALL_KINDS, BOUNDED_KINDS, make_var


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_repr_of_a_scalar_variable(kind):
    z = make_var(kind, "z")
    bounds = "" if kind == "BinaryVar" else ", lower_bound=NumberLit(value=0), upper_bound=NumberLit(value=10)"
    assert repr(z) == f"{kind}(name='z', shape=[]{bounds})"
    assert str(z) == "z"
    assert z._repr_latex_() == r"$$\displaystyle z$$"


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_repr_with_shape_latex_and_description(kind):
    n = ql.Placeholder("n")
    x = make_var(kind, "x", shape=[124, n], latex=r"\xi", description="weights")
    bounds = "" if kind == "BinaryVar" else ", lower_bound=NumberLit(value=0), upper_bound=NumberLit(value=10)"
    assert repr(x) == (
        f"{kind}(name='x', shape=[NumberLit(value=124), Placeholder(name='n', ndim=0)]{bounds}, "
        "latex='\\xi', description='weights')"
    )
    assert str(x) == "x"
    assert x._repr_latex_() == r"$$\displaystyle \xi$$"


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
def test_repr_shows_array_bounds(kind):
    u = ql.Placeholder("u", ndim=1)
    c = ql.Placeholder("c", ndim=2)
    x = make_var(kind, "x", shape=[3], lower_bound=u, upper_bound=c[0], description="d")
    assert repr(x) == (
        f"{kind}(name='x', shape=[NumberLit(value=3)], lower_bound=Placeholder(name='u', ndim=1), "
        "upper_bound=Placeholder(name='c', ndim=2)[NumberLit(value=0)], description='d')"
    )


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_repr_of_a_subscripted_variable(kind):
    x = make_var(kind, "x", shape=[124])
    bounds = "" if kind == "BinaryVar" else ", lower_bound=NumberLit(value=0), upper_bound=NumberLit(value=10)"
    assert repr(x[123]) == f"{kind}(name='x', shape=[NumberLit(value=124)]{bounds})[NumberLit(value=123)]"
    assert str(x[123]) == "x[123]"


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_set_latex(kind):
    x = make_var(kind, "x", shape=[2])
    before = x[0]
    assert x.set_latex("X") is None
    assert x._repr_latex_() == r"$$\displaystyle X$$"
    assert "latex='X'" in repr(x)
    # A subscript taken earlier keeps the variable as it was then; one taken now sees the text.
    assert "latex=" not in repr(before)
    assert "latex='X'" in repr(x[0])
    x.set_latex()
    assert x._repr_latex_() == r"$$\displaystyle x$$"
    assert "latex=" not in repr(x)
    x.set_latex(latex="")
    assert x._repr_latex_() == r"$$\displaystyle $$"
    x.set_latex(None)
    assert "latex=" not in repr(x)
    with pytest.raises(TypeError, match="latex"):
        x.set_latex(1)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_printing_works_on_arrays(kind):
    x = make_var(kind, "x", shape=[2, 2])
    assert str(x) == "x"
    assert x._repr_latex_() == r"$$\displaystyle x$$"


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_truth_value_and_hash_are_refused(kind):
    z = make_var(kind, "z")
    with pytest.raises(TypeError) as info:
        bool(z)
    assert str(info.value) == f"Converting {kind} to boolean is unsupported to avoid ambiguity and unexpected behavior."
    with pytest.raises(TypeError, match="unhashable"):
        hash(z)
