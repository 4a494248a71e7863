"""Comparisons built by the expression classes, and the member set of the condition classes."""

import pytest

import quenlith as ql

x = ql.Placeholder("x")
y = ql.Placeholder("y")
FAILED_COND = "failed to convert into a conditional expression."
FAILED_EXPR = "failed to convert into expression."


def bool_message(name):
    return f"Converting {name} to boolean is unsupported to avoid ambiguity and unexpected behavior."


@pytest.mark.parametrize(
    "build, cls, plain, tex",
    [
        (lambda: x == y, ql.EqualOp, "x == y", "x = y"),
        (lambda: x != y, ql.NotEqualOp, "x != y", "x \\neq y"),
        (lambda: x < y, ql.LessThanOp, "x < y", "x < y"),
        (lambda: x <= y, ql.LessThanEqualOp, "x <= y", "x \\leq y"),
        (lambda: x > y, ql.GreaterThanOp, "x > y", "x > y"),
        (lambda: x >= y, ql.GreaterThanEqualOp, "x >= y", "x \\geq y"),
    ],
)
def test_comparison_classes_and_texts(build, cls, plain, tex):
    c = build()
    assert type(c) is cls
    assert str(c) == plain
    assert c._repr_latex_() == "$$\\displaystyle " + tex + "$$"
    assert repr(c) == plain.replace("x", "Placeholder(name='x', ndim=0)", 1).replace(
        "y", "Placeholder(name='y', ndim=0)"
    )


@pytest.mark.parametrize(
    "build, cls, text",
    [
        (lambda: 1 < x, ql.GreaterThanOp, "x > 1"),
        (lambda: 1 <= x, ql.GreaterThanEqualOp, "x >= 1"),
        (lambda: 1 > x, ql.LessThanOp, "x < 1"),
        (lambda: 1 >= x, ql.LessThanEqualOp, "x <= 1"),
        (lambda: 1 == x, ql.EqualOp, "x == 1"),
        (lambda: 1 != x, ql.NotEqualOp, "x != 1"),
    ],
)
def test_reflected_comparisons_keep_the_expression_on_the_left(build, cls, text):
    c = build()
    assert type(c) is cls
    assert str(c) == text
    assert type(c.left) is ql.Placeholder


def test_comparison_sides_are_never_parenthesised():
    assert str(x**2 <= y % 3) == "x ** 2 <= y % 3"
    assert (x**2 <= y)._repr_latex_() == "$$\\displaystyle x^{2} \\leq y$$"
    assert repr(x**2 == 1) == (
        "Placeholder(name='x', ndim=0) ** NumberLit(value=2) == NumberLit(value=1)"
    )


@pytest.mark.parametrize(
    "op, cls, plain, rep, tex",
    [
        (lambda a, b: a & b, ql.AndOp, " and ", " & ", " \\land "),
        (lambda a, b: a | b, ql.OrOp, " or ", " | ", " \\lor "),
        (lambda a, b: a ^ b, ql.XorOp, " xor ", " ^ ", " \\oplus "),
    ],
)
def test_logical_operators(op, cls, plain, rep, tex):
    a = x == 1
    b = y < 2
    c = op(a, b)
    assert type(c) is cls
    assert str(c) == "x == 1" + plain + "y < 2"
    assert repr(c) == repr(a) + rep + repr(b)
    assert c._repr_latex_() == "$$\\displaystyle x = 1" + tex + "y < 2$$"
    assert [str(t) for t in c.terms] == ["x == 1", "y < 2"]


def test_logical_nodes_are_never_flattened():
    a, b, c = x == 1, y == 2, x < 3
    e = (a & b) & c
    assert len(e.terms) == 2
    assert type(e.terms[0]) is ql.AndOp
    assert str(e) == "x == 1 and y == 2 and x < 3"
    f = a | (b & c)
    assert type(f.terms[1]) is ql.AndOp
    assert str(f) == "x == 1 or (y == 2 and x < 3)"


@pytest.mark.parametrize(
    "op",
    [
        lambda c: c & 1,
        lambda c: 1 & c,
        lambda c: c | True,
        lambda c: True | c,
        lambda c: c ^ x,
        lambda c: x ^ c,
        lambda c: c & None,
    ],
)
def test_logical_operand_that_is_no_condition(op):
    with pytest.raises(TypeError) as info:
        op(x == 1)
    assert str(info.value) == FAILED_COND


@pytest.mark.parametrize("op", [lambda c: c == x, lambda c: x == c, lambda c: c + x, lambda c: x * c])
def test_condition_inside_arithmetic_or_comparison(op):
    with pytest.raises(TypeError) as info:
        op(x == 1)
    assert str(info.value) == FAILED_EXPR


def test_conditions_compare_and_hash_by_identity():
    c1 = x == 1
    c2 = x == 1
    assert (c1 == c2) is False
    assert (c1 == c1) is True
    assert len({c1, c2, c1}) == 2
    with pytest.raises(TypeError):
        c1 < c2
    with pytest.raises(TypeError):
        c1 + 1


CONDITIONS = [
    lambda: x == 1,
    lambda: x != 1,
    lambda: x < 1,
    lambda: x <= 1,
    lambda: x > 1,
    lambda: x >= 1,
    lambda: (x == 1) & (y == 1),
    lambda: (x == 1) | (y == 1),
    lambda: (x == 1) ^ (y == 1),
]


@pytest.mark.parametrize("build", CONDITIONS)
def test_truth_test_of_every_condition_class(build):
    c = build()
    with pytest.raises(TypeError) as info:
        bool(c)
    assert str(info.value) == bool_message(type(c).__name__)


def test_chained_comparison_raises():
    with pytest.raises(TypeError, match=bool_message("LessThanOp")):
        x < y < 3


def test_condition_set_latex():
    c = x == 1
    c.set_latex("a")
    assert c._repr_latex_() == "$$\\displaystyle a$$"
    assert str(c) == "x == 1"
    assert repr(c) == "Placeholder(name='x', ndim=0) == NumberLit(value=1)"
    c.set_latex("")
    assert c._repr_latex_() == "$$\\displaystyle $$"
    c.set_latex()
    assert c._repr_latex_() == "$$\\displaystyle x = 1$$"
    with pytest.raises(TypeError, match="^argument 'latex': "):
        c.set_latex(3)


def test_condition_latex_is_not_used_inside_a_logical_node():
    c = x == 1
    c.set_latex("C")
    both = c & (y == 2)
    assert both._repr_latex_() == "$$\\displaystyle x = 1 \\land y = 2$$"
    assert both.terms[0]._repr_latex_() == "$$\\displaystyle C$$"
    both.set_latex("B")
    assert both._repr_latex_() == "$$\\displaystyle B$$"


def test_logical_result_does_not_follow_later_set_latex():
    c = x == 1
    both = c & (y == 2)
    c.set_latex("C")
    assert both.terms[0]._repr_latex_() == "$$\\displaystyle x = 1$$"


def test_side_with_user_latex_is_written_as_that_text():
    p = ql.Placeholder("p", latex="\\pi")
    assert (p**2 == 1)._repr_latex_() == "$$\\displaystyle \\pi^{2} = 1$$"
    q = x % 2
    q.set_latex("Q")
    assert (q <= 1)._repr_latex_() == "$$\\displaystyle Q \\leq 1$$"
