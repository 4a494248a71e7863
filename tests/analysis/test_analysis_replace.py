import pytest

import quenlith as ql

ph = ql.Placeholder("ph")
p = ql.Placeholder("p")
q = ql.Placeholder("q")
u = ql.Placeholder("u", ndim=1)
v = ql.Placeholder("v", ndim=1)
var = ql.BinaryVar("var")
x = ql.BinaryVar("x")
y = ql.BinaryVar("y")
xs = ql.BinaryVar("xs", shape=[10])
ys = ql.BinaryVar("ys", shape=[10])
i = ql.Element("i", belong_to=10)
j = ql.Element("j", belong_to=10)


def unchanged(node):
    return node


def mapping(table):
    """A replacer that swaps nodes named in the table (by class name and str) and keeps the others."""
    def replacer(node):
        return table.get((type(node).__name__, str(node)), node)
    return replacer


def with_latex(obj, text):
    obj.set_latex(text)
    return obj


class Boom(Exception):
    pass


def raising(exc, when):
    def replacer(node):
        if when(node):
            raise exc
        return node
    return replacer


def is_add(node):
    return isinstance(node, ql.AddOp)


def is_leaf(node):
    return isinstance(node, ql.BinaryVar)


REPLACED = {
    "a leaf": (ph, mapping({("Placeholder", "ph"): var}), "var", "BinaryVar"),
    "terms are not folded": (var + ph + 1, mapping({("Placeholder", "ph"): var}), "var + var + 1", "AddOp"),
    "a number": (1, lambda n: 2, "2", "NumberLit"),
    "an exponent may become a variable": (p**q, mapping({("Placeholder", "q"): x}), "p ** x", "PowOp"),
    "a sum becomes a product": (ql.sum(i, xs[i]), lambda n: ql.prod(i, xs[i]) if isinstance(n, ql.SumOp) else n,
                                "prod(i in [0..10), xs[i])", "ProdOp"),
    "a replaced node is not walked": (p + q, lambda n: q * 2 if isinstance(n, ql.AddOp) else ph,
                                      "2 * q", "MulOp"),
    "a subscripted variable": (xs[i] + 1, mapping({("BinaryVar", "xs"): ys}), "ys[i] + 1", "AddOp"),
    "a reduction's index": (ql.sum(i, xs[i]), mapping({("Element", "i"): j}), "sum(j in [0..10), xs[j])",
                            "SumOp"),
    "a condition": (ql.sum((i, i != 1), xs[i]), mapping({("NumberLit", "1"): 2}),
                    "sum(i in [0..10) s.t. i != 2, xs[i])", "SumOp"),
    "an array length's array": (u.len_at(0) + 1, mapping({("Placeholder", "u"): v}), "len(v, 0) + 1", "AddOp"),
    "an inner failure is ignored": (x + y, lambda n: None if isinstance(n, ql.AddOp) else n, "x + y", "AddOp"),
    "an inner exception is ignored": (x + y * 2, raising(Boom("sum"), is_add), "x + 2 * y", "AddOp"),
}


@pytest.mark.parametrize("target, replacer, text, cls", REPLACED.values(), ids=REPLACED.keys())
def test_replace_table(target, replacer, text, cls):
    result = ql.replace(target, replacer)
    assert str(result) == text
    assert type(result).__name__ == cls


def test_replace_calls_parents_before_children():
    seen = []

    def record(node):
        seen.append(str(node))
        return node
    ql.replace(ql.sum((i, i != 1), xs[i] * p), record)
    assert seen == ["sum(i in [0..10) s.t. i != 1, xs[i] * p)", "i", "i != 1", "i", "1", "xs[i] * p", "xs[i]",
                    "xs", "i", "p"]


def test_replace_rebuilds_without_operator_latex():
    target = with_latex(x + with_latex(ql.abs(p), "A") * with_latex(p, "P"), "S")
    result = ql.replace(target, unchanged)
    assert ql.is_same(result, target)
    assert result._repr_latex_() == r"$$\displaystyle x + \left| p \right| \cdot P$$"


def test_replace_takes_a_subscript_with_new_latex():
    def relabel(node):
        if not isinstance(node, ql.NumberLit):
            node.set_latex("L")
        return node
    # Leaves are taken as returned; the sum is equal to the one it got, so it is rebuilt without its text.
    assert ql.replace(x + y, relabel)._repr_latex_() == r"$$\displaystyle L + L$$"
    result = ql.replace(xs[i] + 1, relabel)
    assert "L" in result._repr_latex_()


