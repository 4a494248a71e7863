import decimal
import fractions

import pytest

import quenlith as ql


@pytest.mark.parametrize(
    "given, value, dtype",
    [
        (123, 123, "INTEGER"),
        (-7, -7, "INTEGER"),
        (True, 1, "INTEGER"),
        (False, 0, "INTEGER"),
        (2**63 - 1, 2**63 - 1, "INTEGER"),
        (-(2**63), -(2**63), "INTEGER"),
        (1.23, 1.23, "FLOAT"),
        (2.0, 2.0, "FLOAT"),
        (2**63, 9223372036854775808.0, "FLOAT"),
        (-(2**63) - 1, -9223372036854775808.0, "FLOAT"),
        (decimal.Decimal("1.5"), 1.5, "FLOAT"),
        (fractions.Fraction(1, 4), 0.25, "FLOAT"),
    ],
)
def test_value_and_dtype(given, value, dtype):
    lit = ql.NumberLit(given)
    assert lit.value == value
    assert type(lit.value) is type(value)
    assert lit.dtype == getattr(ql.DataType, dtype)
    assert repr(lit.dtype) == "DataType." + dtype


def test_keyword_argument_and_negative_zero():
    lit = ql.NumberLit(value=-0.0)
    assert str(lit.value) == "-0.0"
    assert lit.dtype == ql.DataType.FLOAT


class IndexOnly:
    def __index__(self):
        return 5


def test_index_protocol_gives_an_integer():
    lit = ql.NumberLit(IndexOnly())
    assert lit.value == 5
    assert lit.dtype == ql.DataType.INTEGER


class RefusesBoth:
    def __index__(self):
        raise ql.ModelingError("no index")

    def __float__(self):
        raise ql.ModelingError("no float")


@pytest.mark.parametrize(
    "given, causes",
    [
        ("1", ("TypeError: ", "TypeError: ")),
        (None, ("TypeError: ", "TypeError: ")),
        (10**400, ("OverflowError: ", "OverflowError: ")),
        (ql.NumberLit(1), ("TypeError: ", "TypeError: ")),
        # a cause names its exception class without the module
        (RefusesBoth(), ("ModelingError: no index", "ModelingError: no float")),
    ],
)
def test_unconvertible_value(given, causes):
    with pytest.raises(TypeError) as info:
        ql.NumberLit(given)
    header, integer_line, float_line = str(info.value).split("\n")
    assert header == "argument 'value': failed to convert into NumericValue (Integer | Float)"
    assert integer_line.startswith("- Integer: " + causes[0])
    assert float_line.startswith("- Float: " + causes[1])


def test_missing_and_surplus_arguments():
    with pytest.raises(TypeError):
        ql.NumberLit()
    with pytest.raises(TypeError):
        ql.NumberLit(1, 2)
    with pytest.raises(TypeError):
        ql.NumberLit(other=1)


def test_dtype_is_a_new_object_each_time():
    lit = ql.NumberLit(1)
    first, second = lit.dtype, lit.dtype
    assert first is not second
    assert first == second == ql.DataType.INTEGER
    assert ql.DataType.INTEGER is ql.DataType.INTEGER


def test_class_surface():
    assert ql.NumberLit.__text_signature__ == "(value)"
    assert ql.NumberLit.__doc__.startswith("A class for creating a number literal\n")
    assert ql.NumberLit.__doc__.endswith("\n")
    assert ql.NumberLit.__module__ == "quenlith"
    with pytest.raises(TypeError):

        class Sub(ql.NumberLit):  # noqa: F811
            pass

    with pytest.raises(AttributeError):
        ql.NumberLit(1).value = 2
