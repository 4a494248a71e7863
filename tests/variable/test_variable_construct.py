import re

import pytest

import quenlith as ql
from variable_support import ALL_KINDS, BOUNDED_KINDS, make_var

BOUNDED_SIGNATURE = "(name, *, shape=None, lower_bound, upper_bound, latex=None, description=None)"
SUMMARIES = {
    "BinaryVar": "A class for creating a binary variable",
    "IntegerVar": "A class for creating an integer variable",
    "ContinuousVar": "A class for creating a continuous variable",
    "SemiIntegerVar": "A class for creating a semi-integer variable",
    "SemiContinuousVar": "A class for creating a semi-continuous variable",
}


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_class_surface(kind):
    cls = getattr(ql, kind)
    assert cls.__module__ == "quenlith"
    assert cls.__qualname__ == kind
    expected = "(name, *, shape=None, latex=None, description=None)" if kind == "BinaryVar" else BOUNDED_SIGNATURE
    assert cls.__text_signature__ == expected
    doc = cls.__doc__
    assert doc.splitlines()[0] == SUMMARIES[kind]
    assert doc.endswith("\n") and not doc.endswith("\n\n")
    # Each section heading is underlined by one dash more than its length.
    for heading in ("Attributes", "Args", "Examples"):
        assert f"\n{heading}\n{'-' * (len(heading) + 1)}\n" in doc
    assert ("\nRaises\n-------\n" in doc) == (kind != "BinaryVar")
    assert f"{kind}(name='x', shape=[NumberLit(value=124)]" in doc
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


BOUND_SOURCES = [
    "- an integer value",
    "- a float value",
    "- a scalar expression that does not contains any decision variable",
    "- a Placeholder object whose dimensionality is equal to that of this variable.",
    "- a subscripted variable whose dimensionality is equal to that of this variable.",
]


def expected_doc_blocks(kind):
    """Runs of consecutive docstring lines as the class documentation gives them, in order."""
    word = SUMMARIES[kind].split(" ", 5)[-1][: -len(" variable")]  # "binary", "semi-integer", ...
    article = "an" if word[0] in "aeiou" else "a"
    bounded = kind != "BinaryVar"
    bound_items = ["- `lower_bound`: The lower bound of the variable.", "- `upper_bound`: The upper bound of the variable."]
    if bounded:
        intro = (
            "Either the lower bound or the upper bound is set by the following object:"
            if kind == "SemiContinuousVar"
            else "The lower and upper bounds of the variable can be specified by:"
        )
        description = [f"The {kind} class is used to create {article} {word} variable.", intro, *BOUND_SOURCES]
        index_line = "The index operator (`[]`) of a variable with `ndim >= 1` returns a `Subscript` object."
    else:
        description = [f"The {kind} class is used to create {article} {word} variable."]
        index_line = "The index operator (`[]`) of a binary variable with `ndim >= 1` returns a `Subscript` object."
    blocks = [
        [SUMMARIES[kind], "", *description],
        [index_line],
        [
            "",
            "Attributes",
            "-----------",
            f"- `name` (`str`): A name of the {word} variable.",
            f"- `shape` (`tuple`): A tuple with the size of each dimension of the {word} variable. "
            "Empty if the variable is not multi-dimensional.",
            *(bound_items if bounded else []),
            f"- `description` (`str`): A description of the {word} variable.",
            "",
            "Args",
            "-----",
            f"- `name` (`str`): A name of the {word} variable.",
            f"- `shape` (`list | tuple`): A sequence with the size of each dimension of the {word} variable. "
            "Defaults to an empty tuple (a scalar value).",
            "  - Each item in `shape` must be a valid expression evaluating to a non-negative scalar.",
            *(bound_items if bounded else []),
            f"- `latex` (`str`, optional): A LaTeX-name of the {word} variable to be represented in Jupyter notebook.",
            "  - It is set to `name` by default.",
            f"- `description` (`str`, optional): A description of the {word} variable.",
            "",
        ],
    ]
    if bounded:
        blocks.append(
            [
                "Raises",
                "-------",
                "`ModelingError`: Raises if a bound is a `Placeholder` or `Subscript` object whose `ndim` is neither "
                f"`0` nor the same value as `ndim` of the {word} variable.",
                "",
            ]
        )
    blocks.append(["Examples", "---------"])
    bounds01 = ", lower_bound=-1, upper_bound=1" if bounded else ""
    bounds02 = ", lower_bound=0, upper_bound=2" if bounded else ""
    blocks.append(["", "```python", ">>> import quenlith as ql", f'>>> z = ql.{kind}("z"{bounds01})', "", "```"])
    if bounded:
        blocks.append([f"Create a 2-dimensional {word} variable...", '- whose name is "x",', "- whose domain is [0, 2],"])
    blocks.append(
        ["", "```python", ">>> import quenlith as ql", f'>>> x = ql.{kind}("x", shape=[2, 2]{bounds02})', "", "```"]
    )
    shown = f"{kind}(name='x', shape=[NumberLit(value=124)]"
    if bounded:
        shown += ", lower_bound=NumberLit(value=0), upper_bound=NumberLit(value=2)"
    blocks.append(
        [
            "```python",
            ">>> import quenlith as ql",
            f'>>> x = ql.{kind}("x", shape=[124]{bounds02})',
            ">>> x[123]",
            shown + ")[NumberLit(value=123)]",
            "",
            "```",
        ]
    )
    return blocks


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_class_doc_lines(kind):
    lines = ql.__dict__[kind].__doc__.split("\n")
    assert lines[0] == SUMMARIES[kind] and lines[1] == ""
    at = 0
    for block in expected_doc_blocks(kind):
        for start in range(at, len(lines) - len(block) + 1):
            if lines[start : start + len(block)] == block:
                at = start + len(block)
                break
        else:
            raise AssertionError(f"{block!r} not found after line {at} of {lines!r}")
    assert lines[-1] == "" and lines[-2] == "```"


