import math

import pytest

import quenlith as ql


@pytest.mark.parametrize(
    "value, text",
    [
        (0, "0"),
        (42, "42"),
        (-7, "-7"),
        (2**63 - 1, "9223372036854775807"),
        (-(2**63), "-9223372036854775808"),
        (2.5, "2.5"),
        (3.0, "3"),
        (2.0, "2"),
        (-2.0, "-2"),
        (0.1 + 0.2, "0.30000000000000004"),
        (0.1, "0.1"),
        (1e-7, "0.0000001"),
        (1.5e-7, "0.00000015"),
        (1e20, "1" + "0" * 20),
        (1e23, "1" + "0" * 23),
        (2.0**63, "9223372036854776000"),
        (123.456, "123.456"),
        (1e16, "10000000000000000"),
        (1000000000000000.5, "1000000000000000.5"),
        (-0.001, "-0.001"),
        (5e-324, "0." + "0" * 323 + "5"),
        (1.7976931348623157e308, "17976931348623157" + "0" * 292),
        (0.0, "0"),
        (-0.0, "-0"),
        (float("nan"), "NaN"),
        (-float("nan"), "NaN"),
        (float("inf"), "inf"),
        (-float("inf"), "-inf"),
    ],
)
def test_plain_and_repr_text(value, text):
    lit = ql.NumberLit(value)
    assert str(lit) == text
    assert repr(lit) == "NumberLit(value=" + text + ")"


@pytest.mark.parametrize("value", [0.1, 1e-7, 2.0**63, 1.7976931348623157e308, 5e-324, 123.456e-20, 1 / 3])
def test_float_text_reads_back_to_the_same_double(value):
    assert float(str(ql.NumberLit(value))) == value


@pytest.mark.parametrize(
    "value, latex",
    [
        (3, "3"),
        (-3, "(-3)"),
        (2.5, "2.5"),
        (-2.5, "(-2.5)"),
        (-0.0, "(-0)"),
        (0.0, "0"),
        (-float("inf"), "$$\\displaystyle (-\\infty)$$"),
        (-float("nan"), "(NaN)"),
        (float("nan"), "NaN"),
    ],
)
def test_latex_text_is_not_framed_but_for_an_infinity(value, latex):
    assert ql.NumberLit(value)._repr_latex_() == latex


def test_value_keeps_its_variant_when_printed_alike():
    two = ql.NumberLit(2.0)
    assert str(two) == str(ql.NumberLit(2)) == "2"
    assert two.value == 2.0 and isinstance(two.value, float)
    neg_zero = ql.NumberLit(-0.0)
    assert math.copysign(1.0, neg_zero.value) == -1.0


def test_folded_literal_prints_its_text():
    assert str(ql.NumberLit(2) * 0.5) == "1"
    assert str(ql.NumberLit(1) + 0.5) == "1.5"
