"""Comparison and logical classes: sides, &, | and ^ (forward and reflected, never flattened), texts."""
import operator

import pytest

import quenlith as ql

COMPARISONS = [
    # operator, class, plain/repr text, LaTeX text
    (operator.eq, "EqualOp", " == ", " = "),
    (operator.ne, "NotEqualOp", " != ", r" \neq "),
    (operator.lt, "LessThanOp", " < ", " < "),
    (operator.le, "LessThanEqualOp", " <= ", r" \leq "),
    (operator.gt, "GreaterThanOp", " > ", " > "),
    (operator.ge, "GreaterThanEqualOp", " >= ", r" \geq "),
]
LOGICAL = [
    (operator.and_, "AndOp", " and ", " & ", r" \land "),
    (operator.or_, "OrOp", " or ", " | ", r" \lor "),
    (operator.xor, "XorOp", " xor ", " ^ ", r" \oplus "),
]
A_REPR = "Placeholder(name='a', ndim=0)"
B_REPR = "Placeholder(name='b', ndim=0)"


@pytest.fixture
def sym():
    return ql.Placeholder("a"), ql.Placeholder("b"), ql.Placeholder("c")


@pytest.mark.parametrize("op, cls, text, latex", COMPARISONS)
def test_operator_comparison_classes_and_texts(op, cls, text, latex, sym):
    a, b, c = sym
    cond = op(a, b ** c)
    assert type(cond) is getattr(ql, cls)
    left, right = cond.left, cond.right
    assert type(left) is ql.Placeholder and left.name == "a"
    assert type(right) is ql.PowOp
    assert cond.left is not cond.left
    # A side read out is a copy: changing it changes neither the comparison nor another read.
    left.set_latex("L")
    assert cond.left._repr_latex_() == "$$\\displaystyle a$$"
    assert cond._repr_latex_() == "$$\\displaystyle a" + latex + "b^{c}$$"
    assert str(cond) == "a" + text + "b ** c"
    assert repr(cond) == A_REPR + text + B_REPR + " ** Placeholder(name='c', ndim=0)"
    assert cond._repr_latex_() == "$$\\displaystyle a" + latex + "b^{c}$$"


def test_operator_comparison_set_latex_and_bool(sym):
    a, b, c = sym
    cond = a <= b
    cond.set_latex("L")
    assert cond._repr_latex_() == r"$$\displaystyle L$$"
    assert str(cond) == "a <= b"
    cond.set_latex("")
    assert cond._repr_latex_() == r"$$\displaystyle $$"
    cond.set_latex(None)
    assert cond._repr_latex_() == r"$$\displaystyle a \leq b$$"
    # A refused text leaves the one set before in place.
    cond.set_latex("K")
    with pytest.raises(TypeError, match="^argument 'latex': "):
        cond.set_latex(b"K2")
    assert cond._repr_latex_() == r"$$\displaystyle K$$"
    cond.set_latex(None)
    with pytest.raises(TypeError) as info:
        bool(a < b)
    assert str(info.value) == ("Converting LessThanOp to boolean is unsupported to avoid ambiguity and "
                               "unexpected behavior.")
    with pytest.raises(TypeError, match="Converting LessThanOp to boolean"):
        a < b < c  # noqa: B015  (Python tests the truth of a < b)


def test_operator_conditions_compare_by_identity(sym):
    a, b, _ = sym
    c1, c2 = a == b, a == b
    assert (c1 == c2) is False
    assert (c1 == c1) is True
    assert len({c1, c2, c1}) == 2
    with pytest.raises(TypeError):
        c1 < c2  # noqa: B015


@pytest.mark.parametrize("op, cls, plain, text_repr, latex", LOGICAL)
def test_operator_logical_two_terms_in_order(op, cls, plain, text_repr, latex, sym):
    a, b, c = sym
    first, second = a < b, b != c
    node = op(first, second)
    assert type(node) is getattr(ql, cls)
    terms = node.terms
    assert [type(t) for t in terms] == [ql.LessThanOp, ql.NotEqualOp]
    assert str(terms[0]) == "a < b" and str(terms[1]) == "b != c"
    assert str(node) == "a < b" + plain + "b != c"
    assert repr(node) == A_REPR + " < " + B_REPR + text_repr + B_REPR + " != Placeholder(name='c', ndim=0)"
    assert node._repr_latex_() == "$$\\displaystyle a < b" + latex + r"b \neq c$$"


