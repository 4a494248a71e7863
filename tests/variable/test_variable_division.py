import pytest

import quenlith as ql
from variable_support import ALL_KINDS, make_var


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_divisor_with_a_decision_variable_is_refused(kind):
    z = make_var(kind, "z")
    y = ql.ContinuousVar("y", lower_bound=0, upper_bound=1)
    w = ql.BinaryVar("w", shape=[3])
    for divisor, text in ((y, "y"), (w[1], "w[1]")):
        with pytest.raises(ql.ModelingError) as info:
            z / divisor
        assert info.value.args == (
            f'Cannot divide a {kind} named "z" by a decision variable or an expression containing a decision '
            f"variable (right = {text}).",
        )


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize("shape", [None, [2], [2, 3]])
def test_variable_is_never_a_divisor(kind, shape):
    x = make_var(kind, "x", shape=shape)
    for dividend, text in ((2, "2"), (2.5, "2.5")):
        with pytest.raises(ql.ModelingError) as info:
            dividend / x
        assert info.value.args == (f'Cannot use a {kind} named "x" as a divisor (dividend = {text}).',)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_array_variable_divided(kind):
    x = make_var(kind, "x", shape=[2])
    with pytest.raises(ql.ModelingError) as info:
        x / 2
    assert info.value.args == (f"the dimensionality of the {kind} {{ name: x }} must be zero, but is actually 1",)
    # The divisor is converted before the variable is looked at.
    with pytest.raises(TypeError, match=r"^failed to convert into expression\.$"):
        x / "s"
    with pytest.raises(TypeError, match=r"^failed to convert into expression\.$"):
        "s" / x


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_array_variable_in_arithmetic(kind):
    x = make_var(kind, "x", shape=[2, 2])
    message = f"the dimensionality of the {kind} {{ name: x }} must be zero, but is actually 2"
    for op in (lambda: x + 1, lambda: 1 - x, lambda: x * 2, lambda: -x, lambda: x**2, lambda: x == 1, lambda: 1 < x):
        with pytest.raises(ql.ModelingError) as info:
            op()
        assert info.value.args == (message,)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_no_remainder_with_numbers(kind):
    z = make_var(kind, "z")
    y = ql.BinaryVar("y")
    assert not hasattr(type(z), "__mod__")
    for op in (lambda: z % 2, lambda: 2 % z, lambda: z % y):
        with pytest.raises(TypeError, match="unsupported operand type"):
            op()


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_scalar_variable_divided(kind):
    z = make_var(kind, "z")
    p = ql.Placeholder("p")
    q = z / 2
    assert type(q) is ql.MulOp
    assert str(q) == "z * 2 ** -1"
    assert str(z / p) == "z * p ** -1"
    assert str(z / ql.Placeholder("a", ndim=1)[0]) == "z * a[0] ** -1"
    for zero in (0, 0.0, -0.0):
        with pytest.raises(ZeroDivisionError) as info:
            z / zero
        assert info.value.args == ("division by zero",)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_other_classes_dividing_by_a_variable(kind):
    z = make_var(kind, "z")
    p = ql.Placeholder("p")
    # A placeholder's own `/` runs first: the power it forms refuses the variable.
    with pytest.raises(ql.ModelingError) as info:
        p / z
    assert info.value.args == ("a decision variable can be raised to only a positive power",)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_remainder_through_a_class_that_has_it(kind):
    z = make_var(kind, "z")
    p = ql.Placeholder("p")
    for op in (lambda: z % p, lambda: p % z, lambda: pow(z, 2, 3), lambda: pow(z, 2, p)):
        with pytest.raises(ql.ModelingError) as info:
            op()
        assert info.value.args == ("the modulo op contains a decision variable",)
    assert type(pow(z, 2, None)) is ql.PowOp
