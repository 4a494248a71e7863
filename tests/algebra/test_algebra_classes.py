import pytest

import quenlith as ql

ADD_DOC = """A class for representing addition

The `AddOp` class is used to represent addition (`+`) of an arbitrary number of operands.
For example `a + b + c + d` would be one `AddOp` object.
The number of dimensions of each operand is zero.

Attributes
-----------
`terms`: A sequence of operands to be added.

Note
-----
The `AddOp` class does not have a constructor. Its intended
instantiation method is by calling the addition operation on other
expressions."""

MUL_DOC = """A class for representing multiplication

The `MulOp` class is used to represent multiplication (`*`) of an arbitrary number of operands.
For example `a * b * c * d` would be one MulOp object.
The number of dimensions of each operand is zero.

Attributes
-----------
`terms`: A sequence of operands to be multiplied.

Note
-----
The `MulOp` class does not have a constructor. Its intended
instantiation method is by calling the multiplication operation on other
expressions."""


@pytest.mark.parametrize("cls, doc", [(ql.AddOp, ADD_DOC), (ql.MulOp, MUL_DOC)])
def test_docstring_and_module(cls, doc):
    assert cls.__doc__ == doc
    assert cls.__text_signature__ is None
    assert cls.__module__ == "quenlith"
    assert cls.terms.__doc__ is None


@pytest.mark.parametrize("cls", [ql.AddOp, ql.MulOp])
@pytest.mark.parametrize("args", [(), (1, 2), ([1, 2],)])
def test_no_constructor(cls, args):
    with pytest.raises(TypeError, match="^No constructor defined$"):
        cls(*args)


@pytest.mark.parametrize("cls", [ql.AddOp, ql.MulOp])
def test_not_subclassable(cls):
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