FAILURES = {
    "an error on a leaf is raised": (x + y, raising(Boom("leaf"), is_leaf), Boom, "leaf"),
    "None for a leaf": (p, lambda n: None, TypeError, "failed to convert into expression."),
    "a condition for a leaf": (p, lambda n: x <= 1, TypeError, "failed to convert into expression."),
    "Ctrl-C on an inner node": (x + y, raising(KeyboardInterrupt(), is_add), KeyboardInterrupt, ""),
    "SystemExit on an inner node": (x + y, raising(SystemExit(3), is_add), SystemExit, "3"),
    "MemoryError on an inner node": (x + y, raising(MemoryError(), is_add), MemoryError, ""),
    "a unary node that gets a variable": (ql.abs(p), mapping({("Placeholder", "p"): x}), ql.ModelingError,
                                          "the operand of the unary op contains a decision variable"),
    "an index that is no element": (ql.sum(i, xs[i]), mapping({("Element", "i"): p}), TypeError,
                                    "'quenlith.Placeholder' object cannot be converted to 'Element'"),
    "a subscripted variable that is no variable": (xs[i] + 1, mapping({("BinaryVar", "xs"): p}), TypeError,
                                                   "failed to convert into decision var"),
    "a subscripted variable without dimensions": (
        xs[i] + 1, mapping({("BinaryVar", "xs"): x}), ql.ModelingError, None),
    "an array that is no placeholder": (u.len_at(0) + 1, mapping({("Placeholder", "u"): x}), TypeError,
                                        "'quenlith.BinaryVar' object cannot be converted to 'Placeholder'"),
    "a condition that gets a variable": (ql.sum((i, i != 1), xs[i]), mapping({("NumberLit", "1"): x}),
                                         ql.ModelingError, "the condition expression contains a decision variable"),
}


@pytest.mark.parametrize("target, replacer, exc, message", FAILURES.values(), ids=FAILURES.keys())
def test_replace_failures(target, replacer, exc, message):
    with pytest.raises(exc) as info:
        ql.replace(target, replacer)
    if message is not None:
        assert str(info.value) == message


ARGUMENT_ERRORS = {
    "a target with dimensions": (ql.Placeholder("a", ndim=2), unchanged,
                                 "argument 'target' must be an expression or a Problem"),
    "a text": ("x", unchanged, "argument 'target' must be an expression or a Problem"),
    "a replacer that is not callable": (x, 1, "argument 'replacer': replacer must be callable"),
    "the replacer is checked first": ("x", 1, "argument 'replacer': replacer must be callable"),
}


@pytest.mark.parametrize("target, replacer, message", ARGUMENT_ERRORS.values(), ids=ARGUMENT_ERRORS.keys())
def test_replace_argument_errors(target, replacer, message):
    with pytest.raises(TypeError) as info:
        ql.replace(target, replacer)
    assert str(info.value) == message


def small_problem():
    problem = ql.Problem("problem", sense=ql.ProblemSense.MAXIMIZE)
    problem += x + 2 * y
    problem += ql.Constraint("c", x + p <= 1)
    problem += ql.Constraint("f", xs[i] + y >= 1, forall=[(i, i != 1)])
    problem += ql.CustomPenaltyTerm("t", y * p)
    return problem


def test_replace_over_a_problem():
    problem = small_problem()
    result = ql.replace(problem, mapping({("Placeholder", "p"): q, ("NumberLit", "1"): 2}))
    assert type(result) is ql.Problem
    expected = ql.Problem("problem", sense=ql.ProblemSense.MAXIMIZE)
    expected += x + 2 * y
    expected += ql.Constraint("c", x + q <= 2)
    expected += ql.Constraint("f", xs[i] + y >= 2, forall=[(i, i != 2)])
    expected += ql.CustomPenaltyTerm("t", y * q)
    assert ql.is_same(result, expected)
    assert ql.is_same(problem, small_problem())


def test_replace_a_constraint_that_loses_its_variable():
    problem = small_problem()
    with pytest.raises(ql.ModelingError, match="^Constraint expression does not contain a decision variable$"):
        ql.replace(problem, mapping({("BinaryVar", "x"): 1, ("BinaryVar", "y"): 1}))
    assert ql.is_same(problem, small_problem())


def test_replace_a_penalty_term_that_loses_its_variable():
    problem = ql.Problem("problem")
    problem += ql.CustomPenaltyTerm("t", y * p)
    with pytest.raises(ql.ModelingError, match="^the custom penalty term does not contain a decision variable$"):
        ql.replace(problem, mapping({("BinaryVar", "y"): 1}))


def test_replace_a_forall_element_that_repeats():
    problem = ql.Problem("problem")
    problem += ql.Constraint("f", xs[i] + xs[j] >= 1, forall=[i, j])
    with pytest.raises(ql.ModelingError, match="^forall has duplicated indices$"):
        ql.replace(problem, mapping({("Element", "j"): i}))


def test_replace_may_call_replace_and_is_same():
    def nested(node):
        if isinstance(node, ql.AddOp):
            assert ql.is_same(node, ql.replace(node, unchanged))
        return node
    assert str(ql.replace(x + y * 2, nested)) == "x + 2 * y"


def test_replace_a_deep_tree():
    deep = p
    for _ in range(100_000):
        deep = ql.abs(deep)
    assert ql.is_same(ql.replace(deep, unchanged), deep)
    with pytest.raises(ql.ModelingError):
        ql.replace(deep, lambda n: x if isinstance(n, ql.Placeholder) else n)


def test_replace_docs():
    assert ql.replace.__text_signature__ == "(target, replacer)"
    doc = ql.replace.__doc__
    assert doc.startswith("Replace expression nodes with the result of calling the replacer function.\n")
    assert doc.endswith("`TypeError`: Raises if `target` is neither an expression nor an instance of `Problem`, "
                        "or if `replacer` is not callable.\n")
    code = doc.split("```python\n")[1].split("```")[0]
    lines = [line[4:] for line in code.splitlines() if line.startswith((">>> ", "... "))]
    exec("\n".join(lines), {})
