import pytest

import quenlith as ql

a = ql.Placeholder("a")
b = ql.Placeholder("b")
n = ql.Placeholder("n")
u = ql.Placeholder("u", ndim=1)
i = ql.Element("i", belong_to=n)
j = ql.Element("j", belong_to=i)
x = ql.BinaryVar("x", shape=[n])
y = ql.BinaryVar("y")
xs = ql.BinaryVar("xs", shape=[10])
m = ql.Element("m", belong_to=3)


def texts(objs):
    return [(type(o).__name__, str(o)) for o in objs]


NODES = {
    "placeholders of a + b": (a + b, ql.Placeholder, [("Placeholder", "a"), ("Placeholder", "b")]),
    "index then subscript": (ql.sum(i, x[i]), ql.Element, [("Element", "i"), ("Element", "i")]),
    "upper bound before lower bound": (y, ql.NumberLit, [("NumberLit", "1"), ("NumberLit", "0")]),
    "a number": (5, ql.NumberLit, [("NumberLit", "5")]),
    "a condition is a node": (y <= 1, ql.LessThanEqualOp, [("LessThanEqualOp", "y <= 1")]),
    "sums inside a product": ((a + b) * (y + 1), ql.AddOp, [("AddOp", "a + b"), ("AddOp", "y + 1")]),
    "the product is one node": ((a + b) * (y + 1), ql.MulOp, [("MulOp", "(a + b) * (y + 1)")]),
    "a subscripted variable gives the whole variable": (xs[i], ql.BinaryVar, [("BinaryVar", "xs")]),
    "the subscript itself": (xs[i], ql.Subscript, [("Subscript", "xs[i]")]),
    "an empty tuple": (a + b, (), []),
    "a tuple of classes, in visit order": (a * y, (ql.BinaryVar, ql.Placeholder),
                                           [("Placeholder", "a"), ("BinaryVar", "y")]),
    "a repeated class changes nothing": (a + b, (ql.Placeholder, ql.Placeholder),
                                         [("Placeholder", "a"), ("Placeholder", "b")]),
    "types no node has": (a + b, (int, ql.Range, ql.DummyIndexedVar, object), []),
    "a placeholder met as an element's set": (i, ql.Placeholder, [("Placeholder", "n")]),
    "an empty forall list": ([], ql.Element, []),
    "a forall list: each element, then its condition": ([j, (m, m != 1)], ql.Element,
                                                         [("Element", "j"), ("Element", "i"), ("Element", "m"),
                                                          ("Element", "m")]),
    "an element's own condition may not use an unbound element": ([(j, j != 1)], ql.Element, None),
    "every occurrence": (a + a * a, ql.Placeholder, [("Placeholder", "a")] * 3),
}


@pytest.mark.parametrize("obj, classes, expected", NODES.values(), ids=NODES.keys())
def test_extract_nodes_table(obj, classes, expected):
    if expected is None:
        with pytest.raises(TypeError, match=r"^the type of obj \(= list\) is unsupported$"):
            ql.extract_nodes(obj, classes)
    else:
        assert texts(ql.extract_nodes(obj, classes)) == expected


def test_extract_nodes_gives_new_objects_of_the_exact_class():
    got = ql.extract_nodes(a + b, ql.Placeholder)
    assert got[0] is not a and type(got[0]) is ql.Placeholder
    assert ql.is_same(got, [a, b])


