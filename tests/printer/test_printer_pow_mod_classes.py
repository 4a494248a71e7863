import pytest

import quenlith as ql

POW_DOC = (
    "A class for representing the power operator\n"
    "\n"
    "The PowOp class is used to represent the power operator(`**`).\n"
    "The number of dimensions of each operand is zero.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `base`: The base operand.\n"
    "- `exponent`: The exponent operand.\n"
    "\n"
    "Note\n"
    "-----\n"
    "The `PowOp` class does not have a constructor."
)

MOD_DOC = (
    "A class for representing modulo\n"
    "\n"
    "The `ModOp` class is used to represent modulo (or remainder) (`%`).\n"
    "The number of dimensions of each operand is zero.\n"
    "\n"
    "Attributes\n"
    "-----------\n"
    "- `left`: The left-hand operand.\n"
    "- `right`: The right-hand operand.\n"
    "\n"
    "Note\n"
    "-----\n"
    "The `ModOp` class does not have a constructor."
)

SET_LATEX_DOC = (
    "Set the LaTeX representation of the object.\n"
    "If the LaTeX representation is not set, the default representation is set.\n"
    "\n"
    "Args\n"
    "-----\n"
    "`latex` (`str`, optional): LaTeX representation of the object. Defaults to None."
)


@pytest.mark.parametrize("cls, doc", [(ql.PowOp, POW_DOC), (ql.ModOp, MOD_DOC)])
def test_class_texts(cls, doc):
    assert cls.__doc__ == doc
    assert cls.__text_signature__ is None
    assert cls.__module__ == "quenlith"
    assert cls.__qualname__ == cls.__name__


@pytest.mark.parametrize("cls", [ql.PowOp, ql.ModOp])
def test_no_constructor(cls):
    with pytest.raises(TypeError, match="^No constructor defined$"):
        cls()


@pytest.mark.parametrize("cls", [ql.PowOp, ql.ModOp])
def test_unhashable_and_not_subclassable(cls):
    assert cls.__hash__ is None
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


@pytest.mark.parametrize("cls", [ql.PowOp, ql.ModOp])
def test_member_texts(cls):
    assert cls.set_latex.__text_signature__ == "($self, latex=None)"
    assert cls.set_latex.__doc__ == SET_LATEX_DOC
    assert cls._repr_latex_.__text_signature__ == "($self)"
    assert not cls._repr_latex_.__doc__


@pytest.mark.parametrize(
    "cls, names", [(ql.PowOp, ("base", "exponent")), (ql.ModOp, ("left", "right"))]
)
def test_getters_have_no_docstring(cls, names):
    for name in names:
        assert cls.__dict__[name].__doc__ is None
