import pytest

import quenlith as ql

p = ql.Placeholder("p")
p2 = ql.Placeholder("p", ndim=2)
p_latex = ql.Placeholder("p", latex="P", description="a p")
p1 = ql.Placeholder("p", ndim=1)
x = ql.BinaryVar("x")
y = ql.BinaryVar("y")
z = ql.BinaryVar("z")
xb1 = ql.BinaryVar("v", shape=[3])
xi1 = ql.IntegerVar("v", shape=[3], lower_bound=0, upper_bound=1)
i = ql.Element("i", belong_to=10)
u = ql.Placeholder("u", ndim=1)
e2 = ql.Element("e", belong_to=ql.Placeholder("E", ndim=2))
e2_again = ql.Element("e", belong_to=ql.Placeholder("E", ndim=2))
e2_other = ql.Element("e", belong_to=ql.Placeholder("F", ndim=2))


def with_latex(obj, text):
    obj.set_latex(text)
    return obj


SAME = {
    "placeholder with another ndim": (p, p2, False),
    "placeholder with another latex and description": (p, p_latex, True),
    "1 and 1.0": (1, 1.0, True),
    "a number and a number literal": (2, ql.NumberLit(2), True),
    "a placeholder and a sum": (p, p + 1, False),
    "a scalar and a one-dimensional placeholder": (p, p1, False),
    "two one-dimensional placeholders": (p1, ql.Placeholder("p", ndim=1), True),
    "elements with dimensions": (e2, e2_again, True),
    "elements over different sets": (e2, e2_other, False),
    "ranges": (i.belong_to, ql.Element("k", belong_to=10).belong_to, True),
    "ranges that differ": (i.belong_to, ql.Element("k", belong_to=9).belong_to, False),
    "variables with dimensions": (xb1, ql.BinaryVar("v", shape=[3]), True),
    "subscripts with dimensions left": (ql.Placeholder("q", ndim=2)[i], ql.Placeholder("q", ndim=2)[i], True),
    "a subscript's latex counts": (u[i], with_latex(u[i], "U"), False),
    "an operator's latex does not": (x + y, with_latex(x + y, "S"), True),
    "terms in another order": (x + y, y + x, False),
    "sum against product": (ql.sum(i, xb1[0] * i), ql.prod(i, xb1[0] * i), False),
    "conditions": (x <= 1, x <= 1, True),
    "conditions with another kind": (x <= 1, x >= 1, False),
    "two empty lists": ([], [], True),
    "an empty list and an empty tuple": ([], (), True),
    "lists item by item": ([x, y], [x, y], True),
    "lists that differ": ([x, y], [x, z], False),
    "a generator and a list": ((o for o in [x, y]), [x, y], True),
}


@pytest.mark.parametrize("src, dst, expected", SAME.values(), ids=SAME.keys())
def test_is_same_table(src, dst, expected):
    assert ql.is_same(src, dst) is expected


SAME_ERRORS = {
    "int against str": (1, "a", "the type of src (= int) is different from the type of dst (= str)"),
    "None against None": (None, None, "Type of src (=NoneType) and/or dst (=NoneType) not supported"),
    "variables of two classes with dimensions": (
        xb1, xi1, "the type of src (= quenlith.BinaryVar) is different from the type of dst (= quenlith.IntegerVar)"),
    "a condition and an expression": (
        x <= 1, x, "the type of src (= quenlith.LessThanEqualOp) is different from the type of dst (= "
                   "quenlith.BinaryVar)"),
    "dst is longer": ([x], [x, y], "Iterables were not of the same size, dst is longer"),
    "src is longer": ([x, y], [x], "Iterables were not of the same size, src is longer"),
    "strings are iterables of strings": (
        ["a"], ["b"], "type at position 0 of src, dst iterables (src[0] = str,  dst[i] = str) differ or are "
                      "unsupported"),
    "two equal strings": ("ab", "ab", "type at position 0 of src, dst iterables (src[0] = str,  dst[i] = str) "
                                      "differ or are unsupported"),
    "nested lists are not iterated": (
        [x, [x]], [x, [x]], "type at position 1 of src, dst iterables (src[1] = list,  dst[i] = list) differ or "
                            "are unsupported"),
    "a dummy-indexed variable": (xb1[:], xb1[:], "Type of src (=quenlith.DummyIndexedVar) and/or dst "
                                                 "(=quenlith.DummyIndexedVar) not supported"),
}


@pytest.mark.parametrize("src, dst, message", SAME_ERRORS.values(), ids=SAME_ERRORS.keys())
def test_is_same_errors(src, dst, message):
    with pytest.raises(TypeError) as info:
        ql.is_same(src, dst)
    assert str(info.value) == message


def test_is_same_stops_at_the_first_difference():
    taken = []

    def items():
        for o in [x, y, z]:
            taken.append(o)
            yield o
    assert ql.is_same(items(), [x, z, z]) is False
    assert len(taken) == 2


