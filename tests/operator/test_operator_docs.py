"""Class and function texts of the operator classes: docstrings, text signatures, constructors."""
import pytest

import quenlith as ql

UNARY = [
    # class, function, wording, attributes item has the leading "- ", doc ends with a line break
    ("AbsOp", "abs", "absolute value", True, False),
    ("CeilOp", "ceil", "ceil operator", True, True),
    ("FloorOp", "floor", "floor operator", True, False),
    ("LnOp", "ln", "natural logarithm", False, True),
    ("Log10Op", "log10", "base 10 logarithm", True, False),
    ("Log2Op", "log2", "base 2 logarithm", False, False),
]

COMPARISON = [
    ("EqualOp", "equal", "=="),
    ("NotEqualOp", "not equal", "!="),
    ("LessThanOp", "less than", "<"),
    ("LessThanEqualOp", "less than equal", "<="),
    ("GreaterThanOp", "greater than", ">"),
    ("GreaterThanEqualOp", "greater than equal", ">="),
]

ALL_CLASSES = [c for c, *_ in UNARY] + [c for c, *_ in COMPARISON] + [
    "MinOp", "MaxOp", "SumOp", "ProdOp", "AndOp", "OrOp", "XorOp"]


@pytest.mark.parametrize("cls, fn, wording, dash, trailing", UNARY)
def test_operator_unary_class_doc(cls, fn, wording, dash, trailing):
    item = ("- " if dash else "") + "`operand`: The operand."
    expected = (
        f"A class for representing the {wording}\n\n"
        f"The `{cls}` class is used to represent the {wording}.\n"
        "The number of dimensions of the operand is zero.\n\n"
        "Attributes\n-----------\n"
        f"{item}\n\n"
        "Note\n-----\n"
        f"The `{cls}` class does not have a constructor." + ("\n" if trailing else "")
    )
    assert getattr(ql, cls).__doc__ == expected


def test_operator_abs_function_doc_in_full():
    assert ql.abs.__text_signature__ == "(operand)"
    assert ql.abs.__doc__ == (
        "Create the `AbsOp` object from the expression.\n"
        "\n"
        "Args\n"
        "-----\n"
        "`operand`: An operand of the abs operator.\n"
        "\n"
        "Returns\n"
        "--------\n"
        "`obj`: The `AbsOp` object whose operand is the input.\n"
        "\n"
        "Examples\n"
        "---------\n"
        "Create the `AbsOp` object whose operand is a placeholder.\n"
        "\n"
        "```python\n"
        ">>> import quenlith as ql\n"
        ">>> a = ql.Placeholder(\"a\")\n"
        ">>> ql.abs(a)\n"
        "\n"
        "```\n"
        "\n"
        "Raises\n"
        "-------\n"
        "`ModelingError`: Raises if the input contains a decision variable.\n"
    )


@pytest.mark.parametrize(
    "fn, cls, args_line",
    [
        ("ceil", "CeilOp", "- `operand`: An operand of the ceil operator."),
        ("floor", "FloorOp", "- `operand`: An operand of the floor operator."),
        ("log2", "Log2Op", "- `operand`: An operand of the log2 operator."),
        ("log10", "Log10Op", "- `operand`: An operand of the log10 operator."),
        ("ln", "LnOp", "`operand`: An operand of the natural logarithm."),
    ],
)
def test_operator_unary_function_docs(fn, cls, args_line):
    f = getattr(ql, fn)
    assert f.__text_signature__ == "(operand)"
    lines = f.__doc__.split("\n")
    assert lines[0] == f"Create the `{cls}` object from the expression."
    assert lines[3:6] == ["-----", args_line, ""]
    assert f"`obj`: The `{cls}` object whose operand is the input." in lines
    assert f">>> ql.{fn}(a)" in lines
    assert f.__doc__.endswith("Raises\n-------\n`ModelingError`: Raises if the input contains a decision variable.\n")


@pytest.mark.parametrize("fn, cls", [("min", "MinOp"), ("max", "MaxOp")])
def test_operator_min_max_function_docs(fn, cls):
    f = getattr(ql, fn)
    assert f.__text_signature__ == "(*operands)"
    assert f.__doc__ == (
        f"Create the `{cls}` object from the expression.\n\n"
        "Args\n-----\n- `operands`: A sequence of operands.\n\n"
        f"Returns\n--------\n`obj`: The `{cls}` object whose operands are the inputs.\n\n"
        f"Examples\n---------\nCreate the `{cls}` object whose operands are three placeholders.\n\n"
        "```python\n"
        ">>> import quenlith as ql\n"
        '>>> a = ql.Placeholder("a")\n'
        '>>> b = ql.Placeholder("b")\n'
        '>>> c = ql.Placeholder("c")\n'
        f">>> ql.{fn}(a, b, c)\n"
        "\n```\n\n"
        "Raises\n-------\n`ModelingError`: Raises if the input contains a decision variable.\n"
    )


