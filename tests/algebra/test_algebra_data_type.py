import pytest

import quenlith as ql


def test_members():
    assert int(ql.DataType.FLOAT) == 0
    assert int(ql.DataType.INTEGER) == 1
    assert repr(ql.DataType.FLOAT) == "DataType.FLOAT"
    assert str(ql.DataType.INTEGER) == "DataType.INTEGER"


@pytest.mark.parametrize(
    "member, other, equal",
    [
        ("INTEGER", 1, True),
        ("INTEGER", True, True),
        ("FLOAT", 0, True),
        ("FLOAT", False, True),
        ("FLOAT", 2, False),
        ("FLOAT", 2**70, False),
        ("FLOAT", 0.0, False),
        ("FLOAT", "FLOAT", False),
        ("FLOAT", None, False),
        ("INTEGER", "INTEGER", False),
    ],
)
def test_comparison_with_other_values(member, other, equal):
    m = getattr(ql.DataType, member)
    assert (m == other) is equal
    assert (m != other) is (not equal)


def test_comparison_between_members():
    assert ql.DataType.FLOAT == ql.DataType.FLOAT
    assert ql.DataType.FLOAT != ql.DataType.INTEGER
    assert ql.NumberLit(1.0).dtype == ql.DataType.FLOAT


@pytest.mark.parametrize("op", ["<", "<=", ">", ">="])
def test_ordering_is_refused(op):
    with pytest.raises(TypeError):
        eval("a " + op + " b", {"a": ql.DataType.FLOAT, "b": ql.DataType.INTEGER})


def test_class_surface():
    assert ql.DataType.__doc__ is None
    assert ql.DataType.__module__ == "quenlith"
    with pytest.raises(TypeError, match="^No constructor defined$"):
        ql.DataType()
    with pytest.raises(TypeError):
        hash(ql.DataType.INTEGER)
    with pytest.raises(TypeError):
        {ql.DataType.INTEGER}