class Boom(Exception):
    pass


def failing(after, exc):
    yield from after
    raise exc


ITERATION_FAILURES = {
    "an error of src is passed on": (lambda: failing([x], Boom()), lambda: [x, y], Boom),
    "an error of dst is passed on": (lambda: [x, y], lambda: failing([x], Boom()), Boom),
    "the length message wins over an error": (lambda: [x], lambda: failing([x], Boom()), TypeError),
    "an interrupt wins over the length message": (lambda: [x], lambda: failing([x], KeyboardInterrupt()),
                                                  KeyboardInterrupt),
}


@pytest.mark.parametrize("src, dst, exc", ITERATION_FAILURES.values(), ids=ITERATION_FAILURES.keys())
def test_is_same_iteration_failures(src, dst, exc):
    with pytest.raises(exc):
        ql.is_same(src(), dst())


def test_is_same_of_deep_trees():
    deep_a, deep_b = p, p
    for _ in range(100_000):
        deep_a, deep_b = ql.abs(deep_a), ql.abs(deep_b)
    assert ql.is_same(deep_a, deep_b)
    assert not ql.is_same(deep_a, ql.abs(deep_b))


def test_is_same_docs():
    assert ql.is_same.__text_signature__ == "(src, dst)"
    doc = ql.is_same.__doc__
    assert doc.startswith("Return `true` if `src` and `dst` are the same object defined by Quenlith.\n")
    assert "`TypeError`: Raises if\n- " in doc


# Long sums compared term by term: longer than the stretch of terms the comparison takes at a time, each
# term's nodes made anew unless a case shares them.
LONG = 3000
cs = ql.Placeholder("c", ndim=1)
xs = ql.BinaryVar("x", shape=[LONG + 1])
nan = float("nan")


def long_sum(n=LONG, var=xs, term=lambda k: None):
    """The sum of c[k] * var[k] for k < n, where term(k) may give another term."""
    s = 0
    for k in range(n):
        t = term(k)
        s = s + (cs[k] * var[k] if t is None else t)
    return s


def only_at(position, make):
    return lambda k: make(k) if k == position else None


def shared_terms():
    terms = [cs[k] * xs[k] for k in range(LONG)]
    return sum(terms), sum(terms)


def with_a_branch():
    s = long_sum()
    return s + x, s + x


def sums_of_sums():
    inner = [long_sum(100), long_sum(100)]
    other = [long_sum(100), long_sum(100, term=only_at(99, lambda k: cs[k] * xs[k + 1]))]
    return ql.sum(i, inner[0]) * inner[1] + 1, ql.sum(i, other[0]) * other[1] + 1


LONG_SUMS = {
    "built apart": (lambda: (long_sum(), long_sum()), True),
    "one object": (lambda: (lambda s: (s, s))(long_sum()), True),
    "over variables made twice": (lambda: (long_sum(), long_sum(var=ql.BinaryVar("x", shape=[LONG + 1]))), True),
    "terms shared by both sums": (shared_terms, True),
    "both extended from one sum": (with_a_branch, True),
    "an index differs deep inside": (
        lambda: (long_sum(), long_sum(term=only_at(1234, lambda k: cs[k] * xs[k + 1]))), False),
    "the first term differs": (lambda: (long_sum(), long_sum(term=only_at(0, lambda k: xs[k] * cs[k]))), False),
    "the last term differs": (lambda: (long_sum(), long_sum(term=only_at(LONG - 1, lambda k: cs[k] + xs[k]))), False),
    "a term more": (lambda: (long_sum(), long_sum(LONG + 1)), False),
    "one differs two sums deep": (sums_of_sums, False),
    "a subscript's latex deep inside": (
        lambda: (long_sum(), long_sum(term=only_at(2000, lambda k: cs[k] * with_latex(xs[k], "y")))), False),
    "variables with another bound": (
        lambda: (long_sum(var=ql.IntegerVar("x", shape=[LONG], lower_bound=0, upper_bound=5)),
                 long_sum(var=ql.IntegerVar("x", shape=[LONG], lower_bound=0, upper_bound=6))), False),
    "a variable with a NaN bound": (
        lambda: (lambda v: (long_sum(var=v), long_sum(var=v)))(ql.ContinuousVar("x", shape=[LONG], lower_bound=nan, upper_bound=1)),
        False),
    "a NaN term in both": (lambda: (long_sum(term=only_at(1500, lambda k: cs[k] * nan)),
                                    long_sum(term=only_at(1500, lambda k: cs[k] * nan))), False),
    "one object holding a NaN": (lambda: (lambda s: (s, s))(long_sum(term=only_at(2999, lambda k: xs[k] + nan))),
                                 False),
}


@pytest.mark.parametrize("make, expected", LONG_SUMS.values(), ids=LONG_SUMS.keys())
def test_is_same_of_long_sums(make, expected):
    a, b = make()
    assert ql.is_same(a, b) is expected
    assert ql.is_same(b, a) is expected
