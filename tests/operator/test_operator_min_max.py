"""min and max: terms as given, the decision-variable check and its error order, texts."""
import pytest

import quenlith as ql


@pytest.fixture
def sym():
    a, b, c = ql.Placeholder("a"), ql.Placeholder("b"), ql.Placeholder("c")
    x = ql.BinaryVar("x")
    i = ql.Element("i", belong_to=10)
    return a, b, c, x, i


@pytest.mark.parametrize("fn, cls", [("min", "MinOp"), ("max", "MaxOp")])
def test_operator_min_max_keep_terms_as_given(fn, cls, sym):
    a, b, c, x, i = sym
    f = getattr(ql, fn)
    one = f(a)
    assert type(one) is getattr(ql, cls)
    assert [t.name for t in one.terms] == ["a"]
    assert [t.name for t in f(a, a).terms] == ["a", "a"]
    nested = f(f(a, b), c)
    terms = nested.terms
    assert len(terms) == 2
    assert type(terms[0]) is getattr(ql, cls)
    assert [t.name for t in terms[0].terms] == ["a", "b"]
    assert terms[1].name == "c"
    # The minimum of a, b and a minimum stays three terms, the last one nested.
    assert [type(t) for t in f(a, b, f(c, i)).terms] == [ql.Placeholder, ql.Placeholder, getattr(ql, cls)]
    assert f().terms == []


def test_operator_min_terms_getter_gives_new_objects(sym):
    a, b, *_ = sym
    node = ql.min(a, b)
    first = node.terms
    first.append(1)
    first[0].set_latex("Z")
    assert len(node.terms) == 2
    assert node._repr_latex_() == r"$$\displaystyle \min\left(a, b\right)$$"
    assert node.terms[0] is not node.terms[0]


@pytest.mark.parametrize("fn", ["min", "max"])
def test_operator_min_max_term_position_in_message(fn, sym):
    a, b, c, x, i = sym
    f = getattr(ql, fn)
    y = ql.BinaryVar("y", shape=[10])
    cases = [((a, x), 1), ((x, a), 0), ((a, b, c, x ** 2), 3), ((x ** 2, x), 0), ((a, y[i], x), 1),
             ((a, ql.sum(i, y[i])), 1)]
    for args, position in cases:
        with pytest.raises(ql.ModelingError) as info:
            f(*args)
        assert str(info.value) == f"the {position}-th term contains a decision variable"


@pytest.mark.parametrize("fn", ["min", "max"])
def test_operator_min_max_conversion_error_wins(fn, sym):
    a, b, c, x, i = sym
    f = getattr(ql, fn)
    # Every operand is converted before any is checked.
    with pytest.raises(TypeError) as info:
        f(x, "s")
    assert str(info.value) == "argument 'operands': failed to convert into expression."
    with pytest.raises(TypeError) as info:
        f(x, ql.Placeholder("v", ndim=1))
    assert str(info.value) == "argument 'operands': failed to convert into expression."
    with pytest.raises(ql.ModelingError) as info:
        f(x, ql.BinaryVar("z", shape=[2])[:])
    assert str(info.value).startswith("dummy indexed BinaryVar with name 'z'")


@pytest.mark.parametrize("fn, word", [("min", "min"), ("max", "max")])
def test_operator_min_max_texts(fn, word, sym):
    a, b, c, x, i = sym
    f = getattr(ql, fn)
    node = f(a, b ** c)
    assert str(node) == f"{word}(a, b ** c)"
    assert repr(node) == f"{word}(Placeholder(name='a', ndim=0), Placeholder(name='b', ndim=0) ** Placeholder(name='c', ndim=0))"
    assert node._repr_latex_() == f"$$\\displaystyle \\{word}\\left(a, b^{{c}}\\right)$$"
    assert str(f()) == f"{word}()"
    assert f()._repr_latex_() == f"$$\\displaystyle \\{word}\\left(\\right)$$"
    node.set_latex("M")
    assert node._repr_latex_() == r"$$\displaystyle M$$"
    assert str(node) == f"{word}(a, b ** c)"


@pytest.mark.parametrize("fn, cls", [("min", "MinOp"), ("max", "MaxOp")])
def test_operator_min_max_bool_and_arithmetic(fn, cls, sym):
    a, b, *_ = sym
    node = getattr(ql, fn)(a, b)
    with pytest.raises(TypeError) as info:
        bool(node)
    assert str(info.value) == f"Converting {cls} to boolean is unsupported to avoid ambiguity and unexpected behavior."
    powered = node ** a
    assert type(powered) is ql.PowOp
    assert type(powered.base) is getattr(ql, cls)