def test_operator_min_max_class_docs():
    assert ql.MinOp.__doc__ == (
        "A class for representing the minimum value.\n\n"
        "The `MinOp` class is used to represent the minimum value of operands.\n"
        "The number of dimensions of each operand is zero.\n\n"
        "Attributes\n-----------\n- `terms`: A sequence of operands.\n\n"
        "Note\n-----\n"
        "The `MinOp` class does not have a constructor. Its intended\n"
        "instantiation method is by calling the `min` function.\n"
    )
    assert ql.MaxOp.__doc__ == (
        "A class for representing the maximum value.\n\n"
        "The MaxOp class is used to represent the maximum value of operands.\n"
        "The number of dimensions of each operand is zero.\n\n"
        "Attributes\n-----------\n- `terms`: A sequence of operands.\n\n"
        "Note\n-----\n"
        "The `MaxOp` class does not have a constructor. Its intended\n"
        "instantiation method is by calling the `max` function.\n"
    )


@pytest.mark.parametrize("cls, phrase, symbol", COMPARISON)
def test_operator_comparison_class_doc(cls, phrase, symbol):
    assert getattr(ql, cls).__doc__ == (
        f"A class for representing the {phrase} operator\n\n"
        f"The `{cls}` class is used to represent the {phrase} operator (`{symbol}`).\n"
        "The number of dimensions of each operand is zero.\n\n"
        "Attributes\n-----------\n"
        "- `left`: The left-hand operand.\n"
        "- `right`: The right-hand operand.\n\n"
        "Note\n-----\n"
        f"The `{cls}` class does not have a constructor."
    )
    assert getattr(ql, cls).left.__doc__ == ""
    assert getattr(ql, cls).right.__doc__ == ""


@pytest.mark.parametrize(
    "cls, word, symbol, item",
    [
        ("AndOp", "AND", "&", "- `terms`: A sequence of operands to apply the AND operation."),
        ("OrOp", "OR", "|", "- `terms`: A sequence of operands to apply the OR operation."),
        ("XorOp", "XOR", "^", "- `terms- `: A sequence of operands to apply the XOR operation."),
    ],
)
def test_operator_logical_class_doc(cls, word, symbol, item):
    assert getattr(ql, cls).__doc__ == (
        f"A class for representing logical {word}\n\n"
        f"The `{cls}` class is used to represent logical {word} (`{symbol}`) of an arbitrary number of operands.\n"
        f"For example `a {symbol} b {symbol} c {symbol} d` would be one `{cls}` object.\n"
        "The number of dimensions of each operand is zero.\n\n"
        f"Attributes\n-----------\n{item}\n\n"
        "Note\n-----\n"
        f"The `{cls}` class does not have a constructor."
    )


@pytest.mark.parametrize("cls, word", [("SumOp", "summation"), ("ProdOp", "product")])
def test_operator_reduction_class_doc(cls, word):
    assert getattr(ql, cls).__doc__ == (
        f"A class for representing {word}\n\n"
        f"The `{cls}` class is used to represent {word}.\n"
        "The number of dimensions of the opreand is zero.\n\n"
        "Attributes\n-----------\n"
        f"- `index`: The index of {word}.\n"
        f"- `condition`: The condition for the {word} index.\n"
        "- `operand`: The opreand.\n\n"
        "Note\n-----\n"
        f"The `{cls}` class does not have a constructor."
    )


@pytest.mark.parametrize("fn, cls, word", [("sum", "SumOp", "summation"), ("prod", "ProdOp", "product")])
def test_operator_reduction_function_docs(fn, cls, word):
    f = getattr(ql, fn)
    assert f.__text_signature__ == "(index, operand)"
    lines = f.__doc__.split("\n")
    assert lines[0] == f"Create the `{cls}` object."
    assert lines[2:6] == ["Args", "-----", f"- `index`: An index of {word}.", f"- `operand`: The operand of {word}."]
    assert f"`obj`: The `{cls}` object." in lines
    assert (f"By passing a tuple containing two elements to the index of {word}, "
            "a conditional index can be constructed.") in lines
    assert f">>> ql.{fn}((i, i != 2), a[i])" in lines


@pytest.mark.parametrize("name", ALL_CLASSES)
def test_operator_classes_have_no_constructor(name):
    cls = getattr(ql, name)
    assert cls.__module__ == "quenlith"
    assert cls.__qualname__ == name
    assert cls.__text_signature__ is None
    with pytest.raises(TypeError, match="^No constructor defined$"):
        cls()
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})


def test_operator_functions_are_free_standing_in_order():
    names = ["abs", "ceil", "floor", "log2", "log10", "ln", "min", "max", "sum", "prod"]
    positions = [ql.__all__.index(n) for n in names]
    assert positions == sorted(positions)
    for n in names:
        f = getattr(ql, n)
        assert f.__module__ is None and f.__self__ is None


# Getters of the condition classes carry an empty docstring; the terms of a minimum or maximum none.
GETTER_DOCS = [(c, ("left", "right"), "") for c, *_ in COMPARISON] + [
    ("AndOp", ("terms",), ""), ("OrOp", ("terms",), ""), ("XorOp", ("terms",), ""),
    ("MinOp", ("terms",), None), ("MaxOp", ("terms",), None),
]


@pytest.mark.parametrize("name, getters, doc", GETTER_DOCS)
def test_operator_getter_docs(name, getters, doc):
    cls = getattr(ql, name)
    for getter in getters:
        assert getattr(cls, getter).__doc__ == doc