NODE_ERRORS = {
    "a list of classes": (a, [ql.Placeholder], "argument 'class_or_tuple': 2nd arg of extract_node() must be a "
                                                "type or tuple of types, but the given type is list"),
    "a non-type in the tuple": (a, (ql.Placeholder, 1), "argument 'class_or_tuple': the type of obj (= int) is "
                                                        "unsupported"),
    "the filter is checked first": ("x", 1, "argument 'class_or_tuple': 2nd arg of extract_node() must be a "
                                            "type or tuple of types, but the given type is int"),
    "a text": ("x", ql.Placeholder, "the type of obj (= str) is unsupported"),
    "a variable with dimensions": (x, ql.Placeholder, "the type of obj (= quenlith.BinaryVar) is unsupported"),
    "a duplicated forall list": ([i, i], ql.Element, "the type of obj (= list) is unsupported"),
    "a dummy-indexed variable": (xs[:], ql.Element, "the type of obj (= quenlith.DummyIndexedVar) is unsupported"),
    "None": (None, ql.Element, "the type of obj (= NoneType) is unsupported"),
}


@pytest.mark.parametrize("obj, classes, message", NODE_ERRORS.values(), ids=NODE_ERRORS.keys())
def test_extract_nodes_errors(obj, classes, message):
    with pytest.raises(TypeError) as info:
        ql.extract_nodes(obj, classes)
    assert str(info.value) == message


def names(objs):
    return [(type(o).__name__, o.name if hasattr(o, "name") else str(o)) for o in objs]


two_a = ql.Placeholder("a", ndim=2)
latex_a = ql.Placeholder("a", latex="A")
length = u.len_at(0)
k = ql.Element("k", belong_to=u)

VARIABLES = {
    "sum over an element of a placeholder": (ql.sum(i, x[i]), [("Element", "i"), ("Placeholder", "n"),
                                                                ("BinaryVar", "x")]),
    "repeats are listed once": (x[i] + x[i], [("BinaryVar", "x"), ("Placeholder", "n"), ("Element", "i")]),
    "same name, other ndim": (a + two_a[0, 0], [("Placeholder", "a"), ("Placeholder", "a")]),
    "latex does not count": (latex_a + a, [("Placeholder", "a")]),
    "an array length before its array": (length + 1, [("ArrayLength", "len(u, 0)"), ("Placeholder", "u")]),
    "a number": (5, []),
    "an empty list": ([], []),
    "an element with dimensions as a forall list": (k, [("Element", "k"), ("Placeholder", "u")]),
    "a condition": (a <= b, [("Placeholder", "a"), ("Placeholder", "b")]),
}


@pytest.mark.parametrize("obj, expected", VARIABLES.values(), ids=VARIABLES.keys())
def test_extract_variables_table(obj, expected):
    got = ql.extract_variables(obj)
    assert [(type(o).__name__, o.name if not isinstance(o, ql.ArrayLength) else str(o)) for o in got] == expected


def test_extract_variables_keeps_the_first_copy():
    got = ql.extract_variables(latex_a + a)
    assert got[0]._repr_latex_() == latex_a._repr_latex_()


def test_extract_variables_of_a_deep_tree():
    e = a
    for _ in range(100_000):
        e = ql.abs(e) + b
    got = ql.extract_variables(e)
    assert [o.name for o in got] == ["a", "b"]
    assert len(ql.extract_nodes(e, ql.Placeholder)) == 100_001


def test_extract_variables_of_a_shared_tree_is_quick():
    e = a
    for _ in range(60):
        e = e**e
    assert [o.name for o in ql.extract_variables(e)] == ["a"]


def test_extract_functions_docs():
    assert ql.extract_nodes.__text_signature__ == "(obj, class_or_tuple)"
    assert ql.extract_variables.__text_signature__ == "(obj)"
    assert ql.extract_nodes.__doc__.startswith("Extract all nodes from the given object.\n")
    assert ql.extract_variables.__doc__.startswith(
        "Extract all variables from the given object without duplication.\n\n"
        "This function returns a list of variables present within the given object.\n"
        "The variables are stored in the list according to their visit order in a depth-first traversal of "
        "the tree.\n")


def test_extract_nodes_docstring_examples_run():
    for block in ql.extract_nodes.__doc__.split("```python\n")[1:]:
        code = block.split("```")[0]
        exec("\n".join(line[4:] for line in code.splitlines() if line.startswith(">>> ")), {})
