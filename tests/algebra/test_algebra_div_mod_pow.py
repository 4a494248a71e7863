import math

import pytest

import quenlith as ql
from algebra_support import add, f, i, mul, pw, shape

N = ql.Placeholder("N")
x = ql.BinaryVar("x")
X = ql.BinaryVar("X", shape=[3])
P = ql.Placeholder("P", ndim=1)
k = ql.Element("k", belong_to=3)

POSITIVE = "a decision variable can be raised to only a positive power"
EXPONENT = "the exponent contains a decision variable"
MODULO = "the modulo op contains a decision variable"
NEGATIVE_ZERO = "zero cannot be raised to a negative power"


@pytest.mark.parametrize(
    "build, expected",
    [
        (lambda: ql.NumberLit(7) % 3, ("%", i(7), i(3))),
        (lambda: N % 2, ("%", "N", i(2))),
        (lambda: 2 % N, ("%", i(2), "N")),
        (lambda: ql.NumberLit(2) ** 3, pw(i(2), i(3))),
        (lambda: N**0, pw("N", i(0))),
        (lambda: N**1, pw("N", i(1))),
        (lambda: ql.NumberLit(0) ** 0, pw(i(0), i(0))),
        (lambda: ql.NumberLit(0) ** N, pw(i(0), "N")),
        (lambda: 2**N, pw(i(2), "N")),
        (lambda: x**2, pw("x", i(2))),
        (lambda: x**0.5, pw("x", f(0.5))),
        (lambda: x ** float("inf"), pw("x", f(float("inf")))),
        (lambda: ql.NumberLit(6) / 3, mul(i(6), pw(i(3), i(-1)))),
        (lambda: ql.NumberLit(0) / N, i(0)),
        (lambda: 1 / N, pw("N", i(-1))),
        (lambda: N / 2, mul("N", pw(i(2), i(-1)))),
        (lambda: (x + 1) / N, mul(add("x", i(1)), pw("N", i(-1)))),
        (lambda: pow(N, 2, 3), ("%", pw("N", i(2)), i(3))),
        (lambda: pow(N, 2, None), pw("N", i(2))),
    ],
)
def test_results(build, expected):
    assert shape(build()) == expected


def test_nan_is_no_zero():
    m = N % float("nan")
    assert isinstance(m, ql.ModOp) and math.isnan(m.right.value)
    d = N / float("nan")
    assert isinstance(d, ql.MulOp) and math.isnan(d.terms[1].base.value)


@pytest.mark.parametrize(
    "build, cls",
    [
        # neither a unary node nor a subscripted placeholder holds a decision variable
        (lambda: ql.ln(N) % 2, ql.ModOp),
        (lambda: 2 % ql.abs(N + 1), ql.ModOp),
        (lambda: N ** ql.log2(N), ql.PowOp),
        (lambda: P[k] % 2, ql.ModOp),
        (lambda: 2 ** P[k], ql.PowOp),
    ],
)
def test_operands_without_decision_variables(build, cls):
    assert type(build()) is cls


def test_power_with_nan_exponent_on_a_decision_variable():
    assert isinstance(x ** float("nan"), ql.PowOp)
    with pytest.raises(ql.ModelingError, match="^" + POSITIVE + "$"):
        x ** -float("nan")


@pytest.mark.parametrize(
    "build, error, message",
    [
        # division: the zero divisor is tested first, whatever the dividend is
        (lambda: N / 0, ZeroDivisionError, "division by zero"),
        (lambda: N / 0.0, ZeroDivisionError, "division by zero"),
        (lambda: N / -0.0, ZeroDivisionError, "division by zero"),
        (lambda: (x + 1) / 0, ZeroDivisionError, "division by zero"),
        (lambda: 1 / (x + 1), ql.ModelingError, POSITIVE),
        (lambda: N / (2 * x), ql.ModelingError, POSITIVE),
        # modulo: the left side, then the right side, then the zero divisor
        (lambda: (x + 1) % 2, ql.ModelingError, MODULO),
        (lambda: 2 % (x + 1), ql.ModelingError, MODULO),
        (lambda: (x + 1) % 0, ql.ModelingError, MODULO),
        (lambda: X[0] % 2, ql.ModelingError, MODULO),
        (lambda: 2 % ql.sum(k, X[k]), ql.ModelingError, MODULO),
        (lambda: N ** X[1], ql.ModelingError, EXPONENT),
        (lambda: N ** ql.sum(k, P[k] * X[k]), ql.ModelingError, EXPONENT),
        (lambda: 1 / ql.prod(k, X[k]), ql.ModelingError, POSITIVE),
        (lambda: N % 0, ZeroDivisionError, "modulo by zero"),
        (lambda: N % 0.0, ZeroDivisionError, "modulo by zero"),
        (lambda: N % -0.0, ZeroDivisionError, "modulo by zero"),
        (lambda: ql.NumberLit(7) % 0, ZeroDivisionError, "modulo by zero"),
        # power: the exponent first, then a decision-variable base, then a zero base
        (lambda: N**x, ql.ModelingError, EXPONENT),
        (lambda: x**x, ql.ModelingError, EXPONENT),
        (lambda: ql.NumberLit(0) ** (x + 1), ql.ModelingError, EXPONENT),
        (lambda: x**0, ql.ModelingError, POSITIVE),
        (lambda: x**-1, ql.ModelingError, POSITIVE),
        (lambda: x**0.0, ql.ModelingError, POSITIVE),
        (lambda: x**-0.0, ql.ModelingError, POSITIVE),
        (lambda: x ** -float("inf"), ql.ModelingError, POSITIVE),
        (lambda: x**N, ql.ModelingError, POSITIVE),
        (lambda: (2 * x) ** (N + 1), ql.ModelingError, POSITIVE),
        (lambda: ql.NumberLit(0) ** -1, ZeroDivisionError, NEGATIVE_ZERO),
        (lambda: ql.NumberLit(0) ** -0.0, ZeroDivisionError, NEGATIVE_ZERO),
        (lambda: ql.NumberLit(0.0) ** -2.5, ZeroDivisionError, NEGATIVE_ZERO),
        (lambda: ql.NumberLit(-0.0) ** -float("nan"), ZeroDivisionError, NEGATIVE_ZERO),
        (lambda: 1 / ql.NumberLit(0), ZeroDivisionError, "division by zero"),
        # three-argument power: the power's error, then the modulo's
        (lambda: pow(x, 0, 3), ql.ModelingError, POSITIVE),
        (lambda: pow(x, 2, 3), ql.ModelingError, MODULO),
        (lambda: pow(N, 2, 0), ZeroDivisionError, "modulo by zero"),
    ],
)
def test_errors_in_their_order(build, error, message):
    with pytest.raises(error) as info:
        build()
    assert type(info.value) is error
    assert str(info.value) == message


def test_operands_survive_a_failed_operation():
    s = N + 1
    with pytest.raises(ZeroDivisionError):
        s / 0
    assert shape(s) == add("N", i(1))