def test_semi_continuous_doc_introduces_bounds_differently():
    assert "Either the lower bound or the upper bound is set by the following object:" in ql.SemiContinuousVar.__doc__
    assert "The lower and upper bounds of the variable can be specified by:" in ql.IntegerVar.__doc__


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_instances_are_plain(kind):
    x = make_var(kind, shape=[3])
    assert type(x) is getattr(ql, kind)
    with pytest.raises(AttributeError):
        x.anything = 1
    with pytest.raises(TypeError):
        len(x)
    with pytest.raises(TypeError):
        iter(x)
    with pytest.raises(TypeError):
        list(x)
    with pytest.raises(TypeError):
        0 in x
    # However it was made, an object of the kind is of the one class.
    z = make_var(kind, "z")
    for made in (x[0].variable, (z**2).base, z * 1):
        assert type(made) is getattr(ql, kind)


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize("shape", [None, [], ()], ids=["none", "list", "tuple"])
def test_empty_shape_forms_are_scalar(kind, shape):
    x = make_var(kind, "z", shape=shape)
    assert x.ndim == 0
    assert x.name == "z"


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_getters(kind):
    x = make_var(kind, "x", shape=[2, 3, 4], description="a variable", latex=r"\chi")
    assert x.name == "x"
    assert x.ndim == 3
    assert x.description == "a variable"
    plain = make_var(kind, "y")
    assert plain.description == ""
    assert not hasattr(plain, "latex")
    assert hasattr(type(plain), "lower_bound") == (kind != "BinaryVar")
    assert hasattr(type(plain), "upper_bound") == (kind != "BinaryVar")
    # The getters carry no docstrings.
    for getter in ("name", "description", "ndim", "shape", "lower_bound", "upper_bound"):
        if hasattr(type(plain), getter):
            assert getattr(type(plain), getter).__doc__ is None


def test_name_is_not_checked():
    assert ql.BinaryVar("").name == ""
    assert ql.IntegerVar(name="k", lower_bound=0, upper_bound=1).name == "k"


