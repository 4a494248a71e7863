import pytest

import quenlith as ql


def texts(obj):
    return str(obj), repr(obj), obj._repr_latex_()


def test_placeholder_texts():
    assert texts(ql.Placeholder("a")) == ("a", "Placeholder(name='a', ndim=0)", r"$$\displaystyle a$$")
    p = ql.Placeholder("p1", latex="p", description="d")
    assert texts(p) == ("p1", "Placeholder(name='p1', ndim=0, latex='p', description='d')", r"$$\displaystyle p$$")


def test_placeholder_set_latex():
    m = ql.Placeholder("m", ndim=2)
    assert m.set_latex(r"\mu") is None
    assert m._repr_latex_() == r"$$\displaystyle \mu$$"
    assert str(m) == "m"


def test_element_texts():
    n = ql.Placeholder("N")
    i = ql.Element("i", n)
    assert texts(i) == (
        "i",
        "Element(name='i', belong_to=(NumberLit(value=0), Placeholder(name='N', ndim=0)))",
        r"$$\displaystyle i$$",
    )
    e = ql.Element("e", ql.Placeholder("a", ndim=2), latex="E", description="rows")
    assert repr(e) == "Element(name='e', belong_to=Placeholder(name='a', ndim=2), latex='E', description='rows')"
    assert e._repr_latex_() == r"$$\displaystyle E$$"


def test_range_texts():
    r = ql.Element("i", 10).belong_to
    assert str(r) == "[0..10)"
    assert repr(r) == "(NumberLit(value=0), NumberLit(value=10))"
    r = ql.Element("i", ql.Placeholder("N")).belong_to
    assert str(r) == "[0..N)"
    r = ql.Element("i", (ql.Placeholder("N"), 2.5)).belong_to
    assert repr(r) == "(Placeholder(name='N', ndim=0), NumberLit(value=2.5))"


def test_subscript_texts():
    c = ql.Placeholder("c", ndim=1)
    i = ql.Element("i", ql.Placeholder("N"))
    s = c[i]
    assert str(s) == "c[i]"
    assert repr(s) == (
        "Placeholder(name='c', ndim=1)[Element(name='i', belong_to=(NumberLit(value=0), Placeholder(name='N', ndim=0)))]"
    )
    assert s._repr_latex_() == r"$$\displaystyle c_{i}$$"


def test_docstring_examples_repr():
    a = ql.Placeholder("a", ndim=2)
    assert repr(a[123]) == "Placeholder(name='a', ndim=2)[NumberLit(value=123)]"
    e = ql.Element("e", belong_to=a)
    assert repr(e[123]) == "Element(name='e', belong_to=Placeholder(name='a', ndim=2))[NumberLit(value=123)]"


def test_subscript_with_dimensions_left_still_prints():
    a = ql.Placeholder("A", ndim=2)
    i = ql.Placeholder("i")
    assert str(a[i]) == "A[i]"
    assert str(a[i][i]) == str(a[i, i]) == "A[i, i]"


def test_subscript_set_latex_is_dropped_by_further_subscripting():
    a = ql.Placeholder("A", ndim=2)
    i, j = ql.Placeholder("i"), ql.Placeholder("j")
    s = a[i]
    assert s.set_latex("S") is None
    assert s._repr_latex_() == r"$$\displaystyle S$$"
    assert s[j]._repr_latex_() == r"$$\displaystyle A_{i, j}$$"
    assert repr(s[j]) == repr(a[i, j])


def test_array_length_texts():
    c = ql.Placeholder("c", ndim=1)
    n = c.len_at(0)
    assert texts(n) == (
        "len(c, 0)",
        "ArrayLength(array=Placeholder(name='c', ndim=1), axis=0)",
        r"$$\displaystyle \mathrm{len}\left(c, 0\right)$$",
    )
    n = ql.ArrayLength(c, 0, latex="N", description="size")
    assert texts(n) == (
        "len(c, 0)",
        "ArrayLength(array=Placeholder(name='c', ndim=1), axis=0, latex='N', description='size')",
        r"$$\displaystyle N$$",
    )
    assert ql.ArrayLength(c, 0, latex="")._repr_latex_() == r"$$\displaystyle $$"


def test_array_length_latex_uses_array_latex():
    a = ql.Placeholder("a", ndim=2, latex="A")
    assert ql.ArrayLength(a, 1)._repr_latex_() == r"$$\displaystyle \mathrm{len}\left(A, 1\right)$$"