@pytest.mark.parametrize("op, cls", [row[:2] for row in LOGICAL])
def test_operator_logical_never_flattens(op, cls, sym):
    a, b, c = sym
    x, y, z = a < b, b < c, a == c
    left_nested = op(op(x, y), z)
    assert [type(t) for t in left_nested.terms] == [getattr(ql, cls), ql.EqualOp]
    assert [str(t) for t in left_nested.terms[0].terms] == ["a < b", "b < c"]
    right_nested = op(x, op(y, z))
    assert [type(t) for t in right_nested.terms] == [ql.LessThanOp, getattr(ql, cls)]
    # The grouping does not show in the text.
    assert str(left_nested) == str(right_nested)
    same = op(x, x)
    assert [str(t) for t in same.terms] == ["a < b", "a < b"]


def test_operator_logical_mixed_kinds_print_their_grouping(sym):
    a, b, c = sym
    node = ((a < b) | (b < c)) & (a == c)
    assert type(node) is ql.AndOp
    assert type(node.terms[0]) is ql.OrOp
    assert str(node) == "(a < b or b < c) and a == c"
    assert repr(node) == ("(" + A_REPR + " < " + B_REPR + " | " + B_REPR + " < Placeholder(name='c', ndim=0)) & "
                          + A_REPR + " == Placeholder(name='c', ndim=0)")
    assert node._repr_latex_() == r"$$\displaystyle \left(a < b \lor b < c\right) \land a = c$$"


@pytest.mark.parametrize("op", [operator.and_, operator.or_, operator.xor])
@pytest.mark.parametrize("make", [lambda a, b: a < b, lambda a, b: (a < b) & (b < a)])
def test_operator_logical_with_non_conditions(op, make, sym):
    a, b, c = sym
    cond = make(a, b)
    for other in (1, True, None, a, a ** b, "s"):
        with pytest.raises(TypeError) as info:
            op(cond, other)
        assert str(info.value) == "failed to convert into a conditional expression."
        # Reflected: the condition on the right converts the left operand.
        with pytest.raises(TypeError) as info:
            op(other, cond)
        assert str(info.value) == "failed to convert into a conditional expression."


def test_operator_logical_copies_its_terms(sym):
    a, b, c = sym
    first, second = a < b, b < c
    node = first & second
    first.set_latex("F")
    assert node._repr_latex_() == r"$$\displaystyle a < b \land b < c$$"
    terms = node.terms
    terms.append(first)
    terms[0].set_latex("G")
    assert len(node.terms) == 2
    assert node._repr_latex_() == r"$$\displaystyle a < b \land b < c$$"
    # A term's own LaTeX is not used inside the logical node; the node's own text is.
    node.set_latex("N")
    assert node._repr_latex_() == r"$$\displaystyle N$$"
    assert str(node) == "a < b and b < c"


@pytest.mark.parametrize("op, cls", [row[:2] for row in LOGICAL])
def test_operator_logical_bool_refused(op, cls, sym):
    a, b, c = sym
    node = op(a < b, b < c)
    with pytest.raises(TypeError) as info:
        bool(node)
    assert str(info.value) == f"Converting {cls} to boolean is unsupported to avoid ambiguity and unexpected behavior."
    with pytest.raises(TypeError):
        node and True  # noqa: B018


def test_operator_conditions_have_no_arithmetic(sym):
    a, b, _ = sym
    cond = a < b
    with pytest.raises(TypeError):
        cond + 1  # noqa: B018
    for unary in (lambda c: ~c, lambda c: -c, lambda c: +c, lambda c: c[0], lambda c: 2 ** c):
        with pytest.raises(TypeError):
            unary(cond)
    with pytest.raises(TypeError) as info:
        cond + a  # noqa: B018
    assert str(info.value) == "failed to convert into expression."
    with pytest.raises(TypeError) as info:
        a == cond  # noqa: B015
    assert str(info.value) == "failed to convert into expression."
