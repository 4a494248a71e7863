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


@pytest.mark.parametrize(
    "cls, names", [(ql.PowOp, ("base", "exponent")), (ql.ModOp, ("left", "right"))]
)
def test_getters_have_no_docstring(cls, names):
    for name in names:
        assert cls.__dict__[name].__doc__ is None


x = ql.BinaryVar("x")
p = ql.Placeholder("p")


@pytest.mark.parametrize(
    "build, first, second, first_cls, second_cls, second_text",
    [
        (lambda: x**2, "base", "exponent", ql.BinaryVar, ql.NumberLit, "2"),
        (lambda: 2**p, "base", "exponent", ql.NumberLit, ql.Placeholder, "p"),
        (lambda: p % 3, "left", "right", ql.Placeholder, ql.NumberLit, "3"),
        (lambda: pow(p, 2, 3), "left", "right", ql.PowOp, ql.NumberLit, "3"),
        (lambda: (x**2) ** 3, "base", "exponent", ql.PowOp, ql.NumberLit, "3"),
    ],
)
def test_getters(build, first, second, first_cls, second_cls, second_text):
    e = build()
    a = getattr(e, first)
    assert type(a) is first_cls
    assert getattr(e, first) is not a
    b = getattr(e, second)
    assert type(b) is second_cls
    assert str(b) == second_text


def test_negated_power_is_a_product():
    e = -(x**2)
    assert type(e) is ql.MulOp
    assert [str(t) for t in e.terms] == ["-1", "x ** 2"]


@pytest.mark.parametrize("build, name", [(lambda: x**2, "PowOp"), (lambda: p % 3, "ModOp")])
def test_truth_value(build, name):
    with pytest.raises(TypeError) as info:
        bool(build())
    assert str(info.value) == (
        f"Converting {name} to boolean is unsupported to avoid ambiguity and unexpected behavior."
    )