def test_array_length_of_subscript_texts():
    b = ql.Placeholder("b", ndim=3)
    i = ql.Placeholder("i")
    n = b[i].shape[1]
    assert str(n) == "len(b[i], 1)"
    with pytest.raises(ql.ModelingError) as info:
        ql.ArrayLength(b[i], 2)
    assert str(info.value) == "axis 2 is out of bounds for the axis of the array b[i]"


def test_array_length_set_latex():
    c = ql.Placeholder("c", ndim=1)
    n = c.len_at(0)
    array = n.array
    array.set_latex("C")
    assert n._repr_latex_() == r"$$\displaystyle \mathrm{len}\left(c, 0\right)$$"
    assert n.set_latex("n") is None
    assert n._repr_latex_() == r"$$\displaystyle n$$"
    n.set_latex()
    assert n._repr_latex_() == r"$$\displaystyle \mathrm{len}\left(c, 0\right)$$"


@pytest.mark.parametrize(
    "make, message",
    [
        (
            lambda a, i: a[i][i, i],
            "ModelingError: the number of subscripts (= 2) is greater than the dimensionality of the variable `A[i]` (= 1)",
        ),
        (
            lambda a, i: a[i, i, i],
            "ModelingError: the number of subscripts (= 3) is greater than the dimensionality of the variable `A` (= 2)",
        ),
    ],
)
def test_too_many_subscripts_texts(make, message):
    a = ql.Placeholder("A", ndim=2)
    i = ql.Placeholder("i")
    with pytest.raises(IndexError) as info:
        make(a, i)
    assert str(info.value) == message


def test_scalar_subscript_refusal_text():
    a = ql.Placeholder("A", ndim=2)
    i, j = ql.Placeholder("i"), ql.Placeholder("j")
    with pytest.raises(TypeError) as info:
        a[i, j][i]
    assert str(info.value) == "ModelingError: the scalar `A[i, j]` is not subscriptable"


@pytest.mark.parametrize(
    "make, axis, message",
    [
        (lambda a, i: a[i], 1, "axis 1 is out of bounds for the axis of the array A[i]"),
        (lambda a, i: a[i, i], 0, "Can't get length of a scalar"),
    ],
)
def test_subscript_len_at_texts(make, axis, message):
    a = ql.Placeholder("A", ndim=2)
    i = ql.Placeholder("i")
    with pytest.raises(ql.ModelingError) as info:
        make(a, i).len_at(axis)
    assert str(info.value) == message


@pytest.mark.parametrize(
    "op",
    [
        lambda s: s + 1,
        lambda s: 1 + s,
        lambda s: s * 2,
        lambda s: -s,
        lambda s: s == 1,
        lambda s: 1 <= s,
    ],
)
def test_arithmetic_on_subscript_with_dimensions_left(op):
    a = ql.Placeholder("A", ndim=2)
    i = ql.Placeholder("i")
    with pytest.raises(ql.ModelingError) as info:
        op(a[i])
    assert str(info.value) == "the dimensionality of the subscripted variable `A[i]` must be zero, but actually 1"


@pytest.mark.parametrize("op", [lambda p: p + 1, lambda p: 1 + p, lambda p: p < 1, lambda p: -p])
def test_arithmetic_on_array_placeholder_and_element(op):
    m = ql.Placeholder("m", ndim=2)
    with pytest.raises(ql.ModelingError) as info:
        op(m)
    assert str(info.value) == "the dimensionality of the Placeholder { name: m } must be zero, but is actually 2"
    e = ql.Element("e", m)
    with pytest.raises(ql.ModelingError) as info:
        op(e)
    assert str(info.value) == "the dimensionality of the Element { name: e } must be zero, but is actually 1"


@pytest.mark.parametrize(
    "make, name",
    [
        (lambda: ql.Placeholder("a"), "Placeholder"),
        (lambda: ql.Element("i", 3), "Element"),
        (lambda: ql.Placeholder("x", ndim=1)[0], "Subscript"),
        (lambda: ql.Placeholder("x", ndim=1).len_at(0), "ArrayLength"),
    ],
)
def test_truth_value_is_refused(make, name):
    with pytest.raises(TypeError) as info:
        bool(make())
    assert str(info.value) == (
        f"Converting {name} to boolean is unsupported to avoid ambiguity and unexpected behavior."
    )


def test_no_hash():
    for obj in [ql.Placeholder("a"), ql.Element("i", 3), ql.Placeholder("x", ndim=1)[0]]:
        with pytest.raises(TypeError):
            hash(obj)