@pytest.mark.parametrize("kind", ALL_KINDS)
@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"shape": "ab"}, "argument 'shape': Can't extract `str` to `Vec`"),
        ({"shape": 5}, "argument 'shape': 'int' object cannot be converted to 'Sequence'"),
        ({"shape": {1, 2}}, "argument 'shape': 'set' object cannot be converted to 'Sequence'"),
        ({"shape": [2, {}]}, "argument 'shape': failed to convert into expression."),
        ({"shape": [None]}, "argument 'shape': failed to convert into expression."),
        ({"latex": 1}, "argument 'latex': 'int' object cannot be converted to 'PyString'"),
        ({"description": 2.5}, "argument 'description': 'float' object cannot be converted to 'PyString'"),
    ],
)
def test_argument_type_errors(kind, kwargs, message):
    with pytest.raises(TypeError) as info:
        make_var(kind, **kwargs)
    assert str(info.value) == message


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_name_must_be_str(kind):
    with pytest.raises(TypeError) as info:
        make_var(kind, 3)
    assert str(info.value) == "argument 'name': 'int' object cannot be converted to 'PyString'"


def test_non_scalar_shape_entry_is_refused():
    p = ql.Placeholder("p", ndim=1)
    with pytest.raises(TypeError, match="^argument 'shape': failed to convert into expression.$"):
        ql.BinaryVar("x", shape=[p])


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: ql.IntegerVar("x"), "IntegerVar() missing 2 required keyword-only arguments: 'lower_bound' and 'upper_bound'"),
        (lambda: ql.ContinuousVar("x", lower_bound=0), "ContinuousVar() missing 1 required keyword-only argument: 'upper_bound'"),
        (lambda: ql.SemiIntegerVar("x", 0, 1), "SemiIntegerVar() takes 1 positional argument but 3 were given"),
        (lambda: ql.BinaryVar("x", lower_bound=0), "BinaryVar() got an unexpected keyword argument 'lower_bound'"),
        (lambda: ql.BinaryVar("x", upper_bound=1), "BinaryVar() got an unexpected keyword argument 'upper_bound'"),
        (lambda: ql.BinaryVar(), "BinaryVar() missing 1 required positional argument: 'name'"),
        (lambda: ql.BinaryVar("x", name="y"), "BinaryVar() got multiple values for argument 'name'"),
    ],
)
def test_argument_binding_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize("kind", BOUNDED_KINDS)
def test_arguments_convert_in_order(kind):
    cls = getattr(ql, kind)
    # name before shape, shape before the bounds, the bounds before latex and description.
    with pytest.raises(TypeError, match="^argument 'name'"):
        cls(1, shape="a", lower_bound=None, upper_bound=None, latex=1)
    with pytest.raises(TypeError, match="^argument 'shape'"):
        cls("x", shape="a", lower_bound=None, upper_bound=None, latex=1)
    with pytest.raises(ql.ModelingError, match="^the input object is not used as the bound of a decision variable$"):
        cls("x", lower_bound=0, upper_bound=None, latex=1)
    with pytest.raises(TypeError, match="^argument 'latex'"):
        cls("x", lower_bound=0, upper_bound=1, latex=1, description=1)


def test_huge_lazy_shape_is_refused_in_order():
    # A sequence claiming an absurd length ends in an orderly exception, not an allocation or a crash.
    with pytest.raises(MemoryError):
        ql.BinaryVar("x", shape=range(2**62))


class ClearsItsList:
    """An entry whose integer conversion empties the list that holds it."""

    def __init__(self, owner, value):
        self.owner, self.value = owner, value

    def __index__(self):
        self.owner.clear()
        return self.value


def test_shape_list_changed_while_it_is_read():
    # The entries are those of the list as it was given, whatever converting one of them does to it.
    shape = []
    shape.extend([ClearsItsList(shape, 2), 3] + [4] * 100)
    x = ql.BinaryVar("x", shape=shape)
    assert x.ndim == 102
    assert [s.value for s in x.shape[:3]] == [2, 3, 4]


def test_shape_failure_in_a_custom_sequence_is_reported():
    class Broken:
        def __len__(self):
            return 2

        def __getitem__(self, i):
            raise RuntimeError("boom")

    with pytest.raises(RuntimeError, match="boom"):
        ql.BinaryVar("x", shape=Broken())


def test_no_constructor_for_dummy_indexed_var():
    with pytest.raises(TypeError, match="^No constructor defined$"):
        ql.DummyIndexedVar()
    assert ql.DummyIndexedVar.__doc__.splitlines()[0] == "A class for representing a subscripted variable with dummy indices"
    assert ql.DummyIndexedVar.__text_signature__ is None
