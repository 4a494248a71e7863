import pytest

import quenlith as ql

N = ql.Placeholder("N")
M = ql.Placeholder("M")
a = ql.Placeholder("a", ndim=1)
c = ql.Placeholder("c", ndim=1)
x = ql.BinaryVar("x")
y = ql.BinaryVar("y")
xs = ql.BinaryVar("xs", shape=[10])
x2 = ql.BinaryVar("x2", shape=[10, 10])
i = ql.Element("i", belong_to=10)
j = ql.Element("j", belong_to=10)


def prod_over(start_end):
    k = ql.Element("k", belong_to=start_end)
    return ql.prod(k, xs[k])


# (expression, is_linear, is_quadratic, is_higher_order, is_dynamic_degree)
CASES = {
    "int literal": (1, False, False, False, False),
    "float literal": (2.5, False, False, False, False),
    "placeholder": (N, False, False, False, False),
    "x": (x, True, False, False, False),
    "x * y": (x * y, False, True, False, False),
    "x ** 2": (x**2, False, True, False, False),
    "x ** 3": (x**3, False, False, True, False),
    "x ** 0.5 keeps the base's degree": (x**0.5, True, False, False, False),
    "x ** 1.5": (x**1.5, False, False, False, False),
    "x ** 2.5": (x**2.5, False, False, True, False),
    "placeholder ** N": (ql.Placeholder("p") ** N, False, False, False, True),
    "N ** M": (N**M, False, False, False, True),
    "N ** M inside a sum": (x + N**M, False, False, False, True),
    "sum of x[i]": (ql.sum(i, xs[i]), True, False, False, False),
    "prod over (0, 3)": (prod_over((0, 3)), False, False, True, False),
    "prod over (2, 4)": (prod_over((2, 4)), False, True, False, False),
    "prod over (2, 3)": (prod_over((2, 3)), True, False, False, False),
    "prod over (0, N)": (prod_over((0, N)), False, False, False, True),
    "prod over N": (prod_over(N), False, False, False, True),
    "prod over a placeholder array": (prod_over(a), False, False, False, True),
    "prod over N, plus 1": (prod_over(N) + 1, False, False, False, True),
    "prod over N, times 2": (2 * prod_over(N), False, False, False, True),
    "prod of a placeholder over a placeholder": (ql.prod(ql.Element("k", belong_to=c), c[ql.Element("k", belong_to=c)]),
                                                 False, False, False, True),
    "min of placeholders": (ql.min(N, M), False, False, False, False),
    "min of nothing": (ql.min(), False, False, False, False),
    "max with a dynamic power": (ql.max(N, N**M), False, False, False, True),
    "modulo of placeholders": (N % M, False, False, False, False),
    "abs of a placeholder": (ql.abs(N), False, False, False, False),
    "x[i][j] of a 2-d variable": (x2[i][j], True, False, False, False),
    "x[i, j] of a 2-d variable": (x2[i, j], True, False, False, False),
    "c[i] of a placeholder": (c[i], False, False, False, False),
    "linear plus quadratic": (x + x * y, False, True, False, False),
    "quadratic times a literal": (3 * x * y, False, True, False, False),
}


@pytest.mark.parametrize("expr, linear, quadratic, higher, dynamic", CASES.values(), ids=CASES.keys())
def test_degree_table(expr, linear, quadratic, higher, dynamic):
    assert ql.is_linear(expr) is linear
    assert ql.is_quadratic(expr) is quadratic
    assert ql.is_higher_order(expr) is higher
    assert ql.is_dynamic_degree(expr) is dynamic


@pytest.mark.parametrize("fn", [ql.is_linear, ql.is_quadratic, ql.is_higher_order, ql.is_dynamic_degree])
@pytest.mark.parametrize("bad", [x == 1, "x", None, xs])
def test_degree_refuses_non_expressions(fn, bad):
    with pytest.raises(TypeError, match=r"^argument 'expr': failed to convert into expression\.$"):
        fn(bad)


def test_degree_keyword_argument():
    assert ql.is_linear(expr=x)


DOCS = {
    ql.is_linear: ("Return true if the given expression is linear.", "True if the given expression is linear."),
    ql.is_quadratic: ("Return true if the given expression is quadratic.",
                      "True if the given expression is quadratic."),
    ql.is_higher_order: ("Return true if the degree of the given expression is higher than 2.",
                         "True if the degree of the given expression is higher than 2."),
    ql.is_dynamic_degree: ("Return true if degree of the expression is not determined statically.",
                           "True if degree of the expression is determined dynamically."),
}


@pytest.mark.parametrize("fn", DOCS.keys(), ids=lambda f: f.__name__)
def test_degree_docstrings(fn):
    summary, returns = DOCS[fn]
    assert fn.__text_signature__ == "(expr)"
    assert fn.__doc__.startswith(summary + "\n\nArgs\n-----\n`expr`: A math expression to be checked.\n\n"
                                 "Returns\n--------\n`bool`: " + returns)


def test_dynamic_degree_docstring_example_runs():
    doc = ql.is_dynamic_degree.__doc__
    assert doc.endswith("```\n")
    code = doc.split("```python\n")[1].split("```")[0]
    lines = [line[4:] for line in code.splitlines() if line.startswith(">>> ")]
    assert "# The number of multiplication is not determined until the value of a is given." in lines
    exec("\n".join(lines), {})


def deep_power(depth):
    e = x
    for _ in range(depth):
        e = e**1
    return e


def test_degree_of_a_deep_tree():
    e = deep_power(100_000)
    assert ql.is_linear(e)
    s = N
    for _ in range(100_000):
        s = ql.abs(s) + N**M
    assert ql.is_dynamic_degree(s)


def test_degree_of_a_shared_tree_is_quick():
    # Each level uses the one below twice: 2**60 paths, 60 distinct nodes.
    e = N
    for _ in range(60):
        e = e**e
    assert ql.is_dynamic_degree(e)
    assert not ql.is_linear(e)
