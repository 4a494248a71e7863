import pytest

import quenlith as ql


def test_subscripts_getter_holds_number_literals():
    x = ql.Placeholder("x", ndim=2)
    s = x[0][1]
    assert [type(v) for v in s.subscripts] == [ql.NumberLit, ql.NumberLit]
    assert [v.value for v in s.subscripts] == [0, 1]
    assert x[1.5].subscripts[0].value == 1.5
    assert x[-1].subscripts[0].value == -1


def test_range_getters():
    r = ql.Element("i", 10).belong_to
    assert isinstance(r.start, ql.NumberLit) and r.start.value == 0
    assert isinstance(r.end, ql.NumberLit) and r.end.value == 10
    assert r.start.dtype == ql.DataType.INTEGER


def test_float_set_keeps_integer_start():
    r = ql.Element("i", 2.5).belong_to
    assert r.start.dtype == ql.DataType.INTEGER and r.start.value == 0
    assert r.end.dtype == ql.DataType.FLOAT and r.end.value == 2.5


def test_bool_set():
    r = ql.Element("i", True).belong_to
    assert r.end.value == 1
    assert r.end.dtype == ql.DataType.INTEGER


def test_huge_int_set_is_a_float_bound():
    r = ql.Element("i", 2**70).belong_to
    assert r.end.dtype == ql.DataType.FLOAT
    assert r.end.value == float(2**70)


def test_scalar_subscript_takes_part_in_arithmetic():
    x = ql.Placeholder("x", ndim=1)
    i = ql.Element("i", 10)
    assert str(x[i] + 1) == "x[i] + 1"
    assert str(2 * x[i]) == "2 * x[i]"


def test_array_length_takes_part_in_arithmetic():
    a = ql.Placeholder("a", ndim=1)
    assert str(a.len_at(0) - 1) == "len(a, 0) - 1"


def test_array_length_latex_inside_expressions():
    a = ql.Placeholder("a", ndim=1)
    n = a.len_at(0, latex="N")
    assert (n + 1)._repr_latex_() == r"$$\displaystyle N + 1$$"


@pytest.mark.parametrize("index", [lambda y: y + 1, lambda y: (0, y * 2)])
def test_decision_variable_inside_a_subscript_expression(index):
    y = ql.BinaryVar("y")
    p = ql.Placeholder("p", ndim=2)
    with pytest.raises(ql.ModelingError, match="^a subscript contains a decision variable$"):
        p[index(y)]


def test_decision_variable_inside_a_set_expression():
    y = ql.BinaryVar("y")
    with pytest.raises(ql.ModelingError, match="^the upper bound contains a decision variable$"):
        ql.Element("e", y + 1)


def test_range_from_expression_bounds():
    n = ql.Placeholder("N")
    r = ql.Element("i", (1, n + 1)).belong_to
    assert str(r) == "[1..N + 1)"


def test_huge_negative_set_text():
    with pytest.raises(ValueError) as info:
        ql.Element("i", -(2**70))
    assert str(info.value) == "`Range.start` (= 0) is larger than `Range.end` (= -1180591620717411300000)"


def test_small_float_set_text():
    with pytest.raises(ValueError) as info:
        ql.Element("i", (1e-7, 0))
    assert str(info.value) == "`Range.start` (= 0.0000001) is larger than `Range.end` (= 0)"
